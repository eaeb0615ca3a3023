#pragma once

#include <QPointF>
#include <QWidget>

#include <array>

class QPainter;

namespace brivo {

class BrivoHorloge;

// One frame of the AI orb: four pastel blobs that morph and wander, fused into one soft mass
// over a bluish glow, inside a turning dashed ring. Sized from the shortest side of the box.
struct BrivoOrbPainter {
    double t = 0.0;  // seconds, 0..3600
    bool strongGlow = false;
    bool dark = false;
    QPointF offset{0, 0};  // in units of the orb size; moves the blobs and the glow

    void paint(QPainter &p, const QRectF &box) const;

    // The corner percentages of blob i (0..3) and its wander (x, y, rotation, scale) at t.
    [[nodiscard]] static std::array<double, 8> morph(int blob, double t);
    [[nodiscard]] static std::array<double, 4> wander(int blob, double t);
};

// The living AI orb drawn in a 1.3 × size square with its own hour-long clock; active and
// emphasized scale it up (1.12, 1.5) over 500 ms, so the widget keeps room for 1.5 × that
// square. Frozen under reduced motion.
class BrivoOrb final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kPeriodeMs = 3600LL * 1000;
    static constexpr double kEchelleMax = 1.5;

    explicit BrivoOrb(double size, bool active = false, bool emphasized = false,
                      QWidget *parent = nullptr);

    void setActive(bool active);
    void setEmphasized(bool emphasized);
    [[nodiscard]] double targetScale() const;
    [[nodiscard]] double shownScale() const;
    [[nodiscard]] BrivoHorloge *horloge() const { return horloge_; }
    [[nodiscard]] BrivoOrbPainter painter() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void retarget();
    double size_;
    bool active_;
    bool emphasized_;
    BrivoHorloge *horloge_;
    double scaleFrom_ = 1.0;
    double scaleTo_ = 1.0;
    std::int64_t scaleStartMs_ = 0;
};

}  // namespace brivo
