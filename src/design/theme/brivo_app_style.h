#pragma once

#include <QProxyStyle>

namespace brivo {

// The application style: the platform's, with check boxes and radio buttons drawn from the
// tokens (their check mark included) and tooltips that wake after 650 ms.
class BrivoAppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    BrivoAppStyle();
    static constexpr int kTooltipDelayMs = 650;
    // Installs the style on the application once.
    static void installer();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

}  // namespace brivo
