#include "app/demarrage/fin_de_session_appareil.h"

#include "app/routeur/app_router.h"
#include "app/routeur/ecrans_routes.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/kit/brivo_motion.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

class FinSessionAppareilTest : public ::testing::TestWithParam<const char *> {};

// The service revokes this device on the active server: the set-up screen is shown with the
// reason, and the user is signed out only once the router stands there. Each reason runs in a
// fresh process, as a real session end does.
TEST_P(FinSessionAppareilTest, SetUpScreenFirstThenSignedOut)
{
    test::ServiceLocalProcess service;
    const char *raison = GetParam();
    {
        QTemporaryDir dir;
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
        auto keychain = std::make_shared<InMemoryKeychain>();
        SecureStorage::setBackend(keychain);
        BrivoMotion::setReduced(true);
        ActiveServerState::instance().reset();
        AppRouter::reinitialiser();
        QVariant extra;
        EcransRoutes::enregistrer(QStringLiteral("SetupScreen"), [&extra](const RouteContext &c) {
            extra = c.extra;
            return EcransRoutes::pageAbsente(QStringLiteral("SetupScreen"));
        });

        SavedServer s;
        s.id = QStringLiteral("a");
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Atelier Lumière");
        s.addedAt = QDateTime::currentDateTimeUtc();
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
        ApiClient::updateBaseUrl(s.url, s.id);
        const test::ServiceTokens t = service.mintTokens(1, -30, true);
        test::runTask(SecureStorage::saveTokens(t.access, t.refresh, s.id));
        service.revoke(t.refresh, QString::fromLatin1(raison));
        UserModel u;
        u.id = 1;
        u.isStaff = true;
        AppSession::instance().setUser(u);
        (void)AppRouter::instance().view();
        AppRouter::go(QStringLiteral("/accueil"));
        ecouterFinDeSessionAppareil();

        QString locationALaDeconnexion;
        const auto c = QObject::connect(&AppSession::instance(), &AppSession::userChanged, [&]() {
            if (!AppSession::instance().user())
                locationALaDeconnexion = AppRouter::location();
        });
        try {
            test::runTask(
                ApiClient::clientPrincipal()->get(QStringLiteral("/api/v1/crm/contacts/"), {}));
        } catch (const std::exception &) {
            // 401: the session ended.
        }
        EXPECT_TRUE(test::waitUntil([]() { return !AppSession::instance().user(); }));
        QObject::disconnect(c);
        EXPECT_EQ(locationALaDeconnexion, QStringLiteral("/installation"));
        EXPECT_EQ(extra.toString(),
                  FinDeSessionAppareil::message(QString::fromLatin1(raison), s.name));

        EcransRoutes::retirer(QStringLiteral("SetupScreen"));
        AppRouter::reinitialiser();
        SecureStorage::setBackend(nullptr);
        PreferencesStore::setInstance(nullptr);
        ApiClient::reset();
        BrivoMotion::setReduced(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Raisons, FinSessionAppareilTest,
                         ::testing::Values("appareil_revoque", "appareil_expire"));

TEST(FinSessionAppareilTextesTest, MessagesNameTheServer)
{
    EXPECT_EQ(FinDeSessionAppareil::message(QStringLiteral("appareil_expire"), QStringLiteral("X")),
              QStringLiteral("La session de cet appareil sur X a expiré. Scanne à nouveau le QR "
                             "code pour te reconnecter."));
    EXPECT_EQ(FinDeSessionAppareil::message(QStringLiteral("jeton_invalide"), QStringLiteral("X")),
              QStringLiteral("Cet appareil a été déconnecté de X."));
}
