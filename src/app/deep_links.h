#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/session/user_model.h"
#include "features/contrat/crochets_app.h"

namespace brivo {

// A module of the user's dashboard as the deep links read it.
using ModuleTableau = DashboardModule;

// A link's integer: optional sign and decimal digits, or "0x" and hexadecimal digits, white
// space around it ignored.
[[nodiscard]] std::optional<std::int64_t> entierLien(const std::optional<QString> &texte);

// Web-admin addresses and links of the app's scheme to app locations.
class DeepLinks final {
public:
    // What the mapping reads from the rest of the app (in the app's hook slots); each has a
    // default.
    using Environnement = SourcesLiens;
    static void setEnvironnement(Environnement environnement);
    static void reinitialiserEnvironnement();

    [[nodiscard]] static QString locationFor(const QString &texte,
                                             const std::optional<UserModel> &user);
    [[nodiscard]] static std::optional<QString> locationForUri(
        const QUrl &uri, const std::optional<UserModel> &user);
    [[nodiscard]] static std::optional<ModuleTableau> moduleForPath(
        const QString &chemin, const std::optional<UserModel> &user);
    [[nodiscard]] static bool estUnModule(const QString &chemin,
                                          const std::optional<UserModel> &user);
    [[nodiscard]] static bool estModuleNatif(const ModuleTableau &module);

    // The first UUID in the text, or none.
    [[nodiscard]] static std::optional<QString> premierUuid(const QString &texte);
};

// The modules of the user's dashboard sections, in order.
[[nodiscard]] std::vector<ModuleTableau> modulesDuTableau(const UserModel &user);

}  // namespace brivo
