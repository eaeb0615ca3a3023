#include "design/theme/brivo_app_style.h"

#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

using namespace brivo;

TEST(AppStyle, CheckBoxShowsItsMarkAndTooltipsWakeAfter650Ms)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        const BrivoTokens t = BrivoTheme::instance().tokens();
        EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 650);

        QCheckBox box(QStringLiteral("Se souvenir de moi"));
        box.setChecked(true);
        box.resize(box.sizeHint());
        box.show();
        test::pumpEvents();
        QStyleOptionButton opt;
        opt.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, &box);
        const QImage img = box.grab().toImage();
        const double dpr = img.devicePixelRatio();
        int brand = 0, ink = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                const QColor c = img.pixelColor(int(x * dpr), int(y * dpr));
                auto near = [&c](const QColor &k) {
                    return std::abs(c.red() - k.red()) < 40 && std::abs(c.green() - k.green()) < 40
                           && std::abs(c.blue() - k.blue()) < 40;
                };
                brand += near(t.brand.qcolor());
                ink += near(t.onBrand.qcolor());
            }
        EXPECT_GT(brand, 40);  // the filled box
        EXPECT_GT(ink, 4);     // and the mark over it
    }
    BrivoTheme::instance().setTokens(saved);
}
