#include "features/chat/liste/ligne_discussion.h"

#include "design/components/brivo_avatar.h"
#include "design/theme/brivo_type.h"
#include "features/chat/liste/liste_regles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivo::chat::liste {

LignesDiscussions::LignesDiscussions(QObject *parent) : BrivoPaintedListModel(parent) {}

void LignesDiscussions::setLignes(std::vector<SummaryPtr> lignes)
{
    for (const auto &lien : liens_)
        disconnect(lien);
    liens_.clear();
    lignes_ = std::move(lignes);
    for (const SummaryPtr &s : lignes_) {
        const ConvSummary *cle = s.get();
        liens_.push_back(connect(s.get(), &ConvSummary::changed, this, [this, cle] {
            for (int i = 0; i < int(lignes_.size()); ++i)
                if (lignes_[std::size_t(i)].get() == cle)
                    emit rowsChanged(i, 1);
        }));
    }
    emit modelReset();
}

SummaryPtr LignesDiscussions::ligne(int row) const
{
    return row >= 0 && row < count() ? lignes_[std::size_t(row)] : nullptr;
}

int LignesDiscussions::indexDe(ConvKey key) const
{
    for (int i = 0; i < count(); ++i)
        if (lignes_[std::size_t(i)]->key == key)
            return i;
    return -1;
}

namespace {

void texte(QPainter &p, const QRectF &r, const QString &s, const QFont &f, const QColor &c,
           Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, int(a), QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width()));
}

// Small line indicators drawn on a 14-point box.
void indicateurMinuteur(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(QPen(c, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.drawLine(r.center(), r.center() + QPointF(0, -3.5));
    p.drawLine(r.center(), r.center() + QPointF(2.5, 1.5));
}

void indicateurSourdine(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath hp;
    hp.moveTo(r.left() + 2, r.center().y() - 2);
    hp.lineTo(r.left() + 5, r.center().y() - 2);
    hp.lineTo(r.left() + 8.5, r.top() + 2);
    hp.lineTo(r.left() + 8.5, r.bottom() - 2);
    hp.lineTo(r.left() + 5, r.center().y() + 2);
    hp.lineTo(r.left() + 2, r.center().y() + 2);
    hp.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(hp);
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft() + QPointF(1.5, 1.5), r.bottomRight() - QPointF(1.5, 1.5));
}

void indicateurEpingle(QPainter &p, const QRectF &r, const QColor &c)
{
    p.save();
    p.translate(r.center());
    p.rotate(0.6 * 180.0 / M_PI);
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-3, -6, 6, 6), 1.5, 1.5);
    p.drawLine(QPointF(-4.5, 0), QPointF(4.5, 0));
    p.drawLine(QPointF(0, 0), QPointF(0, 6));
    p.restore();
}

void coches(QPainter &p, const QRectF &r, const QColor &c, bool lu)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double y = r.center().y();
    auto une = [&](double x) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + 3, y + 3);
        path.lineTo(x + 8, y - 3.5);
        p.drawPath(path);
    };
    une(r.left());
    if (lu)
        une(r.left() + 4.5);
}

}  // namespace

void LignesDiscussions::paint(QPainter &p, const BrivoPaintedRowState &state,
                              const BrivoTokens &t) const
{
    const SummaryPtr sp = ligne(state.row);
    if (!sp)
        return;
    const ConvSummary &s = *sp;
    const QRectF r = state.rect;
    const bool choisie = selection_ && *selection_ == s.key;
    p.setRenderHint(QPainter::Antialiasing);
    if (choisie || state.hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(choisie ? t.brandTint.qcolor() : t.fill.qcolor());
        p.drawRoundedRect(r.adjusted(6, 2, -6, -2), t.rMd(), t.rMd());
    }

    // Avatar: initials on the name's colour, a rounded square for a group.
    const QRectF av(r.left() + 16, r.center().y() - kAvatar / 2.0, kAvatar, kAvatar);
    p.setPen(Qt::NoPen);
    p.setBrush(BrivoAvatar::couleur(s.title, std::nullopt).qcolor());
    if (s.key.isGroup())
        p.drawRoundedRect(av, 14, 14);
    else
        p.drawEllipse(av);
    const BrivoType type(t);
    // Initials stay light on the name's colour in both themes.
    const BrivoColor encre = t.dark() ? t.text : t.onBrand;
    p.setFont(type.body(encre, 1.25, 600).font());
    p.setPen(encre.qcolor());
    p.drawText(av, Qt::AlignCenter, BrivoAvatar::initials(s.title));
    if (!s.key.isGroup() && enLigne_) {
        const QRectF point(av.right() - 14, av.bottom() - 14, 14, 14);
        p.setBrush(t.bg.qcolor());
        p.drawEllipse(point);
        p.setBrush(enLigne_->contains(s.key.id) ? t.success.qcolor() : t.text3.qcolor());
        p.drawEllipse(point.adjusted(2.5, 2.5, -2.5, -2.5));
    }

    const bool nl = nonLu(s);
    const bool muet = s.muted();
    const double x0 = av.right() + 12;
    const double droite = r.right() - 16;
    const double ligne1 = r.top() + 14, ligne2 = r.top() + 40;

    // First line: title and time.
    QString heure;
    if (s.lastMessageTime)
        heure = heureListe(s.lastMessageTime->local(),
                           maintenant_ ? maintenant_() : QDateTime::currentDateTime());
    const QFont fh = type.body({}, 0.85, nl ? 700 : 400).font();
    const double lh = heure.isEmpty() ? 0 : QFontMetricsF(fh).horizontalAdvance(heure) + 2;
    texte(p, QRectF(droite - lh, ligne1, lh, 22), heure, fh,
          (nl && !muet ? t.brandText : t.text2).qcolor(), Qt::AlignRight | Qt::AlignVCenter);
    texte(p, QRectF(x0, ligne1, droite - lh - x0 - 8, 22), s.title,
          type.body({}, 1.1, nl ? 700 : 600).font(), t.text.qcolor());

    // Second line, from the right: unread marker, then pin, mute, timer.
    double xd = droite;
    const QColor marque = (muet ? t.text3 : t.brand).qcolor();
    if (s.unreadCount >= 1) {
        const QString b = texteBadge(s.unreadCount);
        const QFont fb = type.body({}, 0.8, 700).font();
        const double w = std::max(20.0, QFontMetricsF(fb).horizontalAdvance(b) + 12);
        const QRectF pill(xd - w, ligne2 + 1, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(marque);
        p.drawRoundedRect(pill, 10, 10);
        texte(p, pill, b, fb, t.onBrand.qcolor(), Qt::AlignCenter);
        xd -= w + 6;
    } else if (s.markedUnread) {
        p.setPen(Qt::NoPen);
        p.setBrush(marque);
        p.drawEllipse(QRectF(xd - 12, ligne2 + 5, 12, 12));
        xd -= 18;
    }
    const QColor ic = t.text3.qcolor();
    if (s.pinnedAt) {
        indicateurEpingle(p, QRectF(xd - 14, ligne2 + 4, 14, 14), ic);
        xd -= 18;
    }
    if (muet) {
        indicateurSourdine(p, QRectF(xd - 14, ligne2 + 4, 14, 14), ic);
        xd -= 18;
    }
    if (s.ephemeralSeconds > 0) {
        indicateurMinuteur(p, QRectF(xd - 14, ligne2 + 4, 14, 14), ic);
        xd -= 18;
    }

    // Preview.
    const Apercu a =
        apercu(s, moi_, [&](std::int64_t id) { return nomDe_ ? nomDe_(id, &s) : QString(); });
    double xa = x0;
    const QRectF zone(x0, ligne2, xd - x0 - 4, 22);
    switch (a.sorte) {
    case Apercu::Sorte::saisie:
        texte(p, zone, a.texte, type.body({}, 0.95, 500).font(), t.brandText.qcolor());
        break;
    case Apercu::Sorte::brouillon: {
        const QString lib = QStringLiteral("Brouillon : ");
        const QFont fl = type.body({}, 0.95, 600).font();
        const double wl = QFontMetricsF(fl).horizontalAdvance(lib);
        texte(p, QRectF(xa, ligne2, wl, 22), lib, fl, t.danger.qcolor());
        texte(p, zone.adjusted(wl, 0, 0, 0), a.texte, type.body({}, 0.95).font(), t.text2.qcolor());
        break;
    }
    case Apercu::Sorte::vide:
        texte(p, zone, a.texte, type.body({}, 0.95).font(), t.text3.qcolor());
        break;
    case Apercu::Sorte::message: {
        if (a.coches) {
            const bool lu = s.lastMessage && s.lastMessage->readAt.has_value();
            coches(p, QRectF(xa, ligne2, 14, 22), (lu ? t.brand : t.text2).qcolor(), lu);
            xa += 17;
        }
        QFont f = type.body({}, 0.95, nl ? 600 : 400).font();
        f.setItalic(a.italique);
        texte(p, QRectF(xa, ligne2, zone.right() - xa, 22), a.texte, f,
              (nl ? t.text : t.text2).qcolor());
        break;
    }
    }
}

QString LignesDiscussions::accessibleText(int row) const
{
    const SummaryPtr s = ligne(row);
    if (!s)
        return {};
    QString out = s->title;
    if (s->unreadCount >= 1)
        out += QStringLiteral(", %1 non lus").arg(s->unreadCount);
    return out;
}

}  // namespace brivo::chat::liste
