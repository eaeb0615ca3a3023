#include "design/components/brivo_list_row.h"

#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr int kFillMs = 120;
constexpr int kUnlimited = 10000;

std::optional<double> &echelleForcee()
{
    static std::optional<double> v;
    return v;
}

int lignes(const QWidget *w, int limit)
{
    return brivoGrandeTaille(brivoEchelleTexte(w)) ? kUnlimited : limit;
}

QString cheminIcone(const QString &icon)
{
    return icon.startsWith(u'M') ? icon : BrivoIcon::path(icon);
}

}  // namespace

double brivoEchelleTexte(const QWidget *widget)
{
    if (echelleForcee())
        return *echelleForcee();
    const QScreen *s = widget ? widget->screen() : nullptr;
    return s ? s->logicalDotsPerInch() / 96.0 : 1.0;
}

void brivoForcerEchelleTexte(std::optional<double> scale) { echelleForcee() = scale; }

BrivoFondAnime::BrivoFondAnime(QWidget *owner) : QObject(owner), owner_(owner)
{
    anim_.setStartValue(0.0);
    anim_.setEndValue(1.0);
    anim_.setEasingCurve(BrivoMotion::standardCurve());
    connect(&anim_, &QVariantAnimation::valueChanged, owner_, [this]() { owner_->update(); });
}

void BrivoFondAnime::setTarget(const BrivoColor &color)
{
    if (set_ && color == to_)
        return;
    from_ = set_ ? current() : color;
    to_ = color;
    set_ = true;
    anim_.stop();
    const int ms = BrivoMotion::of(kFillMs);
    if (ms > 0 && !(from_ == to_)) {
        anim_.setDuration(ms);
        anim_.start();
    }
    owner_->update();
}

BrivoColor BrivoFondAnime::current() const
{
    if (anim_.state() != QAbstractAnimation::Running)
        return to_;
    BrivoColor a = from_, b = to_;
    // A transparent end takes the other end's hue so the fade does not pass through black.
    if (a.a == 0.0)
        a = b.withAlpha(0.0);
    if (b.a == 0.0)
        b = a.withAlpha(0.0);
    return lerpColor(a, b, anim_.currentValue().toDouble());
}

// ---- BrivoListRow ------------------------------------------------------------------------

BrivoListRow::BrivoListRow(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    fond_ = new BrivoFondAnime(this);

    content_ = new QWidget;
    auto *row = new QHBoxLayout(content_);
    row->setContentsMargins(16, o_.dense ? 9 : 12, 16, o_.dense ? 9 : 12);
    row->setSpacing(0);
    if (o_.leading) {
        row->addWidget(o_.leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(0);
    title_ = new BrivoTextLabel(o_.title, {}, lignes(this, o_.titleMaxLines));
    titleLine->addWidget(title_, 1);
    if (!o_.trailingText.isEmpty()) {
        titleLine->addSpacing(8);
        trailingText_ = new BrivoTextLabel(o_.trailingText, type.body(t.text3, 0.75), 1);
        trailingText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailingText_->setMaximumWidth(120);
        titleLine->addWidget(trailingText_, 0, Qt::AlignVCenter);
    }
    column->addLayout(titleLine);
    if (o_.subtitleWidget) {
        column->addSpacing(2);
        column->addWidget(o_.subtitleWidget);
    } else if (!o_.subtitle.isEmpty()) {
        column->addSpacing(2);
        subtitle_ = new BrivoTextLabel(o_.subtitle, {}, lignes(this, o_.subtitleMaxLines));
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
    if (o_.trailing) {
        row->addSpacing(10);
        row->addWidget(o_.trailing, 0, Qt::AlignVCenter);
    }
    if (o_.chevron) {
        row->addSpacing(6);
        row->addWidget(new BrivoGlyphView(GlyphePath{glyphe::chevronDroite()}, 14,
                                          [](const BrivoTokens &k) { return k.text3; }),
                       0, Qt::AlignVCenter);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (interactive()) {
        pressable_ = new BrivoPressable(content_, {o_.onTap, o_.onLongPress, 0.99, o_.title, 10});
        outer->addWidget(pressable_);
        survol_ = new BrivoSurvol(this, [this](bool over) {
            hovered_ = over;
            refresh();
        });
    } else {
        outer->addWidget(content_);
    }
    setAccessibleName(o_.subtitle.isEmpty() ? o_.title
                                            : o_.title + QStringLiteral(", ") + o_.subtitle);
    if (o_.titleColor)
        titleRole_ = t.role(*o_.titleColor);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        if (o_.titleColor && titleRole_ >= 0)
            o_.titleColor = BrivoTokens::of(this).ofRole(titleRole_);
        refresh();
    });
    refresh();
}

BrivoListRow::~BrivoListRow()
{
    // Children go after this body, the fill first: a row deleted under the pointer gets a
    // leave event while its press area goes, which must not reach the fill any more.
    delete survol_;
}

double BrivoListRow::largeurTrailingMax(double screenWidth)
{
    if (!(screenWidth > 0) || !std::isfinite(screenWidth))
        return 200;
    return screenWidth * 0.45;
}

void BrivoListRow::refresh()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    title_->setStyle(type.body(o_.titleColor.value_or(t.text), 0.96, o_.bold ? 700 : 600, 1.3));
    if (subtitle_)
        subtitle_->setStyle(type.body(t.text3, 0.85, 400, 1.35));
    if (trailingText_)
        trailingText_->setStyle(type.body(t.text3, 0.75));
    BrivoColor fill = kTransparent;
    if (o_.selected)
        fill = t.brandSoft;
    else if (interactive() && hovered_)
        fill = t.fill2;
    fond_->setTarget(fill);
}

void BrivoListRow::borneTrailing()
{
    if (!o_.trailing)
        return;
    const QWidget *w = window();
    const double limit = largeurTrailingMax(w && w != this ? w->width() : 0.0);
    o_.trailing->setMaximumWidth(static_cast<int>(std::floor(limit)));
}

void BrivoListRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    borneTrailing();
}

void BrivoListRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    borneTrailing();
}

void BrivoListRow::paintEvent(QPaintEvent *)
{
    const BrivoColor c = fond_->current();
    if (c.a <= 0.0)
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(c));
}

// ---- BrivoInterrupteur -------------------------------------------------------------------

BrivoInterrupteur::BrivoInterrupteur(bool value, std::function<void(bool)> onChanged,
                                     QWidget *parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged))
{
    setFixedSize(36, 22);
    setFocusPolicy(onChanged_ ? Qt::TabFocus : Qt::NoFocus);
    setCursor(onChanged_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(value_ ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

void BrivoInterrupteur::setValue(bool value)
{
    value_ = value;
    setAccessibleName(value_ ? QStringLiteral("activé") : QStringLiteral("désactivé"));
    update();
}

void BrivoInterrupteur::basculer()
{
    if (!onChanged_)
        return;
    BrivoHaptique::selection();
    const auto fn = onChanged_;
    fn(!value_);
}

void BrivoInterrupteur::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        basculer();
}

void BrivoInterrupteur::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space)
        basculer();
    else
        QWidget::keyPressEvent(event);
}

void BrivoInterrupteur::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!onChanged_)
        p.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(value_ ? t.brand : (t.dark() ? t.line2 : t.fill2)));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = track.height() - 4;
    const double x = value_ ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(x, track.top() + 2.6, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

// ---- BrivoLigne --------------------------------------------------------------------------

BrivoLigne::~BrivoLigne()
{
    // As for BrivoListRow: no leave event may reach the fill while the children go.
    delete survol_;
}

BrivoLigne::BrivoLigne(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    fond_ = new BrivoFondAnime(this);
    content_ = new QWidget;
    auto *row = new QHBoxLayout(content_);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(0);
    content_->setMinimumHeight(32);

    QWidget *lead = o_.leading;
    if (!lead && !o_.icon.isEmpty()) {
        const bool danger = o_.danger;
        auto *g = new BrivoGlyphView(
            GlyphePath{cheminIcone(o_.icon)}, o_.iconColor ? 12.4 : 14.4,
            [danger](const BrivoTokens &k) { return danger ? k.danger : k.brandText; });
        g->setBox(tailleIcone);
        if (o_.iconColor) {
            g->setCouleur([](const BrivoTokens &) { return kWhite; });
            g->setTuile(o_.iconColor, 0.23 * tailleIcone);
        }
        lead = g;
    }
    if (lead) {
        row->addWidget(lead, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    title_ = new BrivoTextLabel(o_.title, {}, lignes(this, 2));
    column->addWidget(title_);
    if (o_.subtitleWidget) {
        column->addSpacing(2);
        column->addWidget(o_.subtitleWidget);
    } else if (!o_.subtitle.isEmpty()) {
        column->addSpacing(2);
        subtitle_ = new BrivoTextLabel(o_.subtitle, {}, lignes(this, o_.subtitleLineLimit));
        column->addWidget(subtitle_);
    }
    row->addLayout(column, 1);
    QWidget *trail = nullptr;
    if (o_.value) {
        std::function<void(bool)> change;
        if (o_.onChanged && o_.enabled)
            change = o_.onChanged;
        switch_ = new BrivoInterrupteur(*o_.value, change);
        trail = switch_;
    } else {
        trail = o_.trailing;
    }
    if (trail) {
        row->addSpacing(10);
        row->addWidget(trail, 0, Qt::AlignVCenter);
    }
    if (o_.chevron) {
        row->addSpacing(6);
        const bool selected = o_.selected;
        row->addWidget(new BrivoGlyphView(GlyphePath{glyphe::chevronDroite()}, 12,
                                          [selected](const BrivoTokens &k) {
                                              return selected ? k.onBrand.withAlpha(0.85) : k.text3;
                                          }),
                       0, Qt::AlignVCenter);
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (tappable()) {
        outer->addWidget(
            new BrivoPressable(content_, {[this]() { activer(); }, {}, 1.0, o_.title, 10}));
        survol_ = new BrivoSurvol(this, [this](bool over) {
            hovered_ = over;
            refresh();
        });
    } else {
        outer->addWidget(content_);
    }
    setAccessibleName(o_.title);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { refresh(); });
    refresh();
}

double BrivoLigne::retraitTexte() const { return (o_.leading || !o_.icon.isEmpty()) ? 44 : 16; }

bool BrivoLigne::tappable() const
{
    const bool action = bool(o_.onTap) || (o_.value.has_value() && bool(o_.onChanged));
    return action && o_.enabled;
}

void BrivoLigne::activer()
{
    if (o_.onTap) {
        const auto fn = o_.onTap;
        fn();
    } else if (o_.value && o_.onChanged) {
        const auto fn = o_.onChanged;
        fn(!*o_.value);
    }
}

BrivoColor BrivoLigne::couleurTitre() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (o_.selected)
        return t.onBrand;
    if (o_.danger)
        return t.danger;
    return o_.enabled ? t.text : t.text3;
}

BrivoColor BrivoLigne::fondCible() const { return fond_->target(); }

void BrivoLigne::refresh()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte texte(t);
    title_->setStyle(texte.style(BrivoTexte::Nom::Body, 400).withColor(couleurTitre()));
    if (subtitle_)
        subtitle_->setStyle(texte.style(BrivoTexte::Nom::Subheadline, 400)
                                .withColor(o_.selected ? t.onBrand.withAlpha(0.85) : t.text3));
    BrivoColor fill = kTransparent;
    if (o_.selected)
        fill = t.brand;
    else if (hovered_ && tappable())
        fill = t.fill2;
    fond_->setTarget(fill);
}

void BrivoLigne::paintEvent(QPaintEvent *)
{
    const BrivoColor c = fond_->current();
    if (c.a <= 0.0)
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(c));
}

}  // namespace brivo
