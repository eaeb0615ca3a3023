#include "features/chat/conversation/recherche_salle.h"

#include "design/components/brivo_painted_list.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "features/chat/conversation/chat_glyphs.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/conv_summary.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace brivo::conversation {

using namespace chat;

namespace {

constexpr int kEnTete = 56;
constexpr int kLigneHistorique = 56;

QFont police(double size, int weight = 400)
{
    QFont f = BrivoType(BrivoTheme::instance().tokens()).body(std::nullopt, 1.0, weight).font();
    f.setPixelSize(int(size));
    return f;
}

}  // namespace

std::vector<EntreeRecherche> entreesRecherche(const std::vector<MsgPtr> &messages)
{
    std::vector<EntreeRecherche> out;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const Msg &m = **it;
        if (m.id < 1 || m.deletedAt || !m.content || m.kind == QLatin1String("system"))
            continue;
        const QString t = searchableText(*m.content).trimmed().toLower();
        if (!t.isEmpty())
            out.push_back({*it, t});
    }
    return out;
}

std::vector<const EntreeRecherche *> filtrer(const std::vector<EntreeRecherche> &entries,
                                             const QString &query)
{
    const QString q = query.trimmed().toLower();
    std::vector<const EntreeRecherche *> out;
    if (q.size() < 2)
        return out;
    for (const EntreeRecherche &e : entries)
        if (e.texte.contains(q))
            out.push_back(&e);
    return out;
}

QString extrait(const QString &text, const QString &query)
{
    const qsizetype at = text.toLower().indexOf(query.trimmed().toLower());
    const qsizetype start = at < 0 ? 0 : std::max<qsizetype>(0, at - 30);
    QString out = text.mid(start);
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return start > 0 ? QStringLiteral("…") + out : out;
}

// The hits: the sender, the excerpt and the date of each, painted.
class ModeleRecherche final : public BrivoPaintedListModel {
public:
    std::vector<const EntreeRecherche *> hits;
    QString query;
    std::shared_ptr<ConvSummary> summary;

    int count() const override { return int(hits.size()); }
    int heightFor(int, int) const override { return 60; }
    void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t) const override
    {
        const EntreeRecherche &e = *hits[std::size_t(s.row)];
        const QRectF r = s.rect;
        if (s.hovered || s.current)
            p.fillRect(r, QColor(t.fill));
        const QString nom =
            summary ? summary->nameOf(e.msg->senderId, ChatStore::instance().myId()) : QString();
        const QString date = e.msg->timestamp.local().toString(QStringLiteral("d/MM/yy"));
        const QFont titre = police(14, 600), sous = police(12.5), petit = police(11);
        p.setFont(petit);
        p.setPen(QColor(t.text3));
        p.drawText(QRectF(r.right() - 80, r.top() + 10, 66, 18), Qt::AlignRight | Qt::AlignVCenter,
                   date);
        p.setFont(titre);
        p.setPen(QColor(t.text));
        p.drawText(QRectF(r.left() + 16, r.top() + 8, r.width() - 110, 20),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titre).elidedText(nom, Qt::ElideRight, r.width() - 110));
        // The excerpt with the query in bold on an amber wash.
        const QString ex =
            QFontMetricsF(sous).elidedText(extrait(e.texte, query), Qt::ElideRight, r.width() - 32);
        p.setFont(sous);
        double x = r.left() + 16;
        const double y = r.top() + 32;
        const QString q = query.trimmed().toLower();
        qsizetype cursor = 0;
        while (cursor < ex.size()) {
            const qsizetype at = q.isEmpty() ? -1 : ex.toLower().indexOf(q, cursor);
            const QString avant = ex.mid(cursor, at < 0 ? -1 : at - cursor);
            p.setPen(QColor(t.text2));
            p.drawText(QPointF(x, y + 13), avant);
            x += QFontMetricsF(sous).horizontalAdvance(avant);
            if (at < 0)
                break;
            const QString hit = ex.mid(at, q.size());
            const double w = QFontMetricsF(sous).horizontalAdvance(hit);
            p.fillRect(QRectF(x, y, w, 18), QColor(0xFF, 0xC8, 0x3D, 0x66));
            p.setPen(QColor(t.text));
            p.drawText(QPointF(x, y + 13), hit);
            x += w;
            cursor = at + q.size();
        }
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.drawLine(QPointF(r.left() + 16, r.bottom()), QPointF(r.right(), r.bottom()));
    }
    QString accessibleText(int row) const override
    {
        return extrait(hits[std::size_t(row)]->texte, query);
    }
    void reset() { emit modelReset(); }
};

RechercheSalle::RechercheSalle(QWidget *parent, std::shared_ptr<ChatRoom> room)
    : QWidget(parent), room_(std::move(room))
{
    setGeometry(parent->rect());
    setFocusPolicy(Qt::StrongFocus);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *barre = new QWidget(this);
    barre->setFixedHeight(kEnTete);
    auto *bl = new QVBoxLayout(barre);
    bl->setContentsMargins(52, 10, 16, 10);
    champ_ = new QLineEdit(barre);
    champ_->setPlaceholderText(QStringLiteral("Rechercher dans la conversation"));
    champ_->setFrame(false);
    bl->addWidget(champ_);
    col->addWidget(barre);
    col->addSpacing(kLigneHistorique);
    liste_ = new BrivoPaintedList(this);
    modele_ = new ModeleRecherche;
    modele_->setParent(this);
    modele_->summary = room_->summary();
    liste_->setModel(modele_);
    col->addWidget(liste_, 1);
    connect(champ_, &QLineEdit::textChanged, this, [this]() { filtrerMaintenant(); });
    connect(liste_, &BrivoPaintedList::activated, this, [this](int row) { choisir(row); });
    construire();
    champ_->setFocus();
}

bool RechercheSalle::historiqueComplet() const
{
    return !room_->hasMoreLocal && !room_->hasMoreRemote;
}

void RechercheSalle::construire()
{
    entrees_ = entreesRecherche(room_->messages);
    filtrerMaintenant();
}

void RechercheSalle::filtrerMaintenant()
{
    modele_->query = champ_->text();
    modele_->hits = filtrer(entrees_, champ_->text());
    modele_->reset();
    update();
}

int RechercheSalle::hits() const { return modele_->count(); }

std::int64_t RechercheSalle::hitId(int row) const
{
    return row >= 0 && row < modele_->count() ? modele_->hits[std::size_t(row)]->msg->id : 0;
}

void RechercheSalle::choisir(int row)
{
    if (row >= 0 && row < modele_->count())
        fermer(modele_->hits[std::size_t(row)]->msg->id);
}

void RechercheSalle::fermer(std::optional<std::int64_t> id)
{
    if (fini_)
        return;
    fini_ = true;
    hide();
    emit closed(id);
}

QCoro::Task<void> RechercheSalle::rapatrier()
{
    if (rapatriement_)
        co_return;
    ScreenGuard guard(this);
    rapatriement_ = true;
    update();
    for (int i = 0; i < kMaxTours && !historiqueComplet(); ++i)
        co_await guard(room_->loadOlder());
    construire();
    rapatriement_ = false;
    update();
}

void RechercheSalle::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(t.bg));
    p.fillRect(QRectF(0, 0, width(), kEnTete), QColor(t.surface));
    dessinerGlyphe(p, QRectF(12, 16, 24, 24), Glyphe::retour, t.text, 2);
    p.setPen(QPen(QColor(t.line), t.hairline()));
    p.drawLine(QPointF(0, kEnTete - 0.5), QPointF(width(), kEnTete - 0.5));
    const QRectF ligne(0, kEnTete, width(), kLigneHistorique);
    if (!historiqueComplet()) {
        dessinerGlyphe(p, QRectF(16, ligne.top() + 16, 24, 24),
                       rapatriement_ ? Glyphe::basFleche : Glyphe::chrono, t.brand);
        p.setFont(police(14, 600));
        p.setPen(QColor(t.text));
        p.drawText(QRectF(52, ligne.top() + 8, width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Inclure les messages plus anciens"));
        p.setFont(police(12));
        p.setPen(QColor(t.text2));
        p.drawText(QRectF(52, ligne.top() + 28, width() - 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Télécharge et déchiffre tout l’historique sur ce téléphone"));
    }
    const QString q = champ_->text().trimmed();
    const QRectF zone(0, ligne.bottom(), width(), height() - ligne.bottom());
    p.setFont(police(14));
    p.setPen(QColor(t.text3));
    if (q.size() < 2)
        p.drawText(zone, Qt::AlignCenter,
                   QString::number(entrees_.size()) + QStringLiteral(" messages cherchables"));
    else if (modele_->count() == 0)
        p.drawText(zone, Qt::AlignCenter, QStringLiteral("Aucun résultat"));
    liste_->setVisible(q.size() >= 2 && modele_->count() > 0);
}

void RechercheSalle::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        fermer(std::nullopt);
    else
        QWidget::keyPressEvent(event);
}

void RechercheSalle::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (pos.y() < kEnTete && pos.x() < 48)
        fermer(std::nullopt);
    else if (pos.y() >= kEnTete && pos.y() < kEnTete + kLigneHistorique && !historiqueComplet())
        launch(this, rapatrier());
}

QCoro::Task<std::optional<std::int64_t>> searchInConversation(QWidget *context,
                                                              std::shared_ptr<ChatRoom> room)
{
    if (!context || !room)
        co_return std::nullopt;
    QPointer<RechercheSalle> page = new RechercheSalle(context, std::move(room));
    page->show();
    page->raise();
    page->champ()->setFocus();
    const std::optional<std::int64_t> id = co_await qCoro(page.data(), &RechercheSalle::closed);
    if (page)
        page->deleteLater();
    co_return id;
}

}  // namespace brivo::conversation
