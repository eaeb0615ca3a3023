#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/session/user_model.h"

namespace brivo {

// A module of the user's dashboard as the deep links read it.
using ModuleTableau = DashboardModule;

// A link's integer: optional sign and decimal digits, or "0x" and hexadecimal digits, white
// space around it ignored.
[[nodiscard]] std::optional<std::int64_t> entierLien(const std::optional<QString> &texte);

// Web-admin addresses and links of the app's scheme to app locations.
class DeepLinks final {
public:
    // What the mapping reads from the rest of the app; each has a default.
    struct Environnement {
        // The user's dashboard modules, sections and modules in order.
        std::function<std::vector<ModuleTableau>(const UserModel &)> modules;
        // Whether a module key has a native screen in the module registry.
        std::function<bool(const QString &id)> cleNative;
        // The user's module of that key (built-in modules included), or none.
        std::function<std::optional<ModuleTableau>(const UserModel &, const QString &cle)> moduleDe;
        // The principal client's base address ("" when there is none).
        std::function<QString()> adresseServeur;
    };
    static void setEnvironnement(Environnement environnement);
    static void reinitialiserEnvironnement();

    [[nodiscard]] static QString locationFor(const QString &texte, const std::optional<UserModel> &user);
    [[nodiscard]] static std::optional<QString> locationForUri(const QUrl &uri,
                                                               const std::optional<UserModel> &user);
    [[nodiscard]] static std::optional<ModuleTableau> moduleForPath(const QString &chemin,
                                                                    const std::optional<UserModel> &user);
    [[nodiscard]] static bool estUnModule(const QString &chemin, const std::optional<UserModel> &user);
    [[nodiscard]] static bool estModuleNatif(const ModuleTableau &module);

    // The first UUID in the text, or none.
    [[nodiscard]] static std::optional<QString> premierUuid(const QString &texte);
};

// The modules of the user's dashboard sections, in order.
[[nodiscard]] std::vector<ModuleTableau> modulesDuTableau(const UserModel &user);

}  // namespace brivo
