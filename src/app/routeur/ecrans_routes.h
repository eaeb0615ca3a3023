#pragma once

#include "features/contrat/route_location.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

// The screen factories of the routes, by screen name ("HomeTab", "KanbanCardDetailScreen",
// ...), filled from the features' registrations (RegistreApp::ecranRoute). A name nobody
// registered yet shows a plain page saying the screen is not available in this version.
class EcransRoutes final {
public:
    using Fabrique = std::function<QWidget *(const RouteContext &context)>;

    EcransRoutes() = delete;

    // Registers (or replaces) the factory of a screen.
    static void enregistrer(const QString &ecran, Fabrique fabrique);
    static void retirer(const QString &ecran);
    [[nodiscard]] static bool estEnregistre(const QString &ecran);
    // The screen for the context; the "not available" page when the name has no factory or
    // the factory builds nothing.
    [[nodiscard]] static QWidget *construire(const QString &ecran, const RouteContext &context);

    // The page shown for a screen that is not in this version yet.
    static inline const QString kTitreAbsent = QStringLiteral("Bientôt dans l’app");
    static inline const QString kTexteAbsent =
        QStringLiteral("Cet écran n’est pas encore disponible dans l’app.");
    [[nodiscard]] static QWidget *pageAbsente(const QString &ecran);
};

}  // namespace brivo
