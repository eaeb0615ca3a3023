#include "features/home/visite_guidee.h"

#include <gtest/gtest.h>

namespace brivo::home {
namespace {

TEST(PlacementBulleTest, BelowAboveAndKeptFromTheSides)
{
    struct Row {
        const char *name;
        QRectF rect;
        QPointF attendu;
    };
    const QSizeF fenetre(800, 600), bulle(300, 120);
    const Row rows[] = {
        {"below, centred", QRectF(300, 100, 200, 40), QPointF(250, 154)},
        {"above when it does not fit below", QRectF(300, 480, 200, 40), QPointF(250, 346)},
        {"kept 16 from the left", QRectF(0, 100, 40, 40), QPointF(16, 154)},
        {"kept 16 from the right", QRectF(760, 100, 40, 40), QPointF(484, 154)},
        {"never above the top inset + 12", QRectF(300, 60, 200, 500), QPointF(250, 12)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(placementBulle(r.rect, fenetre, {}, bulle, 14), r.attendu) << r.name;
    // A window narrower than the bubble keeps it at 16.
    EXPECT_EQ(placementBulle(QRectF(10, 10, 10, 10), QSizeF(200, 600), {}, bulle, 14).x(), 16);
}

}  // namespace
}  // namespace brivo::home
