#include "design/components/brivo_glass.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_workspace_switcher.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/mac/brivo_mac_chrome.h"
#include "design/theme/brivo_type.h"

#include "design/kit/brivo_visite.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {
constexpr int kFadeMs = 220;
constexpr int kButton = 28;
constexpr int kButtonStep = 34;

// A scope widget shows its child edge to edge.
void envelopper(QWidget *scope, QWidget *child)
{
    auto *column = new QVBoxLayout(scope);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);
}

// The nearest scope of type T above a widget.
template <typename T>
T *portee(const QWidget *widget)
{
    for (QWidget *p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *s = qobject_cast<T *>(p))
            return s;
    return nullptr;
}
}  // namespace

// ---- ShellChrome --------------------------------------------------------------------------

ShellChrome::ShellChrome(QWidget *child, double bottom, QWidget *parent)
    : QWidget(parent), bottom_(bottom)
{
    envelopper(this, child);
}

void ShellChrome::setBottom(double bottom)
{
    if (bottom == bottom_)
        return;
    bottom_ = bottom;
    emit bottomChanged(bottom_);
}

double ShellChrome::bottomOf(const QWidget *widget)
{
    const ShellChrome *s = portee<ShellChrome>(widget);
    return s ? s->bottom() : 0;
}

// ---- BrivoRetraitsEnTete ------------------------------------------------------------------

BrivoRetraitsEnTete::BrivoRetraitsEnTete(QWidget *child, double gauche, QWidget *parent)
    : QWidget(parent), gauche_(gauche)
{
    envelopper(this, child);
}

void BrivoRetraitsEnTete::setGauche(double gauche)
{
    if (gauche == gauche_)
        return;
    gauche_ = gauche;
    emit changed();
}

BrivoRetraitsEnTete *BrivoRetraitsEnTete::of(const QWidget *widget)
{
    return portee<BrivoRetraitsEnTete>(widget);
}

double BrivoRetraitsEnTete::gaucheDe(const QWidget *widget)
{
    const BrivoRetraitsEnTete *r = of(widget);
    return r ? r->gauche() : 0;
}

// ---- BrivoSocieteAffichee / sidebar toggle ------------------------------------------------

BrivoSocieteAffichee::BrivoSocieteAffichee(QWidget *child, QWidget *parent) : QWidget(parent)
{
    envelopper(this, child);
}

bool BrivoSocieteAffichee::ici(const QWidget *widget)
{
    return portee<BrivoSocieteAffichee>(widget) != nullptr;
}

BrivoBoutonBarreLaterale::BrivoBoutonBarreLaterale(QString label, QString shortcut,
                                                   std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
{
    setFixedSize(30, 26);
    setToolTip(label + QStringLiteral(" (") + shortcut + QStringLiteral(")"));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [fn = std::move(onTap)]() { fn(); });
}

bool BrivoBoutonBarreLaterale::event(QEvent *event)
{
    // The tooltip keeps its own delay instead of the application's.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QAbstractButton::event(event);
}

void BrivoBoutonBarreLaterale::enterEvent(QEnterEvent *event)
{
    hover_ = true;
    update();
    QPointer<BrivoBoutonBarreLaterale> self(this);
    bulle_.start(kBulleMs, [self]() {
        if (self && self->hover_ && self->isVisible())
            QToolTip::showText(QCursor::pos(), self->toolTip(), self);
    });
    QAbstractButton::enterEvent(event);
}

void BrivoBoutonBarreLaterale::leaveEvent(QEvent *event)
{
    hover_ = false;
    bulle_.stop();
    QToolTip::hideText();
    update();
    QAbstractButton::leaveEvent(event);
}

void BrivoBoutonBarreLaterale::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.text.withAlpha(hover_ ? 0.07 : 0.0)));
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    const QRectF r(rect());
    glyphe::dessiner(p, QRectF(r.center().x() - 8.5, r.center().y() - 8.5, 17, 17),
                     glyphe::barreLaterale(), t.text2);
}

// ---- BrivoBoutonBarre ---------------------------------------------------------------------

BrivoBoutonBarre::BrivoBoutonBarre(Options options, QWidget *parent)
    : QAbstractButton(parent), o_(std::move(options))
{
    setFixedSize(kButton, kButton);
    setToolTip(o_.tooltip);
    setAccessibleName(o_.tooltip);
    setEnabled(bool(o_.onPressed));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (o_.onPressed)
        connect(this, &QAbstractButton::clicked, this, [this]() {
            const auto fn = o_.onPressed;
            fn();
        });
    if (o_.inToolbar)
        new InscriptionBarreOutils(this, o_.tooltip, o_.onPressed);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

BrivoColor BrivoBoutonBarre::couleur() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (!o_.onPressed)
        return t.text3;
    if (o_.color)
        return *o_.color;
    return o_.accent ? t.brandText : t.text;
}

void BrivoBoutonBarre::setColor(std::optional<BrivoColor> color)
{
    o_.color = color;
    update();
}

void BrivoBoutonBarre::enterEvent(QEnterEvent *event)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BrivoBoutonBarre::leaveEvent(QEvent *event)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BrivoBoutonBarre::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if ((hover_ || isDown()) && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.text.withAlpha(isDown() ? 0.12 : 0.07)));
        p.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    const QRectF r(rect());
    glyphe::dessiner(
        p, QRectF(r.center().x() - o_.size / 2, r.center().y() - o_.size / 2, o_.size, o_.size),
        o_.icon, couleur());
}

BrivoBoutonBarre *brivoBoutonRetour(QWidget *parent, std::function<void()> onPressed,
                                    std::optional<BrivoColor> color)
{
    // The default action needs the button itself to find its navigator.
    auto self = std::make_shared<QPointer<BrivoBoutonBarre>>();
    BrivoBoutonBarre::Options o{glyphe::chevronGauche(),
                                QStringLiteral("Retour"),
                                [self, onPressed]() {
                                    if (onPressed) {
                                        onPressed();
                                        return;
                                    }
                                    if (!*self)
                                        return;
                                    if (Navigator *nav = Navigator::of(*self); nav && nav->canPop())
                                        nav->pop();
                                },
                                !color,
                                color,
                                17,
                                false};
    auto *button = new BrivoBoutonBarre(std::move(o), parent);
    *self = button;
    return button;
}

BrivoBoutonBarre *brivoPageActionButton(const BrivoPageAction &action)
{
    auto *b =
        new BrivoBoutonBarre({action.icon, action.label, action.onPressed, true, {}, 17, true});
    if (!action.tourId.isEmpty()) {
        b->setObjectName(action.tourId);
        AncreVisite::poser(b, action.tourId);
    }
    return b;
}

// ---- BrivoPageBarre -----------------------------------------------------------------------

BrivoPageBarre::BrivoPageBarre(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(preferredHeight());
    glass_ = new BrivoGlassBar(this);
    glass_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QVariantAnimation *a : {&glassAnim_, &titleAnim_}) {
        a->setEasingCurve(BrivoMotion::standardCurve());
        a->setStartValue(0.0);
        a->setEndValue(0.0);
    }
    connect(&glassAnim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { glass_->setOpacity(v.toDouble()); });
    connect(&titleAnim_, &QVariantAnimation::valueChanged, this, [this]() { majTitre(); });

    if (o_.titleView) {
        o_.titleView->setParent(this);
    } else if (!o_.title.isEmpty()) {
        title_ = new BrivoTextLabel(o_.title, {}, 1, this);
        title_->setAccessibleDescription(QStringLiteral("heading"));
    }
    if (title_) {
        titleEffect_ = new QGraphicsOpacityEffect(title_);
        title_->setGraphicsEffect(titleEffect_);
        brivoFondu(titleEffect_, 1.0);
    }
    if (o_.showCompany) {
        chip_ = new BrivoSocietePastille(this);
        chip_->hide();
        // Whether the pill shows follows the workspaces and the active server.
        connect(&BrivoWorkspaceModel::instance(), &BrivoWorkspaceModel::changed, this,
                [this]() { relayout(); });
    }
    if (o_.leading) {
        o_.leading->setParent(this);
    } else if (o_.showBack) {
        back_ = brivoBoutonRetour(this, {}, o_.foreground);
        back_->hide();
    }
    for (QWidget *a : o_.actions)
        a->setParent(this);
    if (o_.bottom)
        o_.bottom->setParent(this);
    new ZoneBarreMac(this);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        relayout();
        update();
    });
    relayout();
}

int BrivoPageBarre::retraitDroite(int buttons) { return std::max(56, kButtonStep * buttons + 6); }

bool BrivoPageBarre::opaque() const
{
    if (!o_.background)
        return false;
    const BrivoTokens t = BrivoTokens::of(this);
    return !(*o_.background == t.bg) && !(*o_.background == t.surface) && o_.background->a > 0;
}

BrivoColor BrivoPageBarre::foreground() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (o_.foreground)
        return *o_.foreground;
    if (opaque()) {
        // The toolkit's estimate: dark when (L + 0.05)² is at most 0.15.
        const double l = relativeLuminance(*o_.background);
        const bool darkLook = (l + 0.05) * (l + 0.05) <= 0.15;
        if (darkLook != t.dark())
            return darkLook ? kWhite : kBlack;
    }
    return t.text;
}

double BrivoPageBarre::leadingInset() const { return MacSidebarEtat::retraitBarre(this); }

QSize BrivoPageBarre::sizeHint() const { return {400, preferredHeight()}; }

void BrivoPageBarre::refreshBack()
{
    if (!back_)
        return;
    Navigator *nav = Navigator::of(this);
    QWidget *route = MacChrome::routeDe(this);
    const bool below = nav && nav->canPop() && route && route != nav->widgetAt(0);
    back_->setVisible(below && !MacChrome::estRacineSidebar(this));
    relayout();
}

bool BrivoPageBarre::chipShown() const
{
    return chip_ && BrivoWorkspaceSwitcher::visible() && !BrivoSocieteAffichee::ici(this);
}

QRect BrivoPageBarre::titleGeometry() const
{
    const double inset = leadingInset();
    const bool lead = o_.leading || backShown();
    const double a = chipShown() ? inset + 150 + (lead ? 36 : 16) : inset + (lead ? 44 : 0);
    const int left = static_cast<int>(std::max(16.0, a));
    const int right = width() - retraitDroite(int(o_.actions.size()));
    return {left, 0, std::max(0, right - left), kHauteur};
}

void BrivoPageBarre::relayout()
{
    const BrivoTokens t = BrivoTokens::of(this);
    glass_->setGeometry(rect());
    const int inset = static_cast<int>(leadingInset());
    QWidget *lead = o_.leading ? o_.leading : (backShown() ? back_ : nullptr);
    const bool chip = chipShown();
    const int boxW = inset > 0 || chip ? 36 : 44;
    if (lead) {
        const QSize s = lead->sizeHint().boundedTo(QSize(boxW, kHauteur));
        lead->setGeometry(inset + (boxW - s.width()) / 2, (kHauteur - s.height()) / 2, s.width(),
                          s.height());
    }
    if (chip_) {
        chip_->setVisible(chip);
        if (chip) {
            const QSize s = chip_->sizeHint().boundedTo(QSize(150, kHauteur));
            chip_->setGeometry(inset + (lead ? 36 : 16), (kHauteur - s.height()) / 2, s.width(),
                               s.height());
        }
    }
    if (title_) {
        BrivoTextStyle s =
            BrivoTexte(t).style(BrivoTexte::Nom::Title3, 600, true).withColor(foreground());
        title_->setStyle(s);
        const QRect g = titleGeometry();
        const int h = title_->sizeHint().height();
        title_->setGeometry(g.left(), (kHauteur - h) / 2, g.width(), h);
    } else if (o_.titleView) {
        const QRect g = titleGeometry();
        const int h = std::min(kHauteur, o_.titleView->sizeHint().height());
        o_.titleView->setGeometry(g.left(), (kHauteur - h) / 2, g.width(), h);
    }
    int x = width() - (o_.trailingGap ? 6 : 0);
    for (auto it = o_.actions.rbegin(); it != o_.actions.rend(); ++it) {
        QWidget *a = *it;
        const QSize s = a->sizeHint().boundedTo(QSize(200, kHauteur));
        x -= s.width();
        a->setGeometry(x, (kHauteur - s.height()) / 2, s.width(), s.height());
        x -= kButtonStep - kButton;
    }
    if (o_.bottom)
        o_.bottom->setGeometry(0, kHauteur, width(), o_.bottomHeight);
    for (QWidget *a : o_.actions)
        if (auto *b = qobject_cast<BrivoBoutonBarre *>(a); b && !o_.foreground && opaque())
            b->setColor(foreground());
}

void BrivoPageBarre::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BrivoPageBarre::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (MacSidebarEtat *m = MacSidebarEtat::of(this)) {
        disconnect(sidebar_);
        sidebar_ = connect(m, &MacSidebarEtat::changed, this, [this]() { relayout(); });
    }
    if (BrivoRetraitsEnTete *r = BrivoRetraitsEnTete::of(this)) {
        disconnect(retraits_);
        retraits_ = connect(r, &BrivoRetraitsEnTete::changed, this, [this]() { relayout(); });
    }
    if (Navigator *nav = Navigator::of(this))
        connect(nav, &Navigator::stackChanged, this, &BrivoPageBarre::refreshBack,
                Qt::UniqueConnection);
    refreshBack();
    glass_->setOpacity(glassOpacity());
}

void BrivoPageBarre::animate(QVariantAnimation &anim, double to)
{
    const double from = anim.state() == QAbstractAnimation::Running ? anim.currentValue().toDouble()
                                                                    : anim.endValue().toDouble();
    anim.stop();
    anim.setStartValue(from);
    anim.setEndValue(to);
    anim.setDuration(BrivoMotion::fondu(kFadeMs));
    anim.start();
}

void BrivoPageBarre::setScrolled(bool scrolled)
{
    if (scrolled == scrolled_)
        return;
    scrolled_ = scrolled;
    if (!glassAlways_ && !opaque())
        animate(glassAnim_, scrolled_ ? 1.0 : 0.0);
    if (!titleAlways_)
        animate(titleAnim_, scrolled_ ? 1.0 : 0.0);
}

void BrivoPageBarre::setGlassAlways(bool always)
{
    glassAlways_ = always;
    glassAnim_.stop();
    glassAnim_.setEndValue(always || scrolled_ ? 1.0 : 0.0);
    glass_->setOpacity(glassOpacity());
}

void BrivoPageBarre::setTitleAlways(bool always)
{
    titleAlways_ = always;
    titleAnim_.stop();
    titleAnim_.setEndValue(always || scrolled_ ? 1.0 : 0.0);
    majTitre();
}

void BrivoPageBarre::majTitre() { brivoFondu(titleEffect_, titleOpacity()); }

double BrivoPageBarre::glassOpacity() const
{
    if (opaque())
        return 0;
    if (glassAnim_.state() == QAbstractAnimation::Running)
        return glassAnim_.currentValue().toDouble();
    return glassAlways_ ? 1.0 : glassAnim_.endValue().toDouble();
}

double BrivoPageBarre::titleOpacity() const
{
    if (titleAlways_)
        return 1.0;
    if (titleAnim_.state() == QAbstractAnimation::Running)
        return titleAnim_.currentValue().toDouble();
    return titleAnim_.endValue().toDouble();
}

void BrivoPageBarre::suivre(QAbstractScrollArea *area, int threshold)
{
    QScrollBar *bar = area->verticalScrollBar();
    auto update = [this, threshold](int value) { setScrolled(value > threshold); };
    connect(bar, &QScrollBar::valueChanged, this, update);
    update(bar->value());
}

void BrivoPageBarre::paintEvent(QPaintEvent *)
{
    if (opaque()) {
        QPainter p(this);
        p.fillRect(rect(), QColor(*o_.background));
    }
}

}  // namespace brivo
