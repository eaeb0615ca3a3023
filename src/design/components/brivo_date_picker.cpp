#include "design/components/brivo_date_picker.h"

#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/format/brivo_format.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/overlay_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace brivo {

namespace {

constexpr int kHeader = 40;
constexpr int kWeekdays = 24;
constexpr int kRefreshMs = 60000;
const char16_t *const kJoursCourts[] = {u"L", u"M", u"M", u"J", u"V", u"S", u"D"};
const char16_t *const kMois[] = {u"janvier",   u"février", u"mars",     u"avril",
                                 u"mai",       u"juin",    u"juillet",  u"août",
                                 u"septembre", u"octobre", u"novembre", u"décembre"};

QDate monthOf(QDate d) { return QDate(d.year(), d.month(), 1); }

// The shared bubble of both pickers: a glass card of a fixed width in the middle of the window.
QCoro::Task<QVariant> bulle(QWidget *context, QWidget *content, int width,
                            std::shared_ptr<QPointer<OverlaySheet>> sheet)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host) {
        delete content;
        co_return QVariant();
    }
    auto *glass = new BrivoGlass;
    glass->setRadius(14);
    glass->setDense(true);
    glass->setOmbre(true);
    const QMargins shadow = glass->shadowMargins();
    auto *layout = new QVBoxLayout(glass);
    layout->setContentsMargins(shadow);
    layout->addWidget(content);
    OverlaySheet::Options o;
    o.maxWidth = width + shadow.left() + shadow.right();
    o.centred = true;
    o.transitionMs = 220;
    o.from = TransitionStart{QPointF(0, 0), 0.94};
    *sheet = OverlaySheet::open(host, glass, o);
    co_return co_await (*sheet)->result();
}

}  // namespace

BrivoCalendrier::BrivoCalendrier(QDate first, QDate selected, QDate last, QWidget *parent)
    : QWidget(parent),
      first_(first),
      last_(last),
      selected_(std::clamp(selected, first, last)),
      month_(monthOf(selected_))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(sizeHint());
}

bool BrivoCalendrier::canGoBack() const { return month_ > monthOf(first_); }
bool BrivoCalendrier::canGoForward() const { return month_ < monthOf(last_); }

void BrivoCalendrier::moisPrecedent()
{
    if (canGoBack()) {
        month_ = month_.addMonths(-1);
        update();
    }
}

void BrivoCalendrier::moisSuivant()
{
    if (canGoForward()) {
        month_ = month_.addMonths(1);
        update();
    }
}

QDate BrivoCalendrier::gridStart() const
{
    // Weeks start on Monday.
    return month_.addDays(-(month_.dayOfWeek() - 1));
}

QRect BrivoCalendrier::cellule(QDate day) const
{
    const qint64 index = gridStart().daysTo(day);
    if (index < 0 || index >= 42)
        return {};
    const int cw = width() / 7;
    const int ch = (height() - kHeader - kWeekdays) / 6;
    return QRect(int(index % 7) * cw, kHeader + kWeekdays + int(index / 7) * ch, cw, ch);
}

QRect BrivoCalendrier::navRect(bool forward) const
{
    return forward ? QRect(width() - 36, 6, 28, 28) : QRect(width() - 72, 6, 28, 28);
}

void BrivoCalendrier::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte texte(t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    BrivoTextStyle head = texte.headline();
    p.setFont(head.font());
    p.setPen(t.text.qcolor());
    p.drawText(QRect(8, 0, width() - 80, kHeader), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf16(kMois[month_.month() - 1]) + QLatin1Char(' ')
                   + QString::number(month_.year()));
    for (bool forward : {false, true}) {
        const QRectF r = navRect(forward).adjusted(5, 5, -5, -5);
        const BrivoColor c =
            (forward ? canGoForward() : canGoBack()) ? t.brandText : t.text3.withAlpha(0.4);
        p.save();
        if (forward) {
            p.translate(r.center());
            p.scale(-1, 1);
            p.translate(-r.center());
        }
        BrivoIcon::paintSymbol(p, r, BrivoSymbole::ChevronGauche, c);
        p.restore();
    }

    const BrivoTextStyle foot = texte.footnote().withColor(t.text3);
    p.setFont(foot.font());
    p.setPen(foot.color.qcolor());
    const int cw = width() / 7;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(i * cw, kHeader, cw, kWeekdays), Qt::AlignCenter,
                   QString::fromUtf16(kJoursCourts[i]));

    const QDate today = Clock::instance().now().toLocalTime().date();
    const BrivoTextStyle day = texte.callout();
    p.setFont(day.font());
    for (int i = 0; i < 42; ++i) {
        const QDate d = gridStart().addDays(i);
        if (d.month() != month_.month())
            continue;
        const QRect cell = cellule(d);
        const bool enabled = d >= first_ && d <= last_;
        BrivoColor ink = t.text;
        if (d == selected_) {
            const double side = std::min(cell.width(), cell.height()) - 4;
            p.setPen(Qt::NoPen);
            p.setBrush(t.brand.qcolor());
            p.drawEllipse(QRectF(cell.center().x() - side / 2 + 0.5,
                                 cell.center().y() - side / 2 + 0.5, side, side));
            ink = t.onBrand;
        } else if (d == today) {
            ink = t.brandText;
        }
        if (!enabled)
            ink = t.text3.withAlpha(0.45);
        p.setPen(ink.qcolor());
        p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
    }
}

void BrivoCalendrier::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (navRect(false).contains(pos)) {
        moisPrecedent();
        return;
    }
    if (navRect(true).contains(pos)) {
        moisSuivant();
        return;
    }
    for (int i = 0; i < 42; ++i) {
        const QDate d = gridStart().addDays(i);
        if (d.month() == month_.month() && cellule(d).contains(pos) && d >= first_ && d <= last_) {
            selected_ = d;
            update();
            BrivoHaptique::selection();
            emit choisi(d);
            return;
        }
    }
}

void BrivoCalendrier::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageUp)
        moisPrecedent();
    else if (event->key() == Qt::Key_PageDown)
        moisSuivant();
    else
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

BrivoRoue::BrivoRoue(int count, int value, QWidget *parent)
    : QWidget(parent), count_(count), value_(std::clamp(value, 0, count - 1))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(216);
}

void BrivoRoue::setValue(int value)
{
    // The wheel turns round: 23 is followed by 0.
    const int v = ((value % count_) + count_) % count_;
    if (v == value_)
        return;
    value_ = v;
    update();
    emit valueChanged(v);
}

void BrivoRoue::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoTextStyle s = BrivoTexte(t).title3();
    s.weight = BrivoType(t).poids(400);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int row = 36;
    const int mid = height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(t.fill.qcolor());
    p.drawRoundedRect(QRectF(2, mid - row / 2.0, width() - 4, row), 8, 8);
    p.setFont(s.font());
    for (int k = -3; k <= 3; ++k) {
        const int v = ((value_ + k) % count_ + count_) % count_;
        BrivoColor c = t.text;
        c.a = 1.0 - std::abs(k) * 0.28;
        p.setPen(c.qcolor());
        p.drawText(QRect(0, mid - row / 2 + k * row, width(), row), Qt::AlignCenter,
                   QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')));
    }
}

void BrivoRoue::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps)
        setValue(value_ - steps);
    event->accept();
}

void BrivoRoue::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        setValue(value_ - 1);
    else if (event->key() == Qt::Key_Down)
        setValue(value_ + 1);
    else
        QWidget::keyPressEvent(event);
}

void BrivoRoue::mouseReleaseEvent(QMouseEvent *event)
{
    const int offset = int(std::floor((event->position().y() - height() / 2.0 + 18) / 36));
    setValue(value_ + offset);
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<std::optional<QDate>> brivoChoisirDate(QWidget *context, QDate first, QDate initial,
                                                   QDate last)
{
    if (!first.isValid() || !last.isValid() || last < first)
        co_return std::nullopt;
    auto *calendar = new BrivoCalendrier(first, initial.isValid() ? initial : first, last);
    auto sheet = std::make_shared<QPointer<OverlaySheet>>();
    QObject::connect(calendar, &BrivoCalendrier::choisi, calendar, [sheet](QDate d) {
        if (*sheet)
            (*sheet)->close(d);
    });
    QCoro::Task<QVariant> shown = bulle(context, calendar, 340, sheet);
    const QVariant v = co_await std::move(shown);
    if (!v.isValid())
        co_return std::nullopt;
    co_return v.toDate();
}

QCoro::Task<std::optional<QTime>> brivoChoisirHeure(QWidget *context, QTime initial)
{
    auto working = std::make_shared<QTime>(initial.isValid() ? initial : QTime(0, 0));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *wheels = new QHBoxLayout;
    auto *hours = new BrivoRoue(24, working->hour());
    auto *minutes = new BrivoRoue(60, working->minute());
    hours->setObjectName(QStringLiteral("heures"));
    minutes->setObjectName(QStringLiteral("minutes"));
    QObject::connect(hours, &BrivoRoue::valueChanged, hours,
                     [working](int h) { working->setHMS(h, working->minute(), 0); });
    QObject::connect(minutes, &BrivoRoue::valueChanged, minutes,
                     [working](int m) { working->setHMS(working->hour(), m, 0); });
    wheels->addWidget(hours);
    wheels->addWidget(minutes);
    column->addLayout(wheels);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 10);
    row->addStretch();
    auto sheet = std::make_shared<QPointer<OverlaySheet>>();
    BrivoButton::State cancel{QStringLiteral("Annuler"), BrivoButtonVariant::Ghost};
    cancel.ink = BrivoTheme::instance().tokens().brand;
    row->addWidget(new BrivoButton(cancel, [sheet]() {
        if (*sheet)
            (*sheet)->close();
    }));
    row->addSpacing(4);
    row->addWidget(new BrivoButton({QStringLiteral("OK")}, [sheet]() {
        if (*sheet)
            (*sheet)->close(true);
    }));
    column->addLayout(row);
    QCoro::Task<QVariant> shown = bulle(context, content, 280, sheet);
    const QVariant v = co_await std::move(shown);
    if (!v.isValid() || !v.toBool())
        co_return std::nullopt;
    co_return *working;
}

// ---------------------------------------------------------------------------------------------

BrivoDateRelative::BrivoDateRelative(QVariant date, BrivoTextStyle style, QString prefix,
                                     QWidget *parent)
    : QWidget(parent), date_(std::move(date)), style_(std::move(style)), prefix_(std::move(prefix))
{
    brivoSuivreCouleur(this, style_.color, [this](const BrivoColor &c) {
        style_.color = c;
        update();
    });
    QPointer<BrivoDateRelative> self(this);
    timer_ = Clock::instance().schedule(
        kRefreshMs,
        [self]() {
            if (self)
                self->refresh();
        },
        kRefreshMs);
    refresh();
}

BrivoDateRelative::~BrivoDateRelative() { Clock::instance().cancel(timer_); }

void BrivoDateRelative::refresh()
{
    const QString relative = BrivoFormat::relative(date_);
    texte_ =
        relative.isEmpty() || prefix_.isEmpty() ? relative : prefix_ + QLatin1Char(' ') + relative;
    const QString exacte = BrivoFormat::exacte(date_);
    setToolTip(exacte);
    setAccessibleName(prefix_.isEmpty() ? exacte : prefix_ + QLatin1Char(' ') + exacte);
    setVisible(!relative.isEmpty());
    updateGeometry();
    update();
}

QSize BrivoDateRelative::sizeHint() const
{
    if (texte_.isEmpty())
        return {0, 0};
    return {int(std::ceil(QFontMetricsF(style_.font()).horizontalAdvance(texte_))) + 1,
            int(std::ceil(style_.lineHeight()))};
}

void BrivoDateRelative::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(style_.font());
    p.setPen(style_.color.qcolor());
    const QFontMetricsF fm(style_.font());
    p.drawText(QPointF(0, (height() - fm.height()) / 2 + fm.ascent()),
               fm.elidedText(texte_, Qt::ElideRight, width()));
}

}  // namespace brivo
