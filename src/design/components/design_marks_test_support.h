#pragma once

// Test helpers of the tiles, AI marks and dashboard blocks: a page that paints the tokens'
// background, in the light or the dark appearance.

#include "design/theme/brivo_theme.h"

#include <QPainter>
#include <QWidget>

namespace brivo::test {

class MarksPage final : public QWidget {
public:
    explicit MarksPage(bool sombre = false)
    {
        if (sombre)
            BrivoTheme::setSubtreeTokens(this, BrivoTokens::fallback(Brightness::Dark));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
    }
};

}  // namespace brivo::test
