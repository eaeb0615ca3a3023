#include "features/contrat/registre_app.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "features/contrat/navigation_app.h"
#include "testing/brivo_test.h"

using namespace brivo;

namespace {

struct CasConflit {
    const char *nom;
    std::function<void(RegistreApp &)> ajouter;  // run once by each of two features
    const char *conflit;                         // empty: none expected
};

}  // namespace

// What two features add under one name is a conflict that names both; the first keeps it.
TEST(RegistreAppTest, ReportsWhatTwoFeaturesAddUnderOneName)
{
    const RegistreApp::FabriqueRoute route = [](const RouteContext &) { return new QLabel; };
    const RegistreApp::FabriqueAdmin admin = [](const EcranCible &, const UserModel &) {
        return new QLabel;
    };
    const std::vector<CasConflit> cas = {
        {"route screen", [route](RegistreApp &r) { r.ecranRoute(ecrans::CrmScreen, route); },
         "Écran « CrmScreen » ajouté par « a » puis par « b »"},
        {"admin screen", [admin](RegistreApp &r) { r.ecranAdmin(ecrans::CrmScreen, admin); },
         "Écran « CrmScreen » ajouté par « a » puis par « b »"},
        {"module key", [](RegistreApp &r) { r.module(QStringLiteral("crm"), ecrans::CrmScreen); },
         "Module « crm » ajouté par « a » puis par « b »"},
        {"menu command",
         [](RegistreApp &r) { r.commandeMenu(QStringLiteral("crm"), [](const QString &) {}); },
         "Commande « crm » ajouté par « a » puis par « b »"},
        {"search rule",
         [](RegistreApp &r) {
             r.regleRecherche(QStringLiteral("crm"),
                              [](const Json &, const QString &) { return Json(); });
         },
         "Recherche « crm » ajouté par « a » puis par « b »"},
        {"operator console block",
         [](RegistreApp &r) { r.blocAdminSaas([]() { return std::vector<EcranNatif>(); }); },
         "Bloc d’administration « saas » ajouté par « a » puis par « b »"},
        {"services and tray entries add up",
         [](RegistreApp &r) {
             r.service(QStringLiteral("moteur"));
             r.creationsRapides([](const UserModel &) { return std::vector<CreationRapide>(); });
         },
         ""},
    };
    for (const CasConflit &c : cas) {
        CrochetsApp crochets;
        RegistreApp registre(crochets);
        registre.commencer(QStringLiteral("a"));
        c.ajouter(registre);
        registre.commencer(QStringLiteral("b"));
        c.ajouter(registre);
        if (*c.conflit)
            EXPECT_EQ(registre.conflits(), QStringList{QString::fromUtf8(c.conflit)}) << c.nom;
        else
            EXPECT_TRUE(registre.conflits().isEmpty()) << c.nom;
    }

    // A screen, a module key, a command and a search rule of one name do not collide.
    CrochetsApp crochets;
    RegistreApp registre(crochets);
    registre.commencer(QStringLiteral("crm"));
    registre.ecranRoute(ecrans::CrmScreen, route);
    registre.module(QStringLiteral("CrmScreen"), ecrans::CrmScreen);
    registre.commandeMenu(QStringLiteral("CrmScreen"), [](const QString &) {});
    registre.regleRecherche(QStringLiteral("CrmScreen"),
                            [](const Json &, const QString &) { return Json(); });
    EXPECT_TRUE(registre.conflits().isEmpty());
    EXPECT_TRUE(registre.enregistre(ecrans::CrmScreen));
    EXPECT_EQ(registre.featureDe(ecrans::CrmScreen), QStringLiteral("crm"));
    EXPECT_FALSE(registre.enregistre(ecrans::CrmFicheScreen));
}

// Hooks go to the slots the registry was given, so a test's registrations leave the app's alone.
TEST(RegistreAppTest, FillsTheHookSlotsItWasGiven)
{
    CrochetsApp locaux;
    RegistreApp registre(locaux);
    registre.crochets().navigation.rafraichirNonLus = []() {};
    EXPECT_TRUE(locaux.navigation.rafraichirNonLus);
    EXPECT_FALSE(CrochetsApp::instance().navigation.rafraichirNonLus);
}

// The catalogue knows its names by their text, and only those.
TEST(EcransCatalogueTest, FindsNamesByTheirText)
{
    EXPECT_EQ(ecrans::depuisTexte(u"KanbanBoardScreen"), ecrans::KanbanBoardScreen);
    EXPECT_EQ(ecrans::KanbanBoardScreen.texte(), QStringLiteral("KanbanBoardScreen"));
    for (const char16_t *inconnu : {u"kanbanboardscreen", u"KanbanBoard", u""})
        EXPECT_FALSE(ecrans::depuisTexte(inconnu));
}

// Without the app, a feature's navigation does nothing and gives none; with it, calls reach
// the app's slots.
TEST(NavigationAppTest, ReachesTheShellOnlyOnceTheAppFilledIt)
{
    NavigationShell &shell = CrochetsApp::instance().shell;
    shell = {};
    EXPECT_FALSE(test::runTask(NavigationApp::push(QStringLiteral("/profil"))).isValid());
    EXPECT_FALSE(NavigationApp::pop(1));
    EXPECT_EQ(NavigationApp::rootContext(), nullptr);

    QStringList appels;
    shell.push = [&appels](QString location) -> QCoro::Task<QVariant> {
        appels << location;
        co_return QVariant(42);
    };
    shell.goTab = [&appels](const QString &location) { appels << location; };
    EXPECT_EQ(test::runTask(NavigationApp::push(QStringLiteral("/profil"))), QVariant(42));
    NavigationApp::goTab(QStringLiteral("/messagerie"));
    EXPECT_EQ(appels, (QStringList{QStringLiteral("/profil"), QStringLiteral("/messagerie")}));
    shell = {};
}
