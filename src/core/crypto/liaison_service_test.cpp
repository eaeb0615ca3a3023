// Server checks and device sessions over real HTTP against the stand-in service.

#include "core/crypto/liaison_service.h"
#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

namespace brivo {
namespace {

using test::runTask;

class LiaisonServiceTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;
    FakeClock clock;
    const QString serverId = QStringLiteral("3c2a-srv-liaison");

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        SavedServer s;
        s.id = serverId;
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Brivo Démo");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
    }
    void TearDown() override
    {
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    std::vector<Json> logged(const std::string &path)
    {
        std::vector<Json> out;
        for (const Json &r : service.requestLog())
            if (r["path"] == path)
                out.push_back(r);
        return out;
    }
    template <typename T>
    static RefusLiaison refusDe(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (...) {
            return RefusLiaison::depuis(std::current_exception());
        }
        return RefusLiaison(QStringLiteral("aucun"), QString());
    }
};

TEST_F(LiaisonServiceTest, ServerCheckAndSavedServer)
{
    const QString address = service.baseUrl().toString() + "/";
    const InstanceVerifiee ok = runTask(LiaisonService::verifierInstance(address));
    EXPECT_EQ(ok.url, service.baseUrl().toString());
    EXPECT_EQ(ok.name, QStringLiteral("Brivo Démo"));
    EXPECT_EQ(ok.primaryColor, QStringLiteral("#24B4B1"));

    // Branding failure: the host and the default colour, never a failed check.
    service.addFault(
        {{"kind", "refusal"}, {"path_prefix", "/branding/"}, {"status", 500}, {"body", "panne"}});
    const InstanceVerifiee bare = runTask(LiaisonService::verifierInstance(address));
    EXPECT_EQ(bare.name, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(bare.logoUrl);

    // An answer that is not a healthy space, and an address nobody answers.
    service.addFault({{"kind", "refusal"},
                      {"path_prefix", "/health/"},
                      {"status", 404},
                      {"body", {{"detail", "Introuvable."}}}});
    const RefusLiaison instance = refusDe(LiaisonService::verifierInstance(address));
    EXPECT_EQ(instance.code(), "instance");
    EXPECT_EQ(instance.message(), LiaisonService::refusInstance());
    const RefusLiaison reseau = refusDe(LiaisonService::verifierInstance("http://127.0.0.1:1"));
    EXPECT_EQ(reseau.code(), "reseau");
    EXPECT_EQ(reseau.message(), LiaisonService::kRefusReseauInstance);

    // Saving twice keeps one server, its id and its date added.
    const SavedServer first = LiaisonService::enregistrerInstance(ok);
    clock.advance(60000);
    const SavedServer second = LiaisonService::enregistrerInstance(bare);
    EXPECT_EQ(first.id, serverId);
    EXPECT_EQ(second.id, serverId);
    EXPECT_EQ(second.addedAt, first.addedAt);
    ASSERT_EQ(AppPreferences::getServers().size(), 1);
    EXPECT_EQ(AppPreferences::getServers()[0].name, QStringLiteral("127.0.0.1"));
    const InstanceVerifiee other{
        QStringLiteral("https://autre.example.org"), QStringLiteral("Autre"), {}, {}};
    const SavedServer added = LiaisonService::enregistrerInstance(other);
    EXPECT_NE(added.id, serverId);
    EXPECT_EQ(added.addedAt, clock.now());
}

TEST_F(LiaisonServiceTest, IdentityRefreshWritesOnlyChanges)
{
    const SavedServer saved = AppPreferences::getServers()[0];
    // Another saved space at the same address, listed first, keeps its own identity.
    SavedServer jumeau = saved;
    jumeau.id = QStringLiteral("srv-jumeau");
    jumeau.name = QStringLiteral("Atelier Moreau");
    AppPreferences::saveServers({jumeau, saved});
    EXPECT_FALSE(runTask(LiaisonService::rafraichirIdentite(saved)));

    const test::ServiceTokens t = service.mintTokens(1);
    service.request(
        "PUT", "/branding/",
        Json{{"name", "   "}, {"logo_url", "https://cdn/logo.png"}, {"primary_color", "#112233"}},
        {{"Authorization", "Bearer " + t.access.toUtf8()}});
    const auto changed = runTask(LiaisonService::rafraichirIdentite(saved));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->name, saved.name);
    EXPECT_EQ(changed->logoUrl, QStringLiteral("https://cdn/logo.png"));
    EXPECT_EQ(changed->primaryColor, QStringLiteral("#112233"));
    EXPECT_EQ(AppPreferences::getServers(), (QList<SavedServer>{jumeau, *changed}));

    service.addFault({{"kind", "drop"}, {"path_prefix", "/branding/"}, {"times", 2}});
    EXPECT_FALSE(runTask(LiaisonService::rafraichirIdentite(*changed)));
}

TEST_F(LiaisonServiceTest, RefusalsFromErrors)
{
    const test::ServiceTokens t = service.mintTokens(1);
    const UserModel me = runTask(
        LiaisonService::moi(LiaisonService::clientPour(service.baseUrl().toString(), t.access)));
    EXPECT_EQ(me.id, 1);
    // The service's own detail wins.
    const RefusLiaison token = refusDe(LiaisonService::moi(
        LiaisonService::clientPour(service.baseUrl().toString(), QStringLiteral("x"))));
    const Json answer =
        service.request("GET", "/accounts/me/", std::nullopt, {{"Authorization", "Bearer x"}}).json;
    EXPECT_EQ(token.code(), qs(answer["code"]));
    EXPECT_EQ(token.message(), qs(answer["detail"]));

    service.addFault(
        {{"kind", "refusal"}, {"path_prefix", "/accounts/me/"}, {"status", 500}, {"body", "oups"}});
    const RefusLiaison http = refusDe(
        LiaisonService::moi(LiaisonService::clientPour(service.baseUrl().toString(), t.access)));
    EXPECT_EQ(http.code(), "http_500");
    EXPECT_EQ(
        http.message(),
        QStringLiteral(
            "Ton espace Brivo DAV a répondu par une erreur (500). Réessaie dans un instant."));
    const RefusLiaison reseau =
        refusDe(LiaisonService::moi(LiaisonService::clientPour("http://127.0.0.1:1", t.access)));
    EXPECT_EQ(reseau.code(), "reseau");
    EXPECT_EQ(reseau.message(), RefusLiaison::kReseau);

    const RefusLiaison autre =
        RefusLiaison::depuis(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(autre.code(), "erreur");
    EXPECT_EQ(autre.message(), RefusLiaison::kInattendue);
    const RefusLiaison meme =
        RefusLiaison::depuis(std::make_exception_ptr(RefusLiaison("staff", "Réservé.")));
    EXPECT_EQ(meme.code(), "staff");
}

TEST_F(LiaisonServiceTest, PasswordSessionBecomesADeviceSession)
{
    const test::ServiceTokens password = service.mintTokens(1, 3600, false);
    runTask(SecureStorage::saveTokens(password.access, password.refresh, serverId));
    runTask(LiaisonService::convertirSessionMotDePasse(serverId));
    const auto refresh = runTask(SecureStorage::getRefreshToken(serverId));
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->startsWith(ApiClient::kDeviceTokenPrefix));
    const auto registration = logged("/accounts/appareil/enregistrer/");
    ASSERT_EQ(registration.size(), 1u);
    EXPECT_EQ(registration[0]["body"]["plateforme"], "macos");
    EXPECT_EQ(registration[0]["headers"]["Authorization"], "Bearer " + ss(password.access));
    // The old password session is closed in the background.
    ASSERT_TRUE(test::waitUntil([this] { return !logged("/accounts/logout/").empty(); }));
    EXPECT_EQ(logged("/accounts/logout/")[0]["body"]["refresh"], ss(password.refresh));

    // Already a device session: converted again, but nothing to close.
    runTask(LiaisonService::convertirSessionMotDePasse(serverId));
    runTask(LiaisonService::deconnecterAppareil());
    EXPECT_EQ(logged("/accounts/appareil/enregistrer/").size(), 2u);
    EXPECT_EQ(logged("/accounts/logout/").size(), 1u);
    EXPECT_EQ(logged("/accounts/appareil/deconnexion/").size(), 1u);

    // Failures leave the session as it was and never throw.
    const auto before = runTask(SecureStorage::getRefreshToken(serverId));
    service.addFault({{"kind", "refusal"},
                      {"path_prefix", "/accounts/appareil/"},
                      {"status", 500},
                      {"body", "x"},
                      {"times", 2}});
    EXPECT_NO_THROW(runTask(LiaisonService::convertirSessionMotDePasse(serverId)));
    EXPECT_NO_THROW(runTask(LiaisonService::deconnecterAppareil()));
    EXPECT_EQ(runTask(SecureStorage::getRefreshToken(serverId)), before);
}

TEST_F(LiaisonServiceTest, MigrationSignsOutPasswordSessionsOnce)
{
    SavedServer b = AppPreferences::getServers()[0];
    b.id = QStringLiteral("srv-b");
    b.url = QStringLiteral("https://b.example.org");
    SavedServer c = b;
    c.id = QStringLiteral("srv-c");
    c.url = QStringLiteral("https://c.example.org");
    AppPreferences::upsertServer(b);
    AppPreferences::upsertServer(c);
    // A device session, a password session with a kept key, and a server never signed in.
    runTask(SecureStorage::saveTokens("acc-a", "dvc_refresh-a", serverId));
    runTask(SecureStorage::saveTokens("acc-b", "jwt-refresh-b", QStringLiteral("srv-b")));
    runTask(SecureStorage::saveChatPrivKeyPour(QStringLiteral("srv-b"), 1, "clé"));

    EXPECT_TRUE(runTask(migrerVersConnexionQr()));
    EXPECT_TRUE(AppPreferences::migrationQrFaite());
    EXPECT_EQ(runTask(SecureStorage::getRefreshToken(serverId)), QStringLiteral("dvc_refresh-a"));
    EXPECT_FALSE(runTask(SecureStorage::getRefreshToken(QStringLiteral("srv-b"))));
    EXPECT_FALSE(runTask(SecureStorage::chatPrivKeyDeServeur(QStringLiteral("srv-b"))));
    // Once per installation.
    runTask(SecureStorage::saveTokens("acc-b2", "jwt-refresh-b2", QStringLiteral("srv-b")));
    EXPECT_FALSE(runTask(migrerVersConnexionQr()));
    EXPECT_TRUE(runTask(SecureStorage::getRefreshToken(QStringLiteral("srv-b"))));
}

TEST(AppareilInfo, DescriptionOfTheDevice)
{
    struct Case {
        QString version, build;
        std::optional<QString> host, model;
        Json expected;
    };
    const Case cases[] = {
        {"2.4.0",
         "118",
         QString(" Atelier "),
         QString("MacBookPro18,3"),
         {{"version_app", "2.4.0+118"},
          {"nom", "Atelier"},
          {"modele", "MacBookPro18,3"},
          {"plateforme", "macos"}}},
        {"2.4.0",
         "",
         QString("  "),
         QString("Mac14,2"),
         {{"version_app", "2.4.0"},
          {"nom", "Mac"},
          {"modele", "Mac14,2"},
          {"plateforme", "macos"}}},
        {"",
         "",
         std::nullopt,
         std::nullopt,
         {{"version_app", ""}, {"nom", "Appareil"}, {"modele", "macos"}, {"plateforme", "macos"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppareilInfo::depuis(c.version, c.build, c.host, c.model), c.expected);
    EXPECT_EQ(AppareilInfo::lire(), AppareilInfo::lire());
}

}  // namespace
}  // namespace brivo
