#pragma once

#include "features/contrat/crochets_app.h"
#include "features/contrat/route_location.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace brivo {

class Navigator;
class RouterView;

// Where a route's page is shown.
enum class RouteLayer {
    Root,    // on the root navigator, over the tab shell when pushed
    Branch,  // inside one of the four tabs
};

// One route of the table. A route with an empty `ecran` never shows a page: its redirect
// always answers.
struct RouteDef {
    QString pattern;  // full pattern, "/kanban/carte/:id" at root, "kanban/carte/:id" in a branch
    QString ecran;    // screen name in EcransRoutes
    // The route's own redirect: a new location, or none to show the page.
    std::function<std::optional<QString>(const RouteContext &)> redirect;
};

// The outcome of resolving a location: the pages to stack, bottom first. A branch location
// gives the tab root first, then its detail page.
struct RouteMatch {
    QString location;  // after redirects
    int branch = -1;   // tab index, -1 for a root location
    std::vector<std::pair<const RouteDef *, RouteContext>> pages;
};

// Resolution failed: too many redirects in a row.
struct RouteFailure {
    QString message;
};

// The app's one router: the route table, the global redirect, the tab shell with one
// navigator per tab (all kept alive), the root navigator over it, and the pending targets.
// Static entry points build the router on first use.
class AppRouter final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;
    static inline const QStringList kOnglets = {
        QStringLiteral("/accueil"), QStringLiteral("/messagerie"), QStringLiteral("/recherche"),
        QStringLiteral("/applications")};

    // The router (built on first use, kept for the process).
    static AppRouter &instance();

    // The widget that shows the routes. Created on first call; the caller places it (its
    // parent then owns it). The navigator is "ready" once this view exists.
    [[nodiscard]] QWidget *view();
    [[nodiscard]] static bool pret();

    // Replaces the whole stack with the pages of the location (redirects applied).
    static void go(const QString &location, QVariant extra = {});
    // Pushes the location over the current screen (inside its tab for a tab location);
    // completes with the value the page is closed with (invalid when closed otherwise).
    static QCoro::Task<QVariant> push(QString location, QVariant extra = {});
    // Pushes the location, inside the current tab when it is a detail page; a system action
    // ("/action/...") is handed to the action handler and completes at once with none.
    static QCoro::Task<QVariant> empiler(QString location);
    [[nodiscard]] static QString dansLOnglet(const QString &location);
    [[nodiscard]] static bool estFiche(const QString &path);
    // Pops the topmost pushed page with value; false when nothing can be popped.
    static bool pop(QVariant value = {});
    [[nodiscard]] static bool peutReculer();

    // Full text of the location shown on top (a page pushed in a tab included); empty before
    // the view exists.
    [[nodiscard]] static QString location();
    // The path per the router's top-level matches: a page pushed inside a tab counts as its
    // tab's location. None before the view exists.
    [[nodiscard]] static std::optional<QString> cheminCourant();
    // The location last gone to, with its query; pages pushed over it are not part of it.
    [[nodiscard]] static QString locationCourante();
    [[nodiscard]] static std::optional<QString> ongletCourant();
    // The index of the selected tab, -1 when the shell is not shown.
    [[nodiscard]] static int brancheCourante();
    // Switches tab as the tab bar does: the tab's stack is kept as it was.
    static void allerBranche(int index);

    // Enters the signed-in app: "/accueil", then the pending location if any.
    static void entrerDansLApp();
    // Opens a pending location: a web-admin one mapped first, a tab root gone to, a detail
    // pushed (after the next frame when asked); "/accueil" and public locations are dropped.
    static void rejouer(QString cible, bool apresImage);

    // Handles an address that reaches the app from outside (links of the app's scheme, web
    // addresses of device links, activations, invitations and the web admin).
    static void ouvrirLien(const QString &adresse);
    // Opens the device-link screen for a request, once per fingerprint and process.
    static void ouvrirLiaison(QVariant demande, const QString &empreinte);
    static inline const QString kLienIncomplet = QStringLiteral(
        "Ce lien de connexion est incomplet. Affiche un nouveau QR code sur ton ordinateur.");

    // The pending location, replayed by the start decision, on entering the app or on the
    // return to the foreground; none when nothing waits.
    [[nodiscard]] static const std::optional<QString> &lienARejouer();
    static void garderLien(QString location);
    // Takes the pending location: it waits no more.
    static std::optional<QString> prendreLien();
    static void oublierLien();
    // A device-link request waiting for the start decision, invalid when none.
    [[nodiscard]] static const QVariant &liaisonEnAttente();
    static void garderLiaison(QVariant demande);
    // Takes the waiting request and makes it the one the device-link page shows.
    static QVariant prendreLiaison();
    // The request the device-link page shows, invalid when none.
    [[nodiscard]] static const QVariant &liaisonCourante();
    static void setLiaisonCourante(QVariant demande);

    // Resolution only (no navigation): the global redirect, then the route's own, at most
    // kMaxRedirects in a row.
    [[nodiscard]] static std::variant<RouteMatch, RouteFailure> resoudre(
        const QString &location, const QVariant &extra = {});
    // The global redirect rules.
    [[nodiscard]] static std::optional<QString> redirectionGlobale(const QString &location);

    // Hooks filled by the subsystems that own them (in the app's hook slots); unset hooks
    // are skipped.
    using Crochets = CrochetsRouteur;
    static Crochets &crochets();

    // The route table, in declaration order (root routes, shell branches, detail routes).
    [[nodiscard]] static const std::vector<RouteDef> &tableRacine();
    [[nodiscard]] static const std::vector<RouteDef> &fiches();
    // The four tab roots, in tab order; each branch also holds the detail routes.
    [[nodiscard]] static const std::vector<RouteDef> &branches();

    // Back to the start state: no view, no pending target (tests).
    static void reinitialiser();

signals:
    // The location on top changed (a go, push, pop or tab switch).
    void locationChanged();

private:
    AppRouter();
    friend class RouterView;
    QPointer<RouterView> view_;
    std::optional<QString> lienARejouer_;
    QVariant liaisonEnAttente_;
    QVariant liaisonCourante_;
};

}  // namespace brivo
