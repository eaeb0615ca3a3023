#include "core/session/theme_controller.h"

#include "core/storage/storage_test_support.h"

namespace brivo {
namespace {

class ThemeControllerTest : public test::StorageFixture {
protected:
    ThemeController &theme() { return ThemeController::instance(); }
    PreferencesStore &prefs() { return PreferencesStore::instance(); }
};

TEST_F(ThemeControllerTest, LoadRestoresTheModeAfterTheOneTimeMove)
{
    struct Case {
        const char *name;
        std::optional<QString> mode, olderMode;
        bool moved;
        ThemeMode expected;
        bool modeKeptInPrefs;
    };
    const Case cases[] = {
        {"light before the move follows the system once", "light", std::nullopt, false,
         ThemeMode::System, false},
        {"light after the move stays", "light", std::nullopt, true, ThemeMode::Light, true},
        {"dark before the move stays", "dark", std::nullopt, false, ThemeMode::Dark, true},
        {"older key only", std::nullopt, "dark", true, ThemeMode::Dark, false},
        {"older light key before the move", std::nullopt, "light", false, ThemeMode::System, false},
        {"unknown text", "sepia", std::nullopt, true, ThemeMode::System, true},
        {"nothing stored", std::nullopt, std::nullopt, false, ThemeMode::System, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &key : {ThemeController::kModeKey, ThemeController::kOlderModeKey,
                                ThemeController::kMovedKey})
            prefs().remove(key);
        if (c.mode)
            prefs().setString(ThemeController::kModeKey, *c.mode);
        if (c.olderMode)
            prefs().setString(ThemeController::kOlderModeKey, *c.olderMode);
        if (c.moved)
            prefs().setBool(ThemeController::kMovedKey, true);
        theme().reset();
        int notified = 0;
        QObject context;
        QObject::connect(&theme(), &ThemeController::changed, &context,
                         [&notified]() { ++notified; });
        theme().load();
        EXPECT_EQ(theme().mode(), c.expected);
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(prefs().boolean(ThemeController::kMovedKey), true);
        EXPECT_EQ(prefs().contains(ThemeController::kModeKey), c.modeKeptInPrefs);
    }
}

TEST_F(ThemeControllerTest, SetModeAndBrandNotifyOnlyOnChange)
{
    int notified = 0;
    QObject context;
    QObject::connect(&theme(), &ThemeController::changed, &context, [&notified]() { ++notified; });
    theme().setMode(ThemeMode::System);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(prefs().contains(ThemeController::kModeKey)) << "same mode: nothing written";
    theme().setMode(ThemeMode::Dark);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(prefs().string(ThemeController::kModeKey), QStringLiteral("dark"));

    theme().setBrand(QStringLiteral("#ffd166"));
    theme().setBrand(QStringLiteral(" #FFD166 "));
    EXPECT_EQ(notified, 2) << "colours compare by value";
    EXPECT_EQ(theme().brand(), Argb{0xFFFFD166});
    theme().setBrand(std::nullopt);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(theme().brand(), std::nullopt);
}

TEST_F(ThemeControllerTest, ParseHexAcceptsOnlyThreeOrSixHexDigits)
{
    const std::pair<std::optional<QString>, std::optional<Argb>> cases[] = {
        {QStringLiteral(" #abc "), 0xFFAABBCC},
        {QStringLiteral("24B4B1"), 0xFF24B4B1},
        {QStringLiteral("#12345"), std::nullopt},
        {QStringLiteral("#12345g"), std::nullopt},
        {QStringLiteral("#-12345"), std::nullopt},
        {QStringLiteral("bleu"), std::nullopt},
        {QStringLiteral("#١٢٣"), std::nullopt},  // non-ASCII digits
        {std::nullopt, std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ThemeController::parseHex(text), expected)
            << text.value_or("<none>").toStdString();
}

}  // namespace
}  // namespace brivo
