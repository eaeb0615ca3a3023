#include "design/kit/brivo_horloge.h"

#include "design/kit/brivo_motion.h"

#include <cmath>

namespace brivo {

BrivoHorloge::BrivoHorloge(std::int64_t periodMs, std::function<void()> onTick, QObject *parent,
                           bool followReducedMotion)
    : QObject(parent), periodMs_(std::max<std::int64_t>(1, periodMs)), onTick_(std::move(onTick))
{
    if (followReducedMotion) {
        connect(&BrivoMotion::instance(), &BrivoMotion::reducedChanged, this,
                [this](bool reduced) { follow(reduced); });
    }
}

BrivoHorloge::~BrivoHorloge() = default;

void BrivoHorloge::follow(bool reduced)
{
    if (reduced)
        stop();
    else
        start();
}

void BrivoHorloge::start()
{
    if (timer_.isActive())
        return;
    originMs_ =
        Clock::instance().elapsedMs() - std::int64_t(std::llround(frozen_ * double(periodMs_)));
    timer_.startPeriodic(kTickMs, [this]() {
        if (onTick_)
            onTick_();
    });
}

void BrivoHorloge::stop()
{
    if (!timer_.isActive())
        return;
    frozen_ = value();
    timer_.stop();
}

double BrivoHorloge::value() const
{
    if (!timer_.isActive())
        return frozen_;
    const std::int64_t run = Clock::instance().elapsedMs() - originMs_;
    const std::int64_t inPeriod = ((run % periodMs_) + periodMs_) % periodMs_;
    return double(inPeriod) / double(periodMs_);
}

void BrivoHorloge::setValue(double value)
{
    frozen_ = std::clamp(value, 0.0, 1.0);
    if (timer_.isActive())
        originMs_ =
            Clock::instance().elapsedMs() - std::int64_t(std::llround(frozen_ * double(periodMs_)));
    if (onTick_)
        onTick_();
}

}  // namespace brivo
