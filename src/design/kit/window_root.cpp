#include "design/kit/window_root.h"

#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/theme/brivo_theme.h"

#include <QPainter>

namespace brivo {

WindowRoot::WindowRoot(QWidget *parent)
    : QWidget(parent), navigator_(new Navigator(this)), overlay_(new OverlayHost(this))
{
    navigator_->setGeometry(rect());
    overlay_->setGeometry(rect());
    overlay_->raise();
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

WindowRoot::~WindowRoot() = default;

void WindowRoot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrivoTokens::of(this).bg);
}

void WindowRoot::resizeEvent(QResizeEvent *event)
{
    navigator_->setGeometry(rect());
    overlay_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace brivo
