#pragma once

#include "core/session/user_model.h"
#include "features/contrat/nom_ecran.h"

#include <QHash>

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

namespace brivo {

// Turns a server module key into what the user sees: a tab, a native screen, a refusal or a
// word that the app does not have it yet. Stateless; the home feature takes it over later.
class ModuleNavigator final {
public:
    ModuleNavigator() = delete;

    static inline const QString kPasEncore =
        QStringLiteral(" n’est pas encore dans l’app. Mets-la à jour.");

    // The user's module of that key (sections in order), else the built-in fallback module of
    // the key when the user is a superuser or holds one of its permissions, else none.
    [[nodiscard]] static std::optional<DashboardModule> moduleOf(const UserModel &user,
                                                                 const QString &cle);
    // The refusal text when the module needs a permission the user lacks.
    [[nodiscard]] static std::optional<QString> denial(const DashboardModule &module,
                                                       const UserModel &user);
    [[nodiscard]] static bool hasNativeScreen(const DashboardModule &module);
    // The screens of the built-in kinds a module's mobile route may name.
    [[nodiscard]] static const QHash<QString, NomEcran> &ecransParGenre();
    // A fresh native screen of the module (the registry first, then its kind), nullptr when none.
    [[nodiscard]] static QWidget *screenFor(const DashboardModule &module, const UserModel &user);
    // Refusal toast, messaging tab, the module route, or the "not yet" toast.
    static void open(QWidget *context, const DashboardModule &module, const UserModel &user);
    // A search hit: a native detail location is pushed, a native module opened, any other
    // address opened as a web-admin link; "#" or nothing does nothing.
    static QCoro::Task<void> openSearchResult(QWidget *context, QString label,
                                              std::optional<QString> cle, QString url,
                                              UserModel user);
};

}  // namespace brivo
