#pragma once

// The contract between the app shell and the features. Each feature folder exposes one
// registration function, `void inscrire(RegistreApp &registre)` in its namespace, that adds
// everything the feature brings; the app calls every registration once at start-up, in one
// list, then installs what they added. A feature includes only the contract's headers (and
// core, design and shared), never the app's.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/json/brivo_json.h"
#include "core/session/user_model.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/ecran_cible.h"
#include "features/contrat/ecran_natif.h"
#include "features/contrat/ecrans.h"
#include "features/contrat/route_location.h"

class QWidget;

namespace brivo {

// One quick-create entry of the tray's "Créer" submenu.
struct CreationRapide {
    QString libelle;
    std::function<QCoro::Task<void>(QWidget *)> action;
};

// What the features add to the app. Filled by the registration functions, then installed by
// the app; the registry itself changes nothing in the running app, so a test can fill one
// and read it.
class RegistreApp final {
public:
    // Builds a route screen from its route's context (path parameters, query, extra value).
    using FabriqueRoute = std::function<QWidget *(const RouteContext &context)>;
    // Builds a native admin screen from the admin table's target and the signed-in user.
    using FabriqueAdmin = std::function<QWidget *(const EcranCible &cible, const UserModel &user)>;
    // Carries out a menu-bar command with its argument.
    using ActionMenu = std::function<void(const QString &argument)>;
    // The user's quick-create entries of the tray.
    using Creations = std::function<std::vector<CreationRapide>(const UserModel &user)>;
    // The search items ({"titre", "sousTitre", "motsCles", "lien"}) of a REST resource's rows.
    using RegleRecherche = std::function<Json(const Json &lignes, const QString &hote)>;
    // The operator console's rows of the native admin table, in their order.
    using BlocAdmin = std::function<std::vector<EcranNatif>()>;

    // A server module key that opens a screen, with the screen's arguments (path parameters
    // of its context).
    struct EntreeModule {
        QString cle;
        NomEcran ecran;
        QList<QPair<QString, QString>> arguments;
    };
    // Something the feature starts with the app (an engine, a service) that has no screen.
    struct Service {
        QString nom;
        std::function<void()> demarrer;  // may be empty: the feature is linked, nothing runs
    };

    // Hooks are written to `crochets`: the process-wide slots by default, a test's own otherwise.
    explicit RegistreApp(CrochetsApp &crochets = CrochetsApp::instance());

    // Names the feature whose registration runs next; conflicts name it.
    void commencer(const QString &feature);

    // The screen the router shows for every route, module entry and page that names it.
    void ecranRoute(NomEcran ecran, FabriqueRoute fabrique);
    // The screen a web-admin path opens through the native admin table.
    void ecranAdmin(NomEcran ecran, FabriqueAdmin fabrique);
    // A module key of the server's dashboard opening a screen. The app's own table wins for
    // the keys it already has.
    void module(const QString &cle, NomEcran ecran, QList<QPair<QString, QString>> arguments = {});
    // The operator console's block of the native admin table (placed by the app at its fixed
    // position in the table). One feature only brings it.
    void blocAdminSaas(BlocAdmin bloc);
    // The app's hook slots this feature fills.
    [[nodiscard]] CrochetsApp &crochets() { return crochets_; }
    [[nodiscard]] const CrochetsApp &crochets() const { return crochets_; }
    // A command of the menu bar that this feature carries out ("reglages", "aide", ...); the
    // menu items of a command stay disabled until a feature carries it out.
    void commandeMenu(const QString &commande, ActionMenu action);
    // Quick-create entries of the tray (added after those of earlier features).
    void creationsRapides(Creations creations);
    // The search items of a REST resource that the built-in rules do not cover.
    void regleRecherche(const QString &ressource, RegleRecherche regle);
    // A service or engine started once the registrations are installed.
    void service(const QString &nom, std::function<void()> demarrer = {});

    // What was added, for the app and the tests.
    [[nodiscard]] const QHash<QString, FabriqueRoute> &ecransRoute() const { return ecransRoute_; }
    [[nodiscard]] const QHash<QString, FabriqueAdmin> &ecransAdmin() const { return ecransAdmin_; }
    [[nodiscard]] const std::vector<EntreeModule> &modules() const { return modules_; }
    [[nodiscard]] const BlocAdmin &blocAdminSaas() const { return blocAdminSaas_; }
    [[nodiscard]] const QHash<QString, ActionMenu> &commandesMenu() const { return commandesMenu_; }
    [[nodiscard]] const std::vector<Creations> &creations() const { return creations_; }
    [[nodiscard]] const QHash<QString, RegleRecherche> &reglesRecherche() const
    {
        return reglesRecherche_;
    }
    [[nodiscard]] const std::vector<Service> &services() const { return services_; }
    // Whether some feature registered the screen, as a route screen or an admin screen.
    [[nodiscard]] bool enregistre(NomEcran ecran) const;
    // The feature that registered the screen; empty when none did.
    [[nodiscard]] QString featureDe(NomEcran ecran) const;
    // What was added twice (a screen, a module key, a command, a search rule): each one a
    // sentence naming both features. Empty for a sound set of registrations.
    [[nodiscard]] const QStringList &conflits() const { return conflits_; }

private:
    bool garder(QHash<QString, QString> &proprietaires, const QString &genre, const QString &cle);

    CrochetsApp &crochets_;
    QString feature_;
    QHash<QString, FabriqueRoute> ecransRoute_;
    QHash<QString, FabriqueAdmin> ecransAdmin_;
    std::vector<EntreeModule> modules_;
    BlocAdmin blocAdminSaas_;
    QHash<QString, ActionMenu> commandesMenu_;
    std::vector<Creations> creations_;
    QHash<QString, RegleRecherche> reglesRecherche_;
    std::vector<Service> services_;
    QHash<QString, QString> proprietairesEcrans_;
    QHash<QString, QString> proprietairesAutres_;
    QStringList conflits_;
};

}  // namespace brivo
