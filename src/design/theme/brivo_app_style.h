#pragma once

#include <QProxyStyle>

namespace brivo {

// The application style: the platform's, with check boxes and radio buttons drawn from the
// tokens (their check mark included), thin rounded scroll bars without arrow buttons, and
// tooltips that wake after 650 ms.
class BrivoAppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    BrivoAppStyle();
    static constexpr int kTooltipDelayMs = 650;
    // Scroll bars: the grab area across the bar, and the drawn thumb at rest and under the
    // pointer (it widens to be easy to hit).
    static constexpr int kScrollBarExtent = 12;
    static constexpr double kThumbRest = 6;
    static constexpr double kThumbHover = 9;
    static constexpr int kThumbMinLength = 32;
    // Installs the style on the application once.
    static void installer();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

}  // namespace brivo
