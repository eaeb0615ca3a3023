#include "design/kit/overlay_sheet.h"

#include "design/components/brivo_glass.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/pending_result.h"
#include "design/theme/brivo_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace brivo {

namespace {

QCoro::Task<QVariant> awaitSheet(std::shared_ptr<PendingResult> result)
{
    co_return co_await PendingResult::wait(std::move(result));
}

}  // namespace

OverlaySheet::OverlaySheet(QWidget *panel, Options options)
    : options_(options), panel_(panel), result_(PendingResult::create())
{
    setFocusPolicy(Qt::StrongFocus);
    panel->setParent(this);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

OverlaySheet::~OverlaySheet()
{
    if (transition_)
        transition_->disconnect(this);
    result_->complete(closing_ ? value_ : QVariant());
}

OverlaySheet *OverlaySheet::open(OverlayHost *host, QWidget *panel, Options options)
{
    if (!host || !panel)
        return nullptr;
    auto *sheet = new OverlaySheet(panel, options);
    sheet->handle_ = host->insert(sheet, OverlayLayer::Sheets);
    panel->setGeometry(sheet->panelRect());
    panel->show();
    sheet->setFocus(Qt::PopupFocusReason);
    sheet->transition_ = std::make_unique<BrivoTransition>(
        panel, BrivoMotion::fondu(options.transitionMs), options.from);
    sheet->transition_->setRestGeometry(sheet->panelRect());
    connect(sheet->transition_.get(), &BrivoTransition::frameApplied, sheet, [sheet](qreal o) {
        sheet->veilOpacity_ = o;
        sheet->update();
    });
    connect(sheet->transition_.get(), &BrivoTransition::done, sheet, [sheet]() {
        if (sheet->entered_ || sheet->closing_)
            return;
        sheet->entered_ = true;
        emit sheet->entered();
    });
    sheet->transition_->enter();
    return sheet;
}

QCoro::Task<QVariant> OverlaySheet::result() const { return awaitSheet(result_); }

QRect OverlaySheet::panelRect() const
{
    if (!panel_)
        return {};
    const int width = std::max(0, std::min(options_.maxWidth, this->width() - 2 * kSideInset));
    const int tallest = std::max(0, height() - kHeightReserve);
    int h = tallest;
    if (!options_.fullHeight) {
        const int wanted = panel_->hasHeightForWidth() ? panel_->heightForWidth(width)
                                                       : panel_->sizeHint().height();
        h = std::min(std::max(wanted, panel_->minimumHeight()), tallest);
    }
    const int top = options_.centred ? std::max(kSideInset, (height() - h) / 2) : kTopInset;
    return QRect((this->width() - width) / 2, top, width, h);
}

void OverlaySheet::close(QVariant value)
{
    if (closing_)
        return;
    closing_ = true;
    value_ = std::move(value);
    if (!transition_) {
        onClosed();
        return;
    }
    transition_->finish();
    connect(transition_.get(), &BrivoTransition::done, this, &OverlaySheet::onClosed);
    transition_->exit();
}

void OverlaySheet::dismiss()
{
    if (!options_.dismissible || closing_)
        return;
    if (options_.onDismissRequest) {
        const std::function<void()> ask = options_.onDismissRequest;
        ask();
        return;
    }
    close();
}

void OverlaySheet::finishTransition()
{
    if (transition_)
        transition_->finish();
}

void OverlaySheet::onClosed()
{
    // Completed before removal: the caller continues once the sheet has gone from view.
    result_->complete(value_);
    hide();
    if (handle_.isInserted())
        handle_.remove();
    else
        deleteLater();
}

void OverlaySheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor veil = BrivoGlass::voile(BrivoTokens::of(this));
    veil.setAlphaF(veil.alphaF() * float(std::clamp<qreal>(veilOpacity_, 0.0, 1.0)));
    p.fillRect(rect(), veil);
}

void OverlaySheet::mousePressEvent(QMouseEvent *event)
{
    pressOnVeil_ = !panelRect().contains(event->position().toPoint());
    event->accept();
}

void OverlaySheet::mouseReleaseEvent(QMouseEvent *event)
{
    const bool onVeil = !panelRect().contains(event->position().toPoint());
    if (pressOnVeil_ && onVeil && options_.veilDismisses)
        dismiss();
    pressOnVeil_ = false;
    event->accept();
}

void OverlaySheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlaySheet::resizeEvent(QResizeEvent *event)
{
    if (panel_) {
        if (transition_ && transition_->isRunning())
            transition_->setRestGeometry(panelRect());
        else if (!closing_)
            panel_->setGeometry(panelRect());
    }
    QWidget::resizeEvent(event);
}

}  // namespace brivo
