#pragma once

#include "design/theme/brivo_theme.h"

#include <QImage>
#include <QLinearGradient>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace brivo {

// Frosted glass: a translucent fill over a blurred, saturated copy of what lies behind, a light
// rim and a top reflection; an opaque bordered surface under reduced transparency or high
// contrast. The static functions are the glass colours shared by the design system.
class BrivoGlass final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoGlass(QWidget *parent = nullptr);

    [[nodiscard]] static BrivoColor voile(const BrivoTokens &t);
    [[nodiscard]] static BrivoColor filet(const BrivoTokens &t);
    // Recessed areas: the text colour at 4.5 % (light) or 7 % (dark).
    [[nodiscard]] static BrivoColor creux(const BrivoTokens &t);
    [[nodiscard]] static BrivoColor lisere(const BrivoTokens &t);
    [[nodiscard]] static QLinearGradient reflet(const BrivoTokens &t, const QRectF &rect);
    [[nodiscard]] static BrivoColor fond(const BrivoTokens &t, bool dense = false);
    [[nodiscard]] static std::vector<BrivoShadow> ombrePortee(const BrivoTokens &t);
    [[nodiscard]] static bool plein(const BrivoTokens &t);

    // Gaussian blur (sigma 22) then saturation 1.8, as the backdrop filter. Cached by the
    // image's cache key.
    [[nodiscard]] static QImage filtre(const QImage &backdrop);
    // Paints shadows as soft rounded rectangles around rect.
    static void paintShadows(QPainter &p, const QRectF &rect, double radius,
                             const std::vector<BrivoShadow> &shadows);
    // Paints the whole surface in rect; backdrop (may be null) is what lies behind, already
    // filtered, in rect's coordinates.
    static void paint(QPainter &p, const QRectF &rect, double radius, const BrivoTokens &t,
                      bool dense, bool ombre, const QImage *backdrop = nullptr);

    void setRadius(double radius);
    void setDense(bool dense);
    void setOmbre(bool ombre);
    // The widget whose pixels show through (blurred); none: only the translucent fill.
    void setBackdropSource(QWidget *source);
    // Room left around the surface for its shadow.
    [[nodiscard]] QMargins shadowMargins() const;
    [[nodiscard]] double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double radius_ = 22;
    bool dense_ = false;
    bool ombre_ = false;
    QPointer<QWidget> source_;
};

// The full-width bar whose glass fades in with opacity (content scrolling under it).
class BrivoGlassBar final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoGlassBar(QWidget *parent = nullptr);
    void setOpacity(double opacity);
    [[nodiscard]] double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double opacity_ = 0.0;
};

}  // namespace brivo
