#include "app/surveillance_applications.h"

#include "app/routeur/app_router.h"
#include "app/toast_test_support.h"
#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/app_preferences.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo {
namespace {

// A signed-in staff user on the local service, with the router shown in a window.
class SurveillanceApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge_);
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("p.json"))));
        SecureStorage::setBackend(std::make_shared<InMemoryKeychain>());
        BrivoMotion::setReduced(true);
        ActiveServerState::instance().reset();
        AppRouter::reinitialiser();
        SurveillanceApplications::reinitialiser();
        SavedServer s;
        s.id = QStringLiteral("a");
        s.url = service_.baseUrl().toString();
        s.name = QStringLiteral("Atelier");
        s.addedAt = QDateTime::currentDateTimeUtc();
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
        ApiClient::updateBaseUrl(s.url, s.id);
        const test::ServiceTokens t = service_.mintTokens(1);
        test::runTask(SecureStorage::saveTokens(t.access, t.refresh, s.id));
        UserModel u;
        u.id = 1;
        u.isStaff = true;
        DashboardModule m;
        m.id = QStringLiteral("atelier_bois");
        m.label = QStringLiteral("Atelier bois");
        u.dashboardSections.push_back(
            DashboardSection{QStringLiteral("outils"), QStringLiteral("Outils"), {m}});
        AppSession::instance().setUser(u);
        fenetre_.resize(900, 600);
        AppRouter::instance().view()->setParent(&fenetre_);
        AppRouter::instance().view()->resize(900, 600);
        fenetre_.show();
        SurveillanceApplications::ecouterApplicationsSociete();
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        AppSession::instance().setUser(std::nullopt);
        ApiClient::reset();
        SecureStorage::setBackend(nullptr);
        PreferencesStore::setInstance(nullptr);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    QString toast() { return test::toastAffiche(fenetre_); }
    int lecturesMoi()
    {
        int n = 0;
        for (const Json &r : service_.requestLog())
            if (r.value("path", std::string()).starts_with("/accounts/me/"))
                ++n;
        return n;
    }

    test::ServiceLocalProcess service_;
    FakeClock horloge_;
    QTemporaryDir dir_;
    WindowRoot fenetre_;
};

TEST_F(SurveillanceApplicationsTest, ConcurrentRefreshesShareOneReadAndAClosedModuleGoesHome)
{
    AppRouter::go(QStringLiteral("/m/atelier_bois"));
    test::pumpEvents();
    ASSERT_EQ(AppRouter::cheminCourant(), QStringLiteral("/m/atelier_bois"));
    service_.reset();
    auto a = SurveillanceApplications::rafraichirSession();
    auto b = SurveillanceApplications::rafraichirSession();
    test::runTask(std::move(a));
    test::runTask(std::move(b));
    EXPECT_EQ(lecturesMoi(), 1);
    // The service's user no longer has the module shown: back home, saying why.
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/accueil"));
    // No workspace is chosen yet: the wording names the project.
    EXPECT_EQ(toast(), QStringLiteral("« Atelier bois » n’est pas activée dans ce projet."));
}

TEST_F(SurveillanceApplicationsTest, TheSameRefusalIsAnnouncedOnceIn120Seconds)
{
    service_.reset();
    struct Cas {
        std::int64_t apresMs;
        const char *message;
        int lectures;  // re-reads so far
    };
    const Cas cas[] = {{0, "Le CRM n’est pas activé.", 1},
                       {30000, "Le CRM n’est pas activé.", 1},
                       {91000, "Le CRM n’est pas activé.", 2},
                       {1000, "La Boutique n’est pas activée.", 3}};
    for (const Cas &c : cas) {
        horloge_.advance(c.apresMs);
        ApiClient::instance().publierModuleFerme(
            {QString::fromUtf8(c.message), QStringLiteral("crm")});
        EXPECT_TRUE(test::waitUntil([this, &c]() { return lecturesMoi() == c.lectures; }))
            << c.message;
        test::pumpEvents();
        EXPECT_EQ(lecturesMoi(), c.lectures) << c.message;
    }
    EXPECT_EQ(toast(), QStringLiteral("La Boutique n’est pas activée."));
}

}  // namespace
}  // namespace brivo
