#include "design/kit/brivo_interpolation.h"

#include <algorithm>

namespace brivo {

BrivoInterpolation::BrivoInterpolation(std::function<void()> onTick, QObject *parent)
    : QObject(parent), onTick_(std::move(onTick))
{
}

void BrivoInterpolation::start(int durationMs, QEasingCurve curve)
{
    timer_.stop();
    curve_ = std::move(curve);
    durationMs_ = durationMs;
    originMs_ = Clock::instance().elapsedMs();
    if (durationMs_ > 0) {
        timer_.startPeriodic(kTickMs, [this]() {
            if (Clock::instance().elapsedMs() - originMs_ >= durationMs_)
                timer_.stop();
            if (onTick_)
                onTick_();
        });
    }
    if (onTick_)
        onTick_();
}

void BrivoInterpolation::stop() { timer_.stop(); }

double BrivoInterpolation::value() const
{
    if (!timer_.isActive())
        return 1.0;
    const double t = double(Clock::instance().elapsedMs() - originMs_) / double(durationMs_);
    return curve_.valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace brivo
