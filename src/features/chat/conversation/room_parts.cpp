#include "features/chat/conversation/room_parts.h"

#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace brivo::conversation {

namespace {

QFont police(const QWidget *w, double size, int weight = 400)
{
    BrivoTextStyle s = BrivoType(BrivoTokens::of(w)).body(std::nullopt, 1.0, weight);
    QFont f = s.font();
    f.setPixelSize(int(size));
    return f;
}

void connecterTheme(QWidget *w)
{
    QObject::connect(&BrivoTheme::instance(), &BrivoTheme::changed, w, [w]() { w->update(); });
}

}  // namespace

// ---- header ----------------------------------------------------------------------------------

EnTeteSalle::EnTeteSalle(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(56);
    setMouseTracking(true);
    connecterTheme(this);
}

void EnTeteSalle::setState(const State &state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void EnTeteSalle::setBoutons(std::vector<BoutonBarre> boutons)
{
    boutons_ = std::move(boutons);
    placer();
    update();
}

void EnTeteSalle::placer()
{
    double x = width() - 8;
    for (auto it = boutons_.rbegin(); it != boutons_.rend(); ++it) {
        x -= 40;
        it->rect = QRectF(x, 8, 40, 40);
    }
}

void EnTeteSalle::resizeEvent(QResizeEvent *) { placer(); }

void EnTeteSalle::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(t.surface));
    p.setPen(QPen(QColor(t.line), t.hairline()));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    const double right = boutons_.empty() ? width() - 12 : boutons_.front().rect.left() - 4;
    if (state_.selection > 0) {
        dessinerGlyphe(p, QRectF(14, 16, 24, 24), Glyphe::fermer, t.text);
        p.setFont(police(this, 16, 700));
        p.setPen(QColor(t.text));
        p.drawText(QRectF(52, 0, right - 52, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(state_.selection));
    } else {
        dessinerGlyphe(p, QRectF(10, 16, 24, 24), Glyphe::retour, t.text, 2);
        const QRectF av(42, 10, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.brand));
        p.drawEllipse(av);
        p.setPen(QColor(t.onBrand));
        p.setFont(police(this, 15, 700));
        p.drawText(av, Qt::AlignCenter, state_.title.trimmed().left(1).toUpper());
        double x = 88;
        const double w = right - x;
        QFont f = police(this, 15, 700);
        p.setFont(f);
        p.setPen(QColor(t.text));
        QString title = QFontMetricsF(f).elidedText(state_.title, Qt::ElideRight, w - 40);
        p.drawText(QRectF(x, 8, w, 22), Qt::AlignVCenter | Qt::AlignLeft, title);
        double gx = x + QFontMetricsF(f).horizontalAdvance(title) + 6;
        if (state_.muted) {
            dessinerGlyphe(p, QRectF(gx, 12, 14, 14), Glyphe::sourdine, t.text3);
            gx += 18;
        }
        if (state_.ephemeral)
            dessinerGlyphe(p, QRectF(gx, 12, 14, 14), Glyphe::chrono, t.text3);
        QFont s = police(this, 12.5);
        p.setFont(s);
        p.setPen(state_.subtitleBrand ? QColor(t.brandText) : QColor(t.text2));
        p.drawText(QRectF(x, 30, w, 18), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(s).elidedText(state_.subtitle, Qt::ElideRight, w));
    }
    for (const BoutonBarre &b : boutons_)
        dessinerGlyphe(p, b.rect.adjusted(9, 9, -9, -9), b.glyph,
                       b.danger ? QColor(t.danger) : QColor(t.text));
}

void EnTeteSalle::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    for (const BoutonBarre &b : boutons_)
        if (b.rect.contains(pos)) {
            if (b.run)
                b.run();
            return;
        }
    if (state_.selection > 0) {
        if (pos.x() < 48 && onCancel)
            onCancel();
        return;
    }
    if (pos.x() < 40) {
        if (onBack)
            onBack();
    } else if (onTitle) {
        onTitle();
    }
}

bool EnTeteSalle::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        for (const BoutonBarre &b : boutons_)
            if (b.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), b.tip, this);
                return true;
            }
        if (help->pos().x() < 40)
            QToolTip::showText(
                help->globalPos(),
                state_.selection > 0 ? QStringLiteral("Annuler") : QStringLiteral("Retour"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- pinned bar ------------------------------------------------------------------------------

BandeauEpingles::BandeauEpingles(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    connecterTheme(this);
}

void BandeauEpingles::setState(const State &state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void BandeauEpingles::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(t.surface));
    p.setPen(QPen(QColor(t.line), t.hairline()));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.brand));
    p.drawRoundedRect(QRectF(14, 9, 3, 30), 1.5, 1.5);
    const QString head =
        state_.count > 1
            ? QStringLiteral("Message épinglé %1/%2").arg(state_.position).arg(state_.count)
            : QStringLiteral("Message épinglé");
    p.setFont(police(this, 12.5, 700));
    p.setPen(QColor(t.brandText));
    p.drawText(QRectF(26, 6, width() - 60, 18), Qt::AlignVCenter | Qt::AlignLeft, head);
    const QFont f = police(this, 13);
    p.setFont(f);
    p.setPen(QColor(t.text2));
    p.drawText(QRectF(26, 24, width() - 60, 18), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(state_.preview, Qt::ElideRight, width() - 60));
    dessinerGlyphe(p, QRectF(width() - 34, 14, 20, 20), Glyphe::epingle, t.text3);
}

void BandeauEpingles::mouseReleaseEvent(QMouseEvent *)
{
    if (onTap)
        onTap();
}

// ---- jump to the bottom -----------------------------------------------------------------------

BoutonBas::BoutonBas(QWidget *parent) : QWidget(parent)
{
    setFixedSize(54, 54);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Derniers messages"));
    connecterTheme(this);
}

void BoutonBas::setCount(int count)
{
    if (count == count_)
        return;
    count_ = count;
    update();
}

void BoutonBas::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c(2, 8, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(c.translated(0, 1.5));
    p.setBrush(QColor(t.text));
    p.drawEllipse(c);
    dessinerGlyphe(p, c.adjusted(11, 11, -11, -11), Glyphe::basFleche, t.bg, 2.2);
    if (count_ > 0) {
        const QString s = count_ > 99 ? QStringLiteral("99+") : QString::number(count_);
        QFont f = police(this, 11, 700);
        const double w = std::max(18.0, QFontMetricsF(f).horizontalAdvance(s) + 10);
        const QRectF b(c.right() + 4 - w, 2, w, 18);
        p.setBrush(QColor(t.brand));
        p.drawRoundedRect(b, 9, 9);
        p.setFont(f);
        p.setPen(QColor(t.onBrand));
        p.drawText(b, Qt::AlignCenter, s);
    }
}

void BoutonBas::mouseReleaseEvent(QMouseEvent *)
{
    if (onTap)
        onTap();
}

// ---- reply / edit banner -----------------------------------------------------------------------

BandeauReponse::BandeauReponse(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(46);
    connecterTheme(this);
}

void BandeauReponse::setState(const State &state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void BandeauReponse::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(t.surface));
    dessinerGlyphe(p, QRectF(14, 13, 20, 20), state_.edition ? Glyphe::modifier : Glyphe::repondre,
                   t.brand);
    p.setFont(police(this, 12.5, 700));
    p.setPen(QColor(t.brandText));
    p.drawText(QRectF(44, 4, width() - 90, 18), Qt::AlignVCenter | Qt::AlignLeft,
               state_.edition ? QStringLiteral("Modifier le message")
                              : QStringLiteral("Répondre à ") + state_.who);
    const QFont f = police(this, 13);
    p.setFont(f);
    p.setPen(QColor(t.text2));
    p.drawText(QRectF(44, 22, width() - 90, 18), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(f).elidedText(state_.preview, Qt::ElideRight, width() - 90));
    dessinerGlyphe(p, QRectF(width() - 34, 13, 20, 20), Glyphe::fermer, t.text2);
}

void BandeauReponse::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->position().x() > width() - 44 && onClose)
        onClose();
}

// ---- empty state -------------------------------------------------------------------------------

EtatVide::EtatVide(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connecterTheme(this);
}

void EtatVide::setState(const State &state)
{
    if (state == state_)
        return;
    state_ = state;
    update();
}

void EtatVide::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (state_.loading) {
        // Seven blocks, bottom-up, alternately right and left.
        static const int widths[] = {180, 120, 220, 150, 200, 110, 170};
        double y = height() - 16;
        for (int i = 0; i < 7; ++i) {
            const double h = 38 + 8 * (i % 3);
            y -= h;
            const double x = i % 2 == 0 ? width() - 16 - widths[i] : 16;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.fill));
            p.drawRoundedRect(QRectF(x, y, widths[i], h), 18, 18);
            y -= 10;
        }
        return;
    }
    const QPointF c(width() / 2.0, height() / 2.0 - 30);
    QColor tile = t.brandTint;
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(c.x() - 28, c.y() - 40, 56, 56), 16, 16);
    dessinerGlyphe(p, QRectF(c.x() - 14, c.y() - 26, 28, 28), Glyphe::cadenas, t.brand, 2);
    p.setFont(police(this, 17, 700));
    p.setPen(QColor(t.text));
    p.drawText(QRectF(0, c.y() + 26, width(), 24), Qt::AlignCenter, state_.title);
    p.setFont(police(this, 13.5));
    p.setPen(QColor(t.text2));
    p.drawText(QRectF(24, c.y() + 54, width() - 48, 44), Qt::AlignHCenter | Qt::TextWordWrap,
               state_.text);
}

}  // namespace brivo::conversation
