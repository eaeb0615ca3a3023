#include "design/components/brivo_spinner.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr int kSouffleMs = 1100;
constexpr int kSpokes = 8;

}  // namespace

BrivoSpinner::BrivoSpinner(std::optional<double> value, std::optional<BrivoColor> color,
                           QWidget *parent)
    : QWidget(parent), value_(value), color_(color)
{
    setAccessibleName(QStringLiteral("Chargement"));
    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    if (!value_ && !BrivoMotion::reduced())
        spin_.start();
    if (color_)
        brivoSuivreCouleur(this, *color_, [this](const BrivoColor &c) {
            color_ = c;
            update();
        });
}

void BrivoSpinner::setValue(std::optional<double> value)
{
    value_ = value;
    if (value_)
        spin_.stop();
    update();
}

double BrivoSpinner::radiusFor(double width, double height)
{
    double s = 20;
    if (std::isfinite(width))
        s = std::min(s, width);
    if (std::isfinite(height))
        s = std::min(s, height);
    return std::clamp(s / 2, 6.0, 20.0);
}

void BrivoSpinner::paintIndeterminate(QPainter &p, const QRectF &rect, const BrivoColor &color,
                                      double phase)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(rect.width(), rect.height()) / 2;
    p.translate(rect.center());
    const int lead = int(phase * kSpokes) % kSpokes;
    for (int i = 0; i < kSpokes; ++i) {
        const int age = (lead - i + kSpokes) % kSpokes;
        QPen pen(color.withAlpha(color.a * (1.0 - age * 0.1)).qcolor(), std::max(1.5, r * 0.22),
                 Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const double a = 2 * M_PI * i / kSpokes - M_PI / 2;
        p.drawLine(QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5),
                   QPointF(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9));
    }
    p.restore();
}

void BrivoSpinner::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (value_) {
        const double w = strokeWidth_;
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(t.fill.qcolor(), w));
        p.drawEllipse(r);
        p.setPen(QPen(color_.value_or(t.brand).qcolor(), w, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(r, 90 * 16, -int(std::clamp(*value_, 0.0, 1.0) * 360 * 16));
        return;
    }
    const double radius = radiusFor(width(), height());
    const QRectF box(QPointF(width() / 2.0 - radius, height() / 2.0 - radius),
                     QSizeF(2 * radius, 2 * radius));
    paintIndeterminate(p, box, color_.value_or(t.text3), spin_.currentValue().toDouble());
}

// ---------------------------------------------------------------------------------------------

BrivoSquelette::BrivoSquelette(double width, double height, double radius, QWidget *parent,
                               Effet effet)
    : QWidget(parent), radius_(radius), effet_(effet)
{
    if (width > 0) {
        setFixedSize(int(width), int(height));
    } else {
        setFixedHeight(int(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    souffle_.setStartValue(0.0);
    souffle_.setEndValue(1.0);
    souffle_.setDuration(kSouffleMs);
    souffle_.setEasingCurve(QEasingCurve::InOutCubic);
    reflet_.setStartValue(0.0);
    reflet_.setEndValue(1.0);
    reflet_.setDuration(kRefletMs);
    reflet_.setLoopCount(-1);
    connect(&souffle_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    connect(&reflet_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    // Forwards then backwards, forever.
    connect(&souffle_, &QVariantAnimation::finished, this, [this]() {
        souffle_.setDirection(souffle_.direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        souffle_.start();
    });
    connect(&BrivoMotion::instance(), &BrivoMotion::reducedChanged, this, [this]() { follow(); });
    follow();
}

void BrivoSquelette::follow()
{
    QVariantAnimation &running = clock();
    if (BrivoMotion::reduced()) {
        running.blockSignals(true);
        running.stop();
        running.blockSignals(false);
    } else if (running.state() != QAbstractAnimation::Running) {
        running.start();
    }
    update();
}

bool BrivoSquelette::isBreathing() const
{
    return effet_ == Effet::Souffle && souffle_.state() == QAbstractAnimation::Running;
}

std::optional<double> BrivoSquelette::reflet() const
{
    if (effet_ != Effet::Reflet || reflet_.state() != QAbstractAnimation::Running)
        return std::nullopt;
    return reflet_.currentValue().toDouble();
}

double BrivoSquelette::opacity() const
{
    if (effet_ == Effet::Reflet)
        return 1.0;
    // Standing still: the middle of the breath, eased.
    const double v = isBreathing() ? souffle_.currentValue().toDouble() : 0.5;
    return 0.55 + 0.45 * v;
}

void BrivoSquelette::showEvent(QShowEvent *event)
{
    follow();
    QWidget::showEvent(event);
}

void BrivoSquelette::hideEvent(QHideEvent *event)
{
    // The shimmer runs only while it is seen.
    if (effet_ == Effet::Reflet)
        reflet_.stop();
    QWidget::hideEvent(event);
}

void BrivoSquelette::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    p.setPen(Qt::NoPen);
    const std::optional<double> band = reflet();
    if (band) {
        // base, base, highlight, base, base at 0, .35, .5, .65, 1, slid across the box.
        const double w = width();
        const double shift = (*band * 2.0 - 1.0) * w;
        QLinearGradient g(QPointF(shift, 0), QPointF(shift + w, height()));
        g.setColorAt(0.0, t.fill.qcolor());
        g.setColorAt(0.35, t.fill.qcolor());
        g.setColorAt(0.5, t.fill2.qcolor());
        g.setColorAt(0.65, t.fill.qcolor());
        g.setColorAt(1.0, t.fill.qcolor());
        p.setBrush(g);
    } else {
        p.setBrush(t.fill.qcolor());
    }
    const double r = std::min({radius_, width() / 2.0, height() / 2.0});
    p.drawRoundedRect(QRectF(rect()), r, r);
}

QWidget *BrivoSquelette::liste(int lignes, bool avatar, Effet effet)
{
    auto *list = new QWidget;
    list->setAccessibleName(QStringLiteral("Chargement"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < lignes; ++i) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(0);
        if (avatar) {
            row->addWidget(new BrivoSquelette(40, 40, 20, nullptr, effet), 0, Qt::AlignTop);
            row->addSpacing(12);
        }
        auto *text = new QVBoxLayout;
        text->setSpacing(7);
        text->setContentsMargins(0, 6, 0, 0);
        text->addWidget(new BrivoSquelette(120 + (37 * i) % 90, 13, 14, nullptr, effet), 0,
                        Qt::AlignLeft);
        text->addWidget(new BrivoSquelette(180 + (53 * i) % 80, 11, 14, nullptr, effet), 0,
                        Qt::AlignLeft);
        text->addStretch();
        row->addLayout(text, 1);
        column->addLayout(row);
    }
    column->addStretch();
    return list;
}

// ---------------------------------------------------------------------------------------------

BrivoConnexionBandeau::BrivoConnexionBandeau(BrivoConnexionEtat etat,
                                             std::function<void()> onReessayer, QString libelle,
                                             QWidget *parent)
    : QWidget(parent),
      etat_(etat),
      onReessayer_(std::move(onReessayer)),
      libelle_(std::move(libelle))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 8);
    rebuild();
}

QString BrivoConnexionBandeau::texte() const
{
    if (!libelle_.isEmpty())
        return libelle_;
    switch (etat_) {
    case BrivoConnexionEtat::horsLigne: return QStringLiteral("Hors ligne");
    case BrivoConnexionEtat::reconnexion: return QStringLiteral("Reconnexion…");
    case BrivoConnexionEtat::connecte: return {};
    }
    return {};
}

void BrivoConnexionBandeau::setEtat(BrivoConnexionEtat etat)
{
    if (etat == etat_)
        return;
    etat_ = etat;
    rebuild();
    animate();
}

void BrivoConnexionBandeau::animate()
{
    const int d = BrivoMotion::of(220);
    const int from = height();
    const int to = etat_ == BrivoConnexionEtat::connecte ? 0 : sizeHint().height();
    if (d <= 0 || from == to || !isVisible())
        return;
    if (pill_) {
        auto *fade = new QGraphicsOpacityEffect(pill_);
        fade->setOpacity(0.0);
        pill_->setGraphicsEffect(fade);
    }
    taille_.stop();
    taille_.setStartValue(0.0);
    taille_.setEndValue(1.0);
    taille_.setDuration(d);
    taille_.setEasingCurve(BrivoMotion::standardCurve());
    QObject::disconnect(&taille_, nullptr, this, nullptr);
    connect(&taille_, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant &v) {
        const double t = v.toDouble();
        setFixedHeight(int(std::lround(from + (to - from) * t)));
        if (pill_)
            if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(pill_->graphicsEffect()))
                brivoFondu(fade, t);
    });
    connect(&taille_, &QVariantAnimation::finished, this, [this, to]() {
        if (pill_)
            pill_->setGraphicsEffect(nullptr);
        if (to > 0) {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
    });
    setFixedHeight(from);
    taille_.start();
}

void BrivoConnexionBandeau::rebuild()
{
    auto *outer = static_cast<QHBoxLayout *>(layout());
    while (QLayoutItem *item = outer->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    pill_ = nullptr;
    retry_ = nullptr;
    setAccessibleName(texte());
    if (etat_ == BrivoConnexionEtat::connecte) {
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    const BrivoTokens t = BrivoTokens::of(this);
    auto *glass = new BrivoGlass;
    glass->setRadius(20);
    glass->setOmbre(true);
    const QMargins shadow = glass->shadowMargins();
    auto *row = new QHBoxLayout(glass);
    const bool offline = etat_ == BrivoConnexionEtat::horsLigne;
    row->setContentsMargins(shadow.left() + 12, shadow.top() + 4,
                            shadow.right() + (offline ? 4 : 14), shadow.bottom() + 4);
    row->setSpacing(0);
    if (offline) {
        row->addWidget(new BrivoSymbol(BrivoSymbole::WifiBarre, 16, t.warning));
    } else {
        auto *spinner = new BrivoSpinner(std::nullopt, t.text2);
        spinner->setFixedSize(14, 14);
        row->addWidget(spinner);
    }
    row->addSpacing(8);
    row->addWidget(new BrivoTextLabel(texte(), BrivoType(t).body(t.text2, 0.82, 600), 2));
    if (offline) {
        row->addSpacing(4);
        BrivoButton::State retry{QStringLiteral("Réessayer"), BrivoButtonVariant::Ghost};
        retry.ink = t.brand;
        retry.labelWeight = 700;
        retry.labelFactor = 0.82;
        retry_ = new BrivoButton(retry, onReessayer_);
        retry_->setMinimumSize(44, 36);
        row->addWidget(retry_);
    }
    glass->setMinimumHeight(30 + shadow.top() + shadow.bottom());
    // The glass's shadow room stands in for the banner's own padding.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addWidget(glass);
    outer->addStretch();
    pill_ = glass;
}

}  // namespace brivo
