#pragma once

#include "design/theme/brivo_type.h"

#include <QLabel>

namespace brivo {

// A label for outside text: always plain text (never HTML), in a finished text style. A style
// colour that is one of the theme's colours follows the theme when it changes.
class BrivoTextLabel final : public QLabel {
    Q_OBJECT
public:
    explicit BrivoTextLabel(const QString &text, const BrivoTextStyle &style, int maxLines = 1,
                            QWidget *parent = nullptr);
    void setStyle(const BrivoTextStyle &style);
    [[nodiscard]] const BrivoTextStyle &textStyle() const { return style_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return maxLines_ > 1; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines shown at width, the last one ending in an ellipsis when the text is longer.
    [[nodiscard]] QStringList lines(int width) const;
    void followTheme();

    BrivoTextStyle style_;
    int colorRole_ = -1;  // the style colour's role in the tokens, -1 for a colour of its own
    int maxLines_;
};

}  // namespace brivo
