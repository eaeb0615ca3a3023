#pragma once

#include "core/services/clock.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace brivo {

// A repeating animation clock of a widget: value() runs from 0 to 1 once per period on the
// application clock (so tests move it with FakeClock), and each tick asks the owner to repaint.
// With followReducedMotion it stops under reduced motion (the value stays where it was) and
// starts again when motion is allowed. Released with its owner.
class BrivoHorloge final : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 16;

    BrivoHorloge(std::int64_t periodMs, std::function<void()> onTick, QObject *parent = nullptr,
                 bool followReducedMotion = true);
    ~BrivoHorloge() override;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return timer_.isActive(); }
    [[nodiscard]] double value() const;
    [[nodiscard]] std::int64_t periodMs() const { return periodMs_; }
    // Places the clock at a value (still shots, the splash mark).
    void setValue(double value);

private:
    void follow(bool reduced);
    std::int64_t periodMs_;
    std::function<void()> onTick_;
    Timer timer_;
    std::int64_t originMs_ = 0;  // elapsed time at which value() was 0
    double frozen_ = 0.0;
};

}  // namespace brivo
