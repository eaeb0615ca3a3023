#include "core/session/theme_controller.h"

#include <QLoggingCategory>
#include <cctype>

#include "core/api/api_client.h"
#include "core/storage/preferences_store.h"

Q_LOGGING_CATEGORY(lcTheme, "brivo.theme")

namespace brivo {
namespace {

std::optional<QString> storedMode(const PreferencesStore &prefs)
{
    if (prefs.contains(ThemeController::kModeKey))
        return prefs.string(ThemeController::kModeKey);
    return prefs.string(ThemeController::kOlderModeKey);
}

ThemeMode modeOf(const std::optional<QString> &name)
{
    if (name == QStringLiteral("light"))
        return ThemeMode::Light;
    if (name == QStringLiteral("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

}  // namespace

ThemeController::ThemeController()
{
    auto follow = [this]() {
        const std::optional<SavedServer> &server = ApiClient::instance().activeServer();
        setBrand(server ? std::optional<QString>(server->primaryColor) : std::nullopt);
    };
    connect(&ApiClient::instance(), &ApiClient::activeServerChanged, this, follow);
    follow();
}

ThemeController &ThemeController::instance()
{
    static ThemeController *controller = new ThemeController();
    return *controller;
}

QString ThemeController::modeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    return QStringLiteral("system");
}

void ThemeController::load()
{
    try {
        auto &prefs = PreferencesStore::instance();
        // One-time move: a light choice made before this version follows the system once.
        if (prefs.boolean(kMovedKey) != true) {
            prefs.setBool(kMovedKey, true);
            if (storedMode(prefs) == QStringLiteral("light")) {
                prefs.remove(kModeKey);
                prefs.remove(kOlderModeKey);
            }
        }
        mode_ = modeOf(storedMode(prefs));
    } catch (const std::exception &e) {
        qCWarning(lcTheme) << "appearance not restored:" << e.what();
    }
    emit changed();
}

void ThemeController::setMode(ThemeMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    emit changed();
    try {
        PreferencesStore::instance().setString(kModeKey, modeName(mode));
    } catch (const std::exception &e) {
        qCWarning(lcTheme) << "appearance not saved:" << e.what();
    }
}

void ThemeController::setBrand(const std::optional<QString> &hex)
{
    auto colour = parseHex(hex);
    if (colour == brand_)
        return;
    brand_ = colour;
    emit changed();
}

std::optional<Argb> ThemeController::parseHex(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString hex = text->trimmed();
    const auto hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    if (hex.size() != 6)
        return std::nullopt;
    for (QChar c : hex)
        if (!std::isxdigit(c.unicode() < 128 ? static_cast<unsigned char>(c.unicode()) : 'x'))
            return std::nullopt;
    const uint rgb = hex.toUInt(nullptr, 16);
    return Argb{0xFF000000u | rgb};
}

void ThemeController::reset()
{
    mode_ = ThemeMode::System;
    brand_.reset();
}

}  // namespace brivo
