#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>

#include <optional>

class QGraphicsOpacityEffect;
class QWidget;

namespace brivo {

// Animation settings of the design system: durations that give way to the reduced-motion
// setting, the standard curve and the entry transition.
class BrivoMotion final : public QObject {
    Q_OBJECT
public:
    // The process-wide instance, which carries the change signal. The reduced-motion flag
    // starts from the environment (BRIVO_REDUCED_MOTION=1); the platform layer feeds it later.
    static BrivoMotion &instance();

    [[nodiscard]] static bool reduced();
    static void setReduced(bool reduced);

    // The duration, or zero under reduced motion.
    [[nodiscard]] static int of(int durationMs);
    // The duration, or 120 ms under reduced motion: cross-fades stay short instead of vanishing.
    [[nodiscard]] static int fondu(int durationMs);

    // Cubic Bézier (0.25, 0.9) / (0.3, 1.0).
    [[nodiscard]] static QEasingCurve standardCurve();
    // The critically-tuned spring (may overshoot by up to 5 %), used forwards by transitions.
    [[nodiscard]] static QEasingCurve springCurve();
    // The ease-out curve of the entry fade.
    [[nodiscard]] static QEasingCurve fadeCurve();

    static constexpr int kReducedFadeMs = 120;

signals:
    void reducedChanged(bool reduced);

private:
    BrivoMotion();
    bool reduced_ = false;
};

// Where a transition starts from: an offset as a fraction of the widget's size, or a scale.
struct TransitionStart {
    QPointF depuis{0.0, 0.08};
    std::optional<qreal> zoom;
};

// One frame of a transition: where the widget stands and how opaque it is.
struct TransitionFrame {
    QRect geometry;
    qreal opacity = 1.0;
};

// The frame at progress t (0 = start offset and transparent, 1 = at rest). Forward runs use
// the spring for the movement, reverse runs the standard curve; the fade covers the first 60 %
// of the progress. Under reduced motion only the fade is applied.
[[nodiscard]] TransitionFrame transitionFrame(qreal t, bool forward, const TransitionStart &from,
                                              const QRect &rest, bool reduced);

// Sets a fade's opacity; at full opacity the effect is switched off. An enabled effect at full
// opacity paints its widget straight into the window's buffer, where the effect of any widget
// inside it then fails to paint ("A paint device can only be painted by one painter").
void brivoFondu(QGraphicsOpacityEffect *effect, qreal opacity);

// Drives a widget through the entry transition (enter) or back out of it (exit). The widget
// is faded through a temporary opacity effect, removed again once it stands at rest.
// Reduced motion is read when the run starts.
class BrivoTransition final : public QObject {
    Q_OBJECT
public:
    BrivoTransition(QWidget *target, int durationMs, TransitionStart from = {},
                    QObject *parent = nullptr);
    ~BrivoTransition() override;

    // The geometry the widget has at rest (progress 1).
    void setRestGeometry(const QRect &rest);
    void enter();
    void exit();
    // Jumps to the end of the current run at once (emits done() if it was running).
    void finish();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QWidget *target() const { return target_; }
    // Applies the frame of progress t (tests and manual scrubbing).
    void applyProgress(qreal t);

signals:
    // A frame was applied; opacity is the fade's value (for companions such as a veil).
    void frameApplied(qreal opacity);
    // The run reached its end (naturally or through finish()).
    void done();

private:
    void start(bool forward);
    void complete();

    QPointer<QWidget> target_;
    QPointer<QGraphicsOpacityEffect> effect_;
    QVariantAnimation animation_;
    TransitionStart from_;
    QRect rest_;
    int durationMs_;
    bool forward_ = true;
    bool reduced_ = false;
    bool running_ = false;
};

}  // namespace brivo
