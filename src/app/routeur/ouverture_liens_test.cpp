#include "app/routeur/app_router.h"

#include "app/routeur/app_routes.h"
#include "app/routeur/ecrans_routes.h"
#include "core/session/app_session.h"
#include "design/kit/brivo_motion.h"
#include "testing/brivo_test.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

class LiensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppRouter::crochets() = {};
        AppRouter::crochets().montrer = [this]() { ++montre_; };
        AppSession::instance().setUser(std::nullopt);
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        AppRouter::crochets() = {};
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
    }
    static void connecter()
    {
        UserModel u;
        u.id = 1;
        u.isStaff = true;
        AppSession::instance().setUser(u);
    }
    static void afficher(const QString &location)
    {
        (void)AppRouter::instance().view();
        AppRouter::go(location);
    }
    int montre_ = 0;
};

}  // namespace

TEST_F(LiensTest, LinksBeforeTheAppCanShowThemWait)
{
    AppRouter::ouvrirLien(QStringLiteral("dadididi://bureau"));
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/bureau"));
    AppRouter::ouvrirLien(QStringLiteral("dadididi://action/creer?texte=Relancer+Marc"));
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/action/creer?texte=Relancer+Marc"));
    EXPECT_EQ(montre_, 1);
    AppRouter::ouvrirLien(QStringLiteral("https://a.brivo.fr/admin/activer/tok_12"));
    EXPECT_EQ(AppRouter::lienARejouer(), AppRoutes::activation(QStringLiteral("https://a.brivo.fr"),
                                                               QStringLiteral("tok_12")));
}

TEST_F(LiensTest, NewDeviceLinksAssistantAndActions)
{
    afficher(QStringLiteral("/"));
    AppRouter::ouvrirLien(
        QStringLiteral("dadididi://invitation?hote=https%3A%2F%2Fx.brivo.fr%2Fadmin&t=abc"));
    EXPECT_EQ(AppRouter::location(),
              AppRoutes::invitation(QStringLiteral("https://x.brivo.fr"), QStringLiteral("abc")));
    // A link the browser should keep is no activation.
    afficher(QStringLiteral("/"));
    AppRouter::ouvrirLien(QStringLiteral("https://a.brivo.fr/admin/activer/tok?navigateur=1"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));

    connecter();
    afficher(AppRoutes::kAccueil);
    AppRouter::ouvrirLien(QStringLiteral("dadididi://assistant/valider"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/assistant?valider=1"));
    QString action;
    AppRouter::crochets().executerAction = [&action](const QString &l) { action = l; };
    AppRouter::ouvrirLien(QStringLiteral("dadididi://action/note"));
    EXPECT_EQ(action, QStringLiteral("/action/note"));
    bool raccroche = false;
    AppRouter::crochets().raccrocherAssistant = [&raccroche]() { raccroche = true; };
    AppRouter::ouvrirLien(QStringLiteral("dadididi://assistant/raccrocher"));
    EXPECT_TRUE(raccroche);
}

TEST_F(LiensTest, DeviceLinksOpenOnceAndIncompleteOnesSaySo)
{
    QStringList lus;
    AppRouter::crochets().lireLienLiaison =
        [&lus](const QUrl &u) -> std::optional<AppRouter::Crochets::LienLiaison> {
        lus << u.toString();
        if (u.fragment().isEmpty())
            return AppRouter::Crochets::LienLiaison{};
        return AppRouter::Crochets::LienLiaison{u.fragment(),
                                                QStringLiteral("empreinte-") + u.fragment()};
    };
    QVariant extra;
    EcransRoutes::enregistrer(QStringLiteral("SetupScreen"), [&extra](const RouteContext &c) {
        extra = c.extra;
        return EcransRoutes::pageAbsente(QStringLiteral("SetupScreen"));
    });
    afficher(QStringLiteral("/"));
    AppRouter::ouvrirLien(QStringLiteral("dadididi://connecter?hote=https%3A%2F%2Fx.brivo.fr#k1"));
    EXPECT_EQ(lus.last(), QStringLiteral("https://x.brivo.fr/mobile/connecter/#k1"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/liaison"));
    EXPECT_EQ(AppRouter::liaisonCourante().toString(), QStringLiteral("k1"));

    afficher(QStringLiteral("/"));
    AppRouter::ouvrirLien(QStringLiteral("https://x.brivo.fr/mobile/connecter/#k1"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));

    AppRouter::ouvrirLien(QStringLiteral("https://x.brivo.fr/mobile/connecter/"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/installation"));
    EXPECT_EQ(extra.toString(), AppRouter::kLienIncomplet);
    EcransRoutes::retirer(QStringLiteral("SetupScreen"));
}
