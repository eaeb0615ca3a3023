// The walkthrough, the team welcome and target opening against the stand-in.

#include "core/api/api_client.h"
#include "core/liaison/passages_arrivee.h"
#include "core/session/app_session.h"
#include "core/storage/storage_test_support.h"
#include "design/components/brivo_page.h"
#include "design/kit/brivo_motion.h"
#include "features/contrat/crochets_app.h"
#include "features/onboarding/accueil_equipe_screen.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/onboarding/open_module.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QLabel>

namespace brivo::onboarding {
namespace {

TEST(OnboardingLecture, TargetsAndSummaries)
{
    EXPECT_FALSE(CibleNative::fromJson(Json::array()));
    EXPECT_FALSE(CibleNative::fromJson({{"nav_id", nullptr}}));
    EXPECT_EQ(CibleNative::fromJson({{"nav_id", 12}})->navId, QStringLiteral("12"));
    EXPECT_EQ(CibleNative::fromJson({{"nav_id", "admins"}, {"onglet", "roles"}})->onglet,
              QStringLiteral("roles"));

    const struct {
        Json payload;
        const char *attendu;
    } cas[] = {
        {{{"faites", 1}, {"total", 6}, {"pourcent", 62.5}}, "1 / 6 étape franchie 63 %"},
        {{{"faites", 2}, {"total", 6}, {"pourcent", 0.5}}, "2 / 6 étapes franchies 1 %"},
        {{{"faites", 6}, {"total", 6}, {"pourcent", 100}, {"terminee", true}},
         "6 / 6 Tout est en place. 100 %"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(OnboardingScreen::resume(c.payload), QString::fromUtf8(c.attendu));
    EXPECT_FALSE(OnboardingScreen::courante(
        {{"courante", "x"}, {"etapes", {{{"cle", "a"}, {"faite", false}}}}}));
    EXPECT_EQ(BienvenueEquipeScreen::titre({{"prenom", "  "}}), QStringLiteral("Bienvenue"));
    EXPECT_TRUE(BienvenueEquipeScreen::entete({{"inviteur", ""}, {"entreprise", "Durand"}})
                    .startsWith(QStringLiteral("Tu fais partie de l’équipe de Durand")));
}

class OnboardingTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;
    QStringList ouverts;
    QStringList modules;

    void SetUp() override
    {
        test::StorageFixture::SetUp();
        ApiClient::reset();
        SavedServer s;
        s.id = QStringLiteral("srv-demo");
        s.url = service.baseUrl().toString(QUrl::StripTrailingSlash);
        s.name = QStringLiteral("Démo");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
        ApiClient::init();
        const test::ServiceTokens t = service.mintTokens(1, 3600);
        test::runTask(SecureStorage::saveTokens(t.access, t.refresh, s.id));
        UserModel u;
        u.id = 1;
        u.email = QStringLiteral("camille.durand@brivo-demo.fr");
        AppSession::instance().setUser(u);
        CrochetsApp &k = CrochetsApp::instance();
        k.shell.openAdminUrl = [this](QString url, std::optional<QString>) -> QCoro::Task<void> {
            ouverts.append(url);
            co_return;
        };
        k.shell.openModule = [this](QWidget *, const QString &cle) { modules.append(cle); };
        k.shell.goTab = [this](const QString &l) { ouverts.append(l); };
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell = {};
        PassagesArrivee::effacerAccueilEquipe();
        ApiClient::reset();
        test::StorageFixture::TearDown();
    }
};

TEST_F(OnboardingTest, StepsLoadAndOpenTheirTargets)
{
    OnboardingScreen e(
        [this](QWidget *, const QString &cle) { modules.append(QStringLiteral("module:") + cle); });
    e.resize(800, 600);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.payload().has_value(); }));
    EXPECT_EQ(OnboardingScreen::courante(*e.payload())->value("cle", std::string()), "equipe");
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        e.resize(taille);
        test::pumpEvents();
        test::saveScreenshot(
            &e, QStringLiteral("onboarding_%1x%2").arg(taille.width()).arg(taille.height()));
    }
    // A native key through the module registry, a module through the given routine, a path
    // made absolute, "dashboard" to the home tab.
    test::runTask(openStep(&e, {{"cle", "equipe"}, {"cible", {{"nav_id", "admins"}}}}, {}));
    test::runTask(
        openStep(&e, {{"cle", "x"}, {"cible", {{"nav_id", "crm"}}}},
                 [this](QWidget *, const QString &cle) { modules.append("module:" + cle); }));
    test::runTask(openStep(&e, {{"cle", "x"}, {"url", "/admin/crm/"}}, {}));
    test::runTask(openStep(&e, {{"cle", "x"}, {"url", "https://ailleurs.fr/p"}}, {}));
    test::runTask(
        openStep(&e, {{"cle", "x"}, {"cible", {{"nav_id", "dashboard"}}}},
                 [this](QWidget *, const QString &cle) { modules.append("module:" + cle); }));
    EXPECT_EQ(modules, (QStringList{"admins", "module:crm"}));
    EXPECT_EQ(ouverts,
              (QStringList{service.baseUrl().toString(QUrl::StripTrailingSlash) + "/admin/crm/",
                           "https://ailleurs.fr/p", "/accueil"}));
}

TEST_F(OnboardingTest, WideColumnsAppearanceAndTheMovingProgressBar)
{
    const bool reduit = BrivoMotion::reduced();
    BrivoMotion::setReduced(false);
    int choix = 0;
    bool dejaChoisi = false;
    QStringList pousses;
    CrochetsPremierLancement &k = CrochetsApp::instance().premierLancement;
    k.styleDejaChoisi = [&dejaChoisi]() -> QCoro::Task<bool> { co_return dejaChoisi; };
    k.choisirStyle = [&choix](QWidget *) -> QCoro::Task<void> {
        ++choix;
        co_return;
    };
    CrochetsApp::instance().shell.push = [&pousses](QString l) -> QCoro::Task<QVariant> {
        pousses.append(l);
        co_return QVariant();
    };
    const auto texteDe = [](QWidget *w) {
        QStringList l;
        for (auto *t : w->findChildren<QLabel *>())
            l << t->text();
        return l;
    };

    OnboardingScreen e({});
    e.resize(1280, 800);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.payload().has_value(); }));
    test::pumpEvents();
    // Wide: progress and current step in a column of 380 beside the list.
    ASSERT_NE(e.colonneGauche(), nullptr);
    EXPECT_EQ(e.colonneGauche()->width(), OnboardingScreen::kColonne);
    EXPECT_TRUE(texteDe(e.colonneGauche()).contains(QStringLiteral("Inviter ton équipe")));
    EXPECT_FALSE(texteDe(e.colonneGauche()).contains(QStringLiteral("Le parcours")));
    // The bar grows from nothing to 2 steps out of 6 over 220 ms.
    QVariantAnimation &barre = e.animationBarre();
    EXPECT_EQ(barre.duration(), OnboardingScreen::kBarreMs);
    EXPECT_DOUBLE_EQ(barre.startValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(barre.endValue().toDouble(), 2.0 / 6.0);
    barre.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(e.partAffichee(), 0.0);
    barre.setCurrentTime(110);
    EXPECT_GT(e.partAffichee(), 0.0);
    EXPECT_LT(e.partAffichee(), 2.0 / 6.0);
    barre.setCurrentTime(OnboardingScreen::kBarreMs);
    EXPECT_DOUBLE_EQ(e.partAffichee(), 2.0 / 6.0);

    // A step done elsewhere: the bar moves from where it stands to the new share.
    barre.stop();
    service.control("POST", QStringLiteral("arrivee/etapes-faites"), {{"cles", {"equipe"}}});
    e.recharger();
    ASSERT_TRUE(test::waitUntil([&]() {
        return e.payload()->value("faites", 0) == 3 && barre.endValue().toDouble() > 0.4;
    }));
    EXPECT_DOUBLE_EQ(barre.startValue().toDouble(), 2.0 / 6.0);
    EXPECT_DOUBLE_EQ(barre.endValue().toDouble(), 0.5);
    barre.setCurrentTime(OnboardingScreen::kBarreMs);
    EXPECT_DOUBLE_EQ(e.partAffichee(), 0.5);

    // Narrow: one column.
    e.resize(800, 600);
    test::pumpEvents();
    EXPECT_EQ(e.colonneGauche(), nullptr);

    // The appearance row follows what this computer says, and choosing marks it.
    auto *rangee = e.findChild<QWidget *>(QStringLiteral("rangee-apparence"));
    ASSERT_NE(rangee, nullptr);
    EXPECT_TRUE(texteDe(rangee).contains(
        QStringLiteral("Automatique, clair ou sombre : l’app suit ton appareil si tu ne choisis "
                       "rien.")));
    e.choisirApparence();
    ASSERT_TRUE(test::waitUntil([&]() { return e.styleChoisi(); }));
    EXPECT_EQ(choix, 1);
    test::pumpEvents();
    rangee = e.findChild<QWidget *>(QStringLiteral("rangee-apparence"));
    ASSERT_NE(rangee, nullptr);
    EXPECT_TRUE(texteDe(rangee).contains(QStringLiteral("Fait — modifiable à tout moment")));
    dejaChoisi = true;
    OnboardingScreen autre({});
    ASSERT_TRUE(test::waitUntil([&]() { return autre.styleChoisi() && autre.payload(); }));

    // A "style" step chooses the appearance; "encaissement" opens the payment set-up.
    test::runTask(openStep(&e, {{"cle", "style"}}, {}));
    EXPECT_EQ(choix, 2);
    test::runTask(openStep(&e, {{"cle", "encaissement"}, {"titre", "Encaisser"}}, {}));
    EXPECT_EQ(pousses, QStringList{kRouteEncaissement});

    k = {};
    BrivoMotion::setReduced(reduit);
}

TEST_F(OnboardingTest, ALoadFailureShowsTheErrorThenKeepsThePayload)
{
    service.addFault({{"kind", "unavailable"}, {"path_prefix", "/api/v1/demarrage/"}});
    OnboardingScreen e({});
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.erreur().has_value(); }));
    EXPECT_FALSE(e.payload());
    e.recharger();
    ASSERT_TRUE(test::waitUntil([&]() { return e.payload().has_value(); }));
    EXPECT_FALSE(e.erreur());
}

TEST_F(OnboardingTest, TeamWelcomeOnlyOnItsSpaceAndOnce)
{
    QWidget racine;
    racine.resize(800, 600);
    racine.show();
    CrochetsApp::instance().shell.rootContext = [&racine]() { return &racine; };
    PassagesArrivee::marquerAccueilEquipe(QStringLiteral("autre-serveur"));
    test::runTask(proposerAccueilEquipeSiOpportun(&racine));
    EXPECT_TRUE(PassagesArrivee::accueilEquipeEnAttente());

    PassagesArrivee::marquerAccueilEquipe(QStringLiteral("srv-demo"));
    bool fini = false;
    auto attendre = [](QPointer<QWidget> c, bool *f) -> QCoro::Task<> {
        co_await proposerAccueilEquipeSiOpportun(c);
        *f = true;
    };
    QCoro::Task<> t = attendre(&racine, &fini);
    EXPECT_FALSE(PassagesArrivee::accueilEquipeEnAttente());
    auto *ecran = racine.findChild<BienvenueEquipeScreen *>();
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->titrePage(), QStringLiteral("Bienvenue"));
    ASSERT_TRUE(test::waitUntil([&]() { return ecran->payload().has_value(); }));
    EXPECT_EQ(BienvenueEquipeScreen::titre(*ecran->payload()),
              QStringLiteral("Bienvenue, Camille"));
    // The page's own title, in its bar, once the payload is read.
    EXPECT_EQ(ecran->titrePage(), QStringLiteral("Bienvenue, Camille"));
    bool titreAffiche = false;
    for (auto *l : ecran->findChildren<BrivoPageBarre *>())
        for (auto *t : l->findChildren<QLabel *>())
            titreAffiche = titreAffiche || t->text() == QStringLiteral("Bienvenue, Camille");
    EXPECT_TRUE(titreAffiche);
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        racine.resize(taille);
        ecran->setGeometry(racine.rect());
        test::pumpEvents();
        test::saveScreenshot(
            ecran, QStringLiteral("accueil_equipe_%1x%2").arg(taille.width()).arg(taille.height()));
    }
    emit ecran->fermer();
    ASSERT_TRUE(test::waitUntil([&]() { return fini; }));
}

}  // namespace
}  // namespace brivo::onboarding
