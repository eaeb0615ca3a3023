#include "design/components/brivo_menu_bouton.h"

#include "design/components/brivo_kit_glyphs.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo {

namespace {
constexpr int kChevron = 14;
constexpr int kIconButton = 28;

BrivoTextStyle styleTexte(const BrivoTokens &t)
{
    return BrivoTexte(t).style(BrivoTexte::Nom::Body, 400).withColor(t.brandText);
}
}  // namespace

BrivoMenuBouton::BrivoMenuBouton(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(actif() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(actif() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (o_.child) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(o_.child);
        o_.child->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(o_.tooltip);
    } else if (texte().isEmpty()) {
        const QString tip = o_.tooltip.isEmpty() ? QStringLiteral("Plus d’actions") : o_.tooltip;
        setToolTip(tip);
        setAccessibleName(tip);
    } else {
        setAccessibleName(texte());
        if (!o_.tooltip.isEmpty())
            setToolTip(o_.tooltip);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        updateGeometry();
        update();
    });
}

QString BrivoMenuBouton::texte() const
{
    if (!o_.label.isEmpty())
        return o_.label;
    if (!o_.value)
        return {};
    for (const BrivoMenuChoix &c : o_.choices)
        if (c.value == *o_.value)
            return c.libelle;
    return {};
}

std::vector<BrivoMenuAction> BrivoMenuBouton::actions() const
{
    std::vector<BrivoMenuAction> out;
    for (const BrivoMenuChoix &c : o_.choices) {
        BrivoMenuAction a;
        a.label = c.libelle;
        const auto onSelected = o_.onSelected;
        const QVariant value = c.value;
        a.onTap = [onSelected, value]() {
            if (onSelected)
                onSelected(value);
        };
        a.startsGroup = c.separe;
        a.checked = o_.value.has_value() && *o_.value == c.value;
        a.icon = c.icon;
        out.push_back(std::move(a));
    }
    return out;
}

QCoro::Task<void> BrivoMenuBouton::ouvrir()
{
    if (!actif())
        co_return;
    std::vector<BrivoMenuAction> list = actions();
    co_await ouvrirMenuAncre(std::move(list), this);
}

QSize BrivoMenuBouton::sizeHint() const
{
    if (o_.child)
        return o_.child->sizeHint();
    const QString text = texte();
    if (text.isEmpty())
        return {kIconButton, kIconButton};
    const QFontMetricsF fm(styleTexte(BrivoTokens::of(this)).font());
    const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(text))) + 4 + kChevron + 20;
    return {std::max(44, w), 44};
}

void BrivoMenuBouton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        launch(this, ouvrir());
}

void BrivoMenuBouton::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down)
        launch(this, ouvrir());
    else
        QWidget::keyPressEvent(event);
}

void BrivoMenuBouton::enterEvent(QEnterEvent *event)
{
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void BrivoMenuBouton::leaveEvent(QEvent *event)
{
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void BrivoMenuBouton::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!actif())
        p.setOpacity(0.45);
    const QRectF r(rect());
    if (hover_ && actif()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.text.withAlpha(0.07)));
        const double radius = o_.child ? 14 : r.height() / 2;
        p.drawRoundedRect(r.adjusted(0, o_.child || texte().isEmpty() ? 0 : 6, 0,
                                     o_.child || texte().isEmpty() ? 0 : -6),
                          radius, radius);
    }
    if (o_.child)
        return;
    const QString text = texte();
    if (text.isEmpty()) {
        const QString icon = o_.icon.isEmpty() ? glyphe::ellipse() : o_.icon;
        glyphe::dessiner(p, QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), icon, t.text);
        return;
    }
    const BrivoTextStyle style = styleTexte(t);
    p.setFont(style.font());
    p.setPen(QColor(style.color));
    const QRectF textRect(10, 0, r.width() - 20 - 4 - kChevron, r.height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text, Qt::ElideRight, int(textRect.width())));
    glyphe::dessiner(
        p, QRectF(textRect.right() + 4, r.center().y() - kChevron / 2.0, kChevron, kChevron),
        glyphe::chevronBas(), style.color);
}

// ---- ToucheClavier ------------------------------------------------------------------------

ToucheClavier::ToucheClavier(QString keys, QWidget *parent)
    : QWidget(parent), keys_(std::move(keys))
{
    setAccessibleName(QStringLiteral("Raccourci ") + keys_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

QSize ToucheClavier::sizeHint() const
{
    const BrivoTextStyle s = BrivoType(BrivoTokens::of(this)).body({}, 0.78, 600, 1.2);
    const QFontMetricsF fm(s.font());
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(keys_))) + 14 + 2,
            static_cast<int>(std::ceil(s.lineHeight())) + 4 + 3};
}

void ToucheClavier::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTextStyle s = BrivoType(t).body(t.text2, 0.78, 600, 1.2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The key-cap look: the border thicker at the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.line));
    p.drawRoundedRect(r, 6, 6);
    p.setBrush(QColor(t.surface));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -2), 5, 5);
    p.setFont(s.font());
    p.setPen(QColor(s.color));
    p.drawText(r.adjusted(7, 2, -7, -3), Qt::AlignCenter, keys_);
}

}  // namespace brivo
