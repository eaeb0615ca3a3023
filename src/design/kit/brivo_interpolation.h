#pragma once

#include "core/services/clock.h"

#include <QEasingCurve>
#include <QObject>

#include <cstdint>
#include <functional>

namespace brivo {

// A one-shot animated progress from 0 to 1 on the application clock (tests move it with
// FakeClock); each tick calls onTick. A duration of 0 ends at once.
class BrivoInterpolation final : public QObject {
    Q_OBJECT
public:
    explicit BrivoInterpolation(std::function<void()> onTick, QObject *parent = nullptr);

    void start(int durationMs, QEasingCurve curve);
    void stop();
    [[nodiscard]] bool isRunning() const { return timer_.isActive(); }
    // The eased progress: 1 when not running.
    [[nodiscard]] double value() const;

    static constexpr int kTickMs = 16;

private:
    std::function<void()> onTick_;
    QEasingCurve curve_;
    std::int64_t originMs_ = 0;
    int durationMs_ = 0;
    Timer timer_;
};

}  // namespace brivo
