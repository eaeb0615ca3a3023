#include "features/dashboard/home_dashboard_notifier.h"

#include "core/erreurs/launch.h"
#include "core/realtime/donnees_modifiees.h"
#include "core/storage/storage_test_support.h"
#include "features/dashboard/home_dashboard_view.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::dashboard {
namespace {

using Etat = HomeDashboardNotifier::Etat;

// Each fetch answers after its delay on the fake clock, with a payload greeting `prenom`, or
// fails with a network error when `prenom` is empty.
struct Reponse {
    std::int64_t delaiMs;
    QString prenom;
};

class HomeDashboardNotifierTest : public test::StorageFixture {
protected:
    FakeClock clock;
    HomeDashboardNotifier &n = HomeDashboardNotifier::instance();
    std::vector<Reponse> reponses;
    std::vector<std::int64_t> appels;  // fake time of each fetch
    std::size_t suivante = 0;

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ActiveServerState::instance().setActiveServerId(QStringLiteral("srv"));
        signIn(5);
        installer();
    }
    void installer()
    {
        n.reset();
        appels.clear();
        suivante = 0;
        n.setFetch([this]() -> QCoro::Task<Json> {
            appels.push_back(clock.elapsedMs());
            const Reponse r =
                suivante < reponses.size() ? reponses[suivante] : Reponse{0, QString()};
            ++suivante;
            co_await delay(r.delaiMs);
            if (r.prenom.isEmpty())
                throw BrivoApiError(0, QStringLiteral("reseau"), QStringLiteral("Hors ligne"));
            co_return Json{{"entete", {{"prenom", ss(r.prenom)}}}};
        });
    }
    void TearDown() override
    {
        n.reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    QString prenom() const { return n.load() ? n.load()->dashboard.entete.prenom : QString(); }
    void cacher(const char *prenom)
    {
        BrivoCache::instance().write(HomeDashboardNotifier::kCleCache,
                                     Json{{"entete", {{"prenom", prenom}}}});
    }
};

TEST_F(HomeDashboardNotifierTest, FirstLoadSequences)
{
    struct Row {
        const char *name;
        const char *cache;  // nullptr: none
        Reponse reponse;
        Etat avant;  // right after the build started
        QString prenomAvant;
        Etat apres;
        QString prenomApres;
        bool horsLigne;  // cached copy with the fetch's error: the offline banner
    };
    const Row rows[] = {
        {"no cache, fetch ok",
         nullptr,
         {300, "Camille"},
         Etat::Chargement,
         "",
         Etat::Donnees,
         "Camille",
         false},
        {"cache, then fresh",
         "Ancien",
         {300, "Camille"},
         Etat::Donnees,
         "Ancien",
         Etat::Donnees,
         "Camille",
         false},
        {"cache, fetch fails: offline banner",
         "Ancien",
         {300, ""},
         Etat::Donnees,
         "Ancien",
         Etat::Donnees,
         "Ancien",
         true},
        {"no cache, fetch fails: error",
         nullptr,
         {300, ""},
         Etat::Chargement,
         "",
         Etat::Erreur,
         "",
         false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        installer();
        BrivoCache::instance().clearAll();
        BrivoCache::instance().dropMemory();
        if (r.cache)
            cacher(r.cache);
        reponses = {r.reponse};
        n.relire();
        EXPECT_EQ(n.etat(), r.avant);
        EXPECT_EQ(prenom(), r.prenomAvant);
        clock.advance(300);
        EXPECT_EQ(n.etat(), r.apres);
        EXPECT_EQ(prenom(), r.prenomApres);
        const bool horsLigne = n.load() && n.load()->status.fromCache && n.load()->status.error;
        EXPECT_EQ(horsLigne, r.horsLigne);
    }
}

TEST_F(HomeDashboardNotifierTest, StaleGenerationIsDropped)
{
    reponses = {{0, "Build"}, {500, "Lent"}, {100, "Rapide"}};
    n.relire();
    clock.advance(0);
    ASSERT_EQ(prenom(), "Build");
    launch(nullptr, n.refresh());  // slow, older
    launch(nullptr, n.refresh());  // fast, newer
    clock.advance(100);
    EXPECT_EQ(prenom(), "Rapide");
    clock.advance(400);
    EXPECT_EQ(prenom(), "Rapide") << "the older refresh's answer is dropped";
}

TEST_F(HomeDashboardNotifierTest, ABuildsFirstDeliveryAlwaysWins)
{
    reponses = {{500, "Build"}, {100, "Refresh"}};
    n.relire();
    launch(nullptr, n.refresh());
    clock.advance(100);
    EXPECT_EQ(prenom(), "Refresh");
    clock.advance(400);
    EXPECT_EQ(prenom(), "Build");
    EXPECT_EQ(n.etat(), Etat::Donnees);
}

TEST_F(HomeDashboardNotifierTest, FailedRefreshPutsBackWhatWasHeld)
{
    reponses = {{0, "Camille"}, {50, ""}};
    BrivoCache::instance().clearAll();
    n.relire();
    clock.advance(0);
    BrivoCache::instance().clearAll();
    BrivoCache::instance().dropMemory();
    launch(nullptr, n.refresh());
    clock.advance(50);
    EXPECT_EQ(n.etat(), Etat::Donnees);
    EXPECT_EQ(prenom(), "Camille");
}

TEST_F(HomeDashboardNotifierTest, FailedRefreshWithACachedCopyShowsItOffline)
{
    reponses = {{0, "Camille"}, {50, ""}};
    n.relire();
    clock.advance(0);
    ASSERT_FALSE(n.load()->status.fromCache);
    launch(nullptr, n.refresh());
    clock.advance(50);
    ASSERT_TRUE(n.load());
    EXPECT_TRUE(n.load()->status.fromCache);
    EXPECT_TRUE(n.load()->status.error);
    EXPECT_EQ(prenom(), "Camille");
}

TEST_F(HomeDashboardNotifierTest, FailedBuildsBackOffFrom200MsDoublingUpTo6400)
{
    reponses = {};  // every fetch fails at once
    n.relire();
    while (clock.advanceToNext()) {
    }
    const std::vector<std::int64_t> attendus = {0,     200,   600,   1400,  3000, 6200,
                                                12600, 19000, 25400, 31800, 38200};
    EXPECT_EQ(appels, attendus);
    EXPECT_EQ(n.etat(), Etat::Erreur);
}

TEST_F(HomeDashboardNotifierTest, RetriesStopOnSuccessAndAChangeOfUserRebuilds)
{
    reponses = {{0, ""}, {0, ""}, {0, "Camille"}, {0, "Julien"}};
    n.surveiller(1);  // a screen watches
    n.relire();
    clock.advance(10000);
    EXPECT_EQ(appels.size(), 3u);
    EXPECT_EQ(prenom(), "Camille");
    signIn(6);
    clock.advance(0);
    EXPECT_EQ(prenom(), "Julien");
    EXPECT_EQ(appels.size(), 4u);
    n.surveiller(-1);
    // Without a screen a change of user forgets the dashboard: nobody else may see it, and
    // nothing loads until a screen watches again.
    signIn(7);
    clock.advance(1000);
    EXPECT_FALSE(n.load());
    EXPECT_FALSE(n.construit());
    EXPECT_EQ(appels.size(), 4u);
}

TEST_F(HomeDashboardNotifierTest, UnreadablePayloadIsAFailedLoad)
{
    n.setFetch([]() -> QCoro::Task<Json> {
        co_return Json{{"graphique", {{"etiquettes", "janv."}}}};
    });
    n.relire();
    clock.advance(0);
    EXPECT_EQ(n.etat(), Etat::Erreur);
    EXPECT_FALSE(n.load());
}

TEST_F(HomeDashboardNotifierTest, BusSignalsRefreshOnce400MsAfterTheLast)
{
    reponses = {{0, "Un"}, {0, "Deux"}, {0, "Trois"}};
    UserModel u;
    u.id = 5;
    u.email = QStringLiteral("camille@brivo-demo.fr");
    auto *vue = new HomeDashboardView(u, {});
    clock.advance(0);
    ASSERT_EQ(appels.size(), 1u);
    DonneesModifiees::instance().signaler({QStringLiteral("crm")});
    clock.advance(100);
    DonneesModifiees::instance().signaler({QStringLiteral("kanban")});
    clock.advance(300);
    DonneesModifiees::instance().signaler({QStringLiteral("crm")});
    clock.advance(399);
    EXPECT_EQ(appels.size(), 1u);
    clock.advance(1);
    EXPECT_EQ(appels, (std::vector<std::int64_t>{0, 800}));
    delete vue;
    DonneesModifiees::instance().signaler({QStringLiteral("crm")});
    clock.advance(1000);
    EXPECT_EQ(appels.size(), 2u) << "no reload after the screen is gone";
}

}  // namespace
}  // namespace brivo::dashboard
