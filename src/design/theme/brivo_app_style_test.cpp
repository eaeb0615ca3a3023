#include "design/theme/brivo_app_style.h"

#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

#include <map>

#include <gtest/gtest.h>

using namespace brivo;

TEST(AppStyle, CheckBoxShowsItsMarkAndTooltipsWakeAfter650Ms)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        const BrivoTokens t = BrivoTheme::instance().tokens();
        EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 650);
        EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);

        QCheckBox box(QStringLiteral("Se souvenir de moi"));
        box.setChecked(true);
        box.resize(box.sizeHint());
        box.show();
        test::pumpEvents();
        QStyleOptionButton opt;
        opt.initFrom(&box);
        const QRect indicator =
            box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, &box);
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

TEST(AppStyle, ScrollBarsAreThinRoundedAndWidenUnderThePointer)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    std::map<Brightness, int> contrast;  // thumb against the background, without high contrast
    QImage planche(4 * 64, 400,
                   QImage::Format_ARGB32);  // each palette: a bar at rest, then hovered
    int colonne = 0;
    for (const bool fort : {false, true})
        for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
            BrivoTheme::instance().setTokens(BrivoTokens::fallback(b, fort));
            const BrivoTokens t = BrivoTheme::instance().tokens();
            // Through the application's style, style sheet included.
            QStyle *style = QApplication::style();
            const int extent = style->pixelMetric(QStyle::PM_ScrollBarExtent);
            EXPECT_GE(extent, 10) << "wide enough to grab";

            QScrollBar bar(Qt::Vertical);
            bar.resize(extent, 400);
            QStyleOptionSlider opt;
            opt.initFrom(&bar);
            opt.orientation = Qt::Vertical;
            opt.minimum = 0;
            opt.maximum = 900;
            opt.pageStep = 100;
            opt.singleStep = 10;
            opt.sliderPosition = opt.sliderValue = 300;
            opt.subControls = QStyle::SC_All;
            using SC = QStyle::SubControl;
            auto rect = [&](SC sc) {
                return style->subControlRect(QStyle::CC_ScrollBar, &opt, sc, &bar);
            };
            EXPECT_TRUE(rect(QStyle::SC_ScrollBarAddLine).isEmpty()) << "no arrow buttons";
            EXPECT_TRUE(rect(QStyle::SC_ScrollBarSubLine).isEmpty());
            EXPECT_EQ(rect(QStyle::SC_ScrollBarSlider), QRect(0, 120, extent, 40));
            EXPECT_EQ(style->hitTestComplexControl(QStyle::CC_ScrollBar, &opt,
                                                   QPoint(extent / 2, 3), &bar),
                      QStyle::SC_ScrollBarSubPage);

            // The drawn thumb: its width across the bar, and its contrast with the page.
            auto paint = [&](bool hover) {
                QStyleOptionSlider o = opt;
                if (hover)
                    o.state |= QStyle::State_MouseOver;
                QImage img(bar.size(), QImage::Format_ARGB32);
                img.fill(t.bg.qcolor());
                QPainter p(&img);
                style->drawComplexControl(QStyle::CC_ScrollBar, &o, &p, &bar);
                return img;
            };
            auto width = [&t](const QImage &img, int y) {
                int n = 0;
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixelColor(x, y) != t.bg.qcolor();
                return n;
            };
            const QImage rest = paint(false), hover = paint(true);
            {
                QPainter p(&planche);
                p.fillRect(QRect(colonne * 64, 0, 64, 400), t.bg.qcolor());
                p.drawImage(colonne * 64 + 14, 0, rest);
                p.drawImage(colonne * 64 + 38, 0, hover);
                ++colonne;
            }
            EXPECT_EQ(width(rest, 140), 6);
            EXPECT_GE(width(hover, 140), 9) << "the thumb widens under the pointer";
            EXPECT_LE(width(hover, 140), 10);
            EXPECT_EQ(width(rest, 300), fort ? 6 : 0) << "a track only in high contrast";
            const int c = std::abs(qGray(rest.pixel(extent / 2, 140)) - qGray(t.bg.qcolor().rgb()));
            EXPECT_GT(c, 40);
            if (!fort)
                contrast[b] = c;
            else
                EXPECT_GT(c, contrast[b] + 30) << "high contrast draws a stronger thumb";
        }
    QLabel vue;
    vue.setPixmap(QPixmap::fromImage(planche));
    vue.resize(planche.size());
    test::saveScreenshot(&vue, QStringLiteral("barres_defilement"));
    BrivoTheme::instance().setTokens(saved);
}
