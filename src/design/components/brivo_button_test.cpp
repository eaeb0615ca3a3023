#include "design/components/brivo_button.h"

#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_type.h"
#include "testing/brivo_test.h"

#include <QFontMetricsF>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

QFont labelFont()
{
    return BrivoType(BrivoTheme::instance().tokens()).body(std::nullopt, 0.875, 600, 1.2).font();
}

}  // namespace

TEST(BrivoButtonLabel, WrapsToTheAllowedLinesAndElidesTheLast)
{
    const QFont font = labelFont();
    const QString longLabel =
        QStringLiteral("Envoyer la facture au client par courriel maintenant");
    const double oneLine = QFontMetricsF(font).horizontalAdvance(longLabel);
    struct Case {
        const char *name;
        double width;
        int maxLines;
        qsizetype lines;
        bool elided;
    };
    const Case cases[] = {
        {"fits", oneLine + 4, 2, 1, false},
        {"two lines", oneLine * 0.6, 2, 2, false},
        {"cut at two", oneLine * 0.25, 2, 2, true},
        {"large text keeps six", oneLine * 0.25, 6, 0, false},  // 0: more than two
        {"one line only", oneLine * 0.5, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = BrivoButton::wrapLabel(longLabel, font, c.width, c.maxLines);
        if (c.lines > 0)
            ASSERT_EQ(lines.size(), c.lines) << lines.join(u'|').toStdString();
        else
            ASSERT_GT(lines.size(), 2);
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided);
        for (const QString &line : lines)
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), c.width + 0.5);
        if (!c.elided) {  // nothing lost
            EXPECT_EQ(lines.join(u' '), longLabel);
        }
    }
}

TEST(BrivoButtonLabel, NarrowButtonGrowsToTwoLines)
{
    QWidget page;
    page.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    auto *wrapped = new BrivoButton({QStringLiteral("Envoyer la facture au client par courriel"),
                                     BrivoButtonVariant::Primary,
                                     BrivoButtonSize::Md,
                                     {},
                                     {},
                                     false,
                                     true},
                                    [] {});
    auto *plain =
        new BrivoButton({QStringLiteral("Annuler"), BrivoButtonVariant::Secondary}, [] {});
    column->addWidget(wrapped);
    column->addWidget(plain, 0, Qt::AlignHCenter);
    page.resize(200, 140);
    page.show();
    test::pumpEvents();

    EXPECT_EQ(plain->height(), 28);
    EXPECT_GT(wrapped->height(), 28);
    EXPECT_EQ(wrapped->height(), wrapped->heightForWidth(wrapped->width()));
    EXPECT_EQ(BrivoButton::wrapLabel(wrapped->state().label, labelFont(), wrapped->width() - 24, 2)
                  .size(),
              2);
    test::saveScreenshot(&page, QStringLiteral("button_two_lines"));
}

// Fill, border, shadow and opacity move together from the old look to the new one.
TEST(BrivoButtonLook, StateChangesAnimateUnlessMotionIsReduced)
{
    const bool wasReduced = BrivoMotion::reduced();
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "animated");
        BrivoMotion::setReduced(reduced);
        BrivoButton button({QStringLiteral("Valider")}, [] {});
        button.resize(120, 28);
        const BrivoButton::Look enabled = button.shownLook();
        EXPECT_EQ(enabled.opacity, 1.0);
        EXPECT_EQ(enabled.shadow, 1.0);

        button.setOnPressed(nullptr);
        const BrivoButton::Look disabled{enabled.fill, enabled.border, 0.0, 0.5};
        if (reduced) {
            EXPECT_EQ(button.shownLook(), disabled);
        } else {
            EXPECT_EQ(button.shownLook(), enabled);  // starts from where it stood
            EXPECT_TRUE(
                test::waitUntil([&button, &disabled]() { return button.shownLook() == disabled; }));
        }

        // A variant change blends the fill.
        BrivoButton::State danger = button.state();
        danger.variant = BrivoButtonVariant::Danger;
        button.setOnPressed([] {});
        button.setState(danger);
        const BrivoTokens t = BrivoTokens::of(&button);
        EXPECT_TRUE(
            test::waitUntil([&button, &t]() { return button.shownLook().fill == t.danger; }));
        EXPECT_EQ(button.shownLook().opacity, 1.0);
    }
    BrivoMotion::setReduced(wasReduced);
}
