#include "design/kit/brivo_flou.h"

#include "testing/brivo_test.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

namespace brivo {
namespace {

// A child that fills a blurred square at (10, 10, 30, 30) of itself.
class Ombre final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPainterPath carre;
        carre.addRect(10, 10, 30, 30);
        remplirFlou(p, carre, Qt::black, 1.5);
    }
};

TEST(FlouTest, TheBlurLandsOnItsPathInAChildWidgetAwayFromTheWindowOrigin)
{
    QWidget fenetre;
    fenetre.resize(200, 260);
    fenetre.setAutoFillBackground(true);
    fenetre.setPalette(QPalette(Qt::white));
    auto *enfant = new Ombre(&fenetre);
    enfant->setGeometry(20, 80, 100, 100);
    fenetre.show();
    test::pumpEvents();
    const QImage image = fenetre.grab().toImage();
    const auto sombre = [&](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    EXPECT_TRUE(sombre(20 + 25, 80 + 25)) << "on the square, in the child";
    EXPECT_FALSE(sombre(20 + 20 + 25, 80 + 80 + 25)) << "never moved by the child's place again";
}

}  // namespace
}  // namespace brivo
