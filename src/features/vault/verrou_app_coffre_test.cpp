#include "features/vault/verrou_app_coffre.h"

#include "core/api/api_client.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"
#include "core/storage/storage_test_support.h"
#include "core/vault/vault_service.h"
#include "design/components/brivo_button.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::vault {
namespace {

// The owner's authentication of this computer, as the tests want it.
class AuthentificationEssai final : public AuthentificationProprietaire {
public:
    bool disponible = true;
    bool accepte = true;
    QStringList raisons;
    bool biometrie() const override { return false; }
    bool proprietaire() const override { return disponible; }
    QCoro::Task<bool> verifier(QString raison) override
    {
        raisons << raison;
        co_return accepte;
    }
};

class VerrouTest : public test::StorageFixture {
protected:
    FakeClock clock;
    std::shared_ptr<AuthentificationEssai> auth = std::make_shared<AuthentificationEssai>();
    VerrouAppCoffre &v = VerrouAppCoffre::instance();

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        VaultService::setAuthentification(auth);
        v.reset();
    }
    void TearDown() override
    {
        v.reset();
        VaultService::lock();
        VaultService::setAuthentification(nullptr);
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    void publier(EtatCycleDeVie e) { CycleDeVie::instance().publier(e); }
    void allume()
    {
        PreferencesStore::instance().setBool(VerrouAppCoffre::kPreference, true);
        v.init();
        ASSERT_TRUE(test::runTask(v.deverrouiller()));
    }
};

TEST_F(VerrouTest, TimeAwayTable)
{
    using E = EtatCycleDeVie;
    struct Row {
        const char *name;
        bool actif;
        std::vector<std::pair<E, std::int64_t>> pas;  // state, then time that passes
        bool verrouille;
    };
    const std::vector<Row> rows = {
        {"hidden 59.999 s", true, {{E::hidden, 59'999}, {E::resumed, 0}}, false},
        {"hidden 60 s", true, {{E::hidden, 60'000}, {E::resumed, 0}}, true},
        {"hidden then paused counts from hidden",
         true,
         {{E::hidden, 30'000}, {E::paused, 30'000}, {E::resumed, 0}},
         true},
        {"paused 60 s", true, {{E::paused, 60'000}, {E::resumed, 0}}, true},
        {"inactive for an hour never locks",
         true,
         {{E::inactive, 3'600'000}, {E::resumed, 0}},
         false},
        {"lock off never locks", false, {{E::hidden, 3'600'000}, {E::resumed, 0}}, false},
        {"a short absence resets the count",
         true,
         {{E::hidden, 40'000}, {E::resumed, 0}, {E::hidden, 40'000}, {E::resumed, 0}},
         false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        v.reset();
        PreferencesStore::instance().setBool(VerrouAppCoffre::kPreference, r.actif);
        v.init();
        if (r.actif) {
            ASSERT_TRUE(test::runTask(v.deverrouiller()));
        }
        ASSERT_FALSE(v.verrouille());
        for (const auto &[etat, ms] : r.pas) {
            publier(etat);
            clock.advance(ms);
        }
        EXPECT_EQ(v.verrouille(), r.verrouille);
    }
}

TEST_F(VerrouTest, StartTurningOnAndUnlocking)
{
    // Off: opens unlocked; twice init observes once.
    v.init();
    v.init();
    EXPECT_FALSE(v.verrouille());
    EXPECT_TRUE(v.observe());

    // Turning on needs the owner; a refusal stores nothing.
    auth->accepte = false;
    EXPECT_FALSE(test::runTask(v.activer()));
    EXPECT_FALSE(PreferencesStore::instance().boolean(VerrouAppCoffre::kPreference));
    EXPECT_FALSE(v.actif());
    auth->accepte = true;
    EXPECT_TRUE(test::runTask(v.activer()));
    EXPECT_EQ(auth->raisons.last(), "Protéger Brivo DAV");
    EXPECT_TRUE(v.actif());
    EXPECT_FALSE(v.verrouille()) << "turning it on does not lock";

    // The next launch opens locked; a refused prompt keeps it locked.
    v.reset();
    v.init();
    EXPECT_TRUE(v.verrouille());
    auth->accepte = false;
    EXPECT_FALSE(test::runTask(v.deverrouiller()));
    EXPECT_TRUE(v.verrouille());
    auth->accepte = true;
    EXPECT_TRUE(test::runTask(v.deverrouiller()));
    EXPECT_EQ(auth->raisons.last(), "Déverrouiller Brivo DAV");
    EXPECT_FALSE(v.verrouille());
}

TEST_F(VerrouTest, WithoutAnyOwnerAuthenticationTheLockNeedsAFreshSignIn)
{
    signIn(4);
    allume();
    publier(EtatCycleDeVie::hidden);
    clock.advance(60'000);
    publier(EtatCycleDeVie::resumed);
    ASSERT_TRUE(v.verrouille());
    auth->disponible = false;
    EXPECT_FALSE(test::runTask(v.deverrouiller()));
    EXPECT_TRUE(v.verrouille()) << "never lifted silently";
    EXPECT_TRUE(v.reconnexionExigee());
    ASSERT_TRUE(ApiClient::instance().sessionTerminee());
    EXPECT_EQ(ApiClient::instance().sessionTerminee()->code, "verrou_app");
    // The shell ends the session: nothing of it remains, the sign-in shows.
    AppSession::instance().setUser(std::nullopt);
    EXPECT_FALSE(v.verrouille());
    signIn(4);
    EXPECT_FALSE(v.reconnexionExigee());
}

TEST_F(VerrouTest, TheVaultForgetsTheOwnerAfter300SecondsAwayAndAtOnceOnClose)
{
    VaultLifecycleObserver observateur;
    struct Row {
        const char *name;
        EtatCycleDeVie etat;
        std::int64_t ms;
        bool deverrouille;
    };
    const Row rows[] = {{"299 s hidden", EtatCycleDeVie::hidden, 299'000, true},
                        {"300 s hidden", EtatCycleDeVie::hidden, 300'000, false},
                        {"300 s inactive", EtatCycleDeVie::inactive, 300'000, false},
                        {"closing", EtatCycleDeVie::detached, 0, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(test::runTask(VaultService::authenticate(QStringLiteral("Coffre-fort"))));
        ASSERT_TRUE(VaultService::isUnlocked());
        publier(r.etat);
        clock.advance(r.ms);
        EXPECT_EQ(VaultService::isUnlocked(), r.deverrouille);
        publier(EtatCycleDeVie::resumed);
        EXPECT_FALSE(observateur.enAttente());
        clock.advance(400'000);
        EXPECT_EQ(VaultService::isUnlocked(), r.deverrouille) << "resumed cancels the timer";
        VaultService::lock();
    }
}

TEST_F(VerrouTest, TheLockScreenAsksAtOnceAndKeepsItsButtonAfterARefusal)
{
    allume();
    publier(EtatCycleDeVie::hidden);
    clock.advance(60'000);
    publier(EtatCycleDeVie::resumed);
    auth->accepte = false;
    const int avant = int(auth->raisons.size());
    EcranVerrou ecran;
    ecran.resize(900, 640);
    ecran.show();
    test::pumpEvents();
    ASSERT_TRUE(test::waitUntil([&]() { return !ecran.occupe(); }));
    EXPECT_EQ(int(auth->raisons.size()), avant + 1) << "the prompt came without a click";
    EXPECT_TRUE(v.verrouille());
    EXPECT_EQ(ecran.bouton()->state().label, "Déverrouiller avec Code PIN");
    test::saveScreenshot(&ecran, QStringLiteral("ecran_verrou"));
    auth->accepte = true;
    test::click(ecran.bouton());
    ASSERT_TRUE(test::waitUntil([&]() { return !v.verrouille(); }));
}

}  // namespace
}  // namespace brivo::vault
