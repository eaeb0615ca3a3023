#include "design/components/brivo_date_picker.h"

#include "design/components/brivo_button.h"

#include "core/services/clock.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/window_root.h"

#include "design/kit/window_root_test_support.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        BrivoMotion::setReduced(true);
        root = test::fenetreAccueil(QSize(720, 520));
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    void settle()
    {
        for (auto *s : root->overlay()->findChildren<OverlaySheet *>())
            s->finishTransition();
        test::pumpEvents();
    }
    template <typename T>
    std::shared_ptr<std::optional<std::optional<T>>> watch(QCoro::Task<std::optional<T>> task)
    {
        auto out = std::make_shared<std::optional<std::optional<T>>>();
        watchers.push_back([](QCoro::Task<std::optional<T>> t,
                              std::shared_ptr<std::optional<std::optional<T>>> o) -> QCoro::Task<> {
            o->emplace(co_await std::move(t));
        }(std::move(task), out));
        return out;
    }
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(15, 30), Qt::LocalTime)};
    std::unique_ptr<WindowRoot> root;
    std::vector<QCoro::Task<>> watchers;
};

}  // namespace

TEST_F(PickerTest, CalendarClampsAndReturnsTheDayPicked)
{
    // An initial date after the last one opens on the last date, selected.
    auto picked = watch(
        brivoChoisirDate(root.get(), QDate(2025, 1, 10), QDate(2025, 9, 1), QDate(2025, 4, 20)));
    settle();
    auto *calendar = root->overlay()->findChild<BrivoCalendrier *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->mois(), QDate(2025, 4, 1));
    EXPECT_EQ(calendar->selection(), QDate(2025, 4, 20));
    EXPECT_FALSE(calendar->canGoForward());
    test::saveScreenshot(root.get(), QStringLiteral("date-picker"));

    // A day after the last one does nothing; an enabled one closes at once.
    test::click(calendar, calendar->cellule(QDate(2025, 4, 25)).center());
    EXPECT_FALSE(picked->has_value());
    calendar->moisPrecedent();
    calendar->moisPrecedent();
    calendar->moisPrecedent();
    EXPECT_EQ(calendar->mois(), QDate(2025, 1, 1));
    EXPECT_FALSE(calendar->canGoBack());
    test::click(calendar, calendar->cellule(QDate(2025, 1, 9)).center());  // before the first
    EXPECT_FALSE(picked->has_value());
    test::click(calendar, calendar->cellule(QDate(2025, 1, 15)).center());
    settle();
    ASSERT_TRUE(test::waitUntil([&]() { return picked->has_value(); }));
    EXPECT_EQ(picked->value(), QDate(2025, 1, 15));
}

TEST_F(PickerTest, TimeWheelsAnswerOnlyWithOk)
{
    for (bool confirm : {false, true}) {
        auto picked = watch(brivoChoisirHeure(root.get(), QTime(9, 30)));
        settle();
        auto *hours = root->overlay()->findChild<BrivoRoue *>(QStringLiteral("heures"));
        auto *minutes = root->overlay()->findChild<BrivoRoue *>(QStringLiteral("minutes"));
        ASSERT_TRUE(hours && minutes);
        test::pressKey(hours, Qt::Key_Up);      // 08
        test::pressKey(minutes, Qt::Key_Down);  // 31
        if (confirm) {
            BrivoButton *ok = nullptr;
            for (auto *b : root->overlay()->findChildren<BrivoButton *>())
                if (b->state().label == u"OK")
                    ok = b;
            ASSERT_NE(ok, nullptr);
            test::click(ok);
        } else {
            auto sheets = root->overlay()->findChildren<OverlaySheet *>();
            test::click(sheets.front(), QPoint(4, 4));  // outside the bubble
        }
        settle();
        ASSERT_TRUE(test::waitUntil([&]() { return picked->has_value(); }));
        if (confirm)
            EXPECT_EQ(picked->value(), QTime(8, 31));
        else
            EXPECT_FALSE(picked->value().has_value());
    }
}

TEST_F(PickerTest, RelativeDateRefreshesEveryMinute)
{
    const BrivoTextStyle style = BrivoType(BrivoTheme::instance().tokens()).body();
    BrivoDateRelative date(clock.now().addSecs(-40), style, QStringLiteral("Modifié"));
    EXPECT_EQ(date.texte(), QStringLiteral("Modifié à l’instant"));
    EXPECT_EQ(date.accessibleName(), QStringLiteral("Modifié vendredi 14 mars 2025 à 15:29"));
    EXPECT_EQ(date.toolTip(), QStringLiteral("vendredi 14 mars 2025 à 15:29"));
    clock.advance(60000);
    EXPECT_EQ(date.texte(), QStringLiteral("Modifié il y a 1 min"));

    BrivoDateRelative empty(QStringLiteral("pas une date"), style);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(empty.isHidden());
}
