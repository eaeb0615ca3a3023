// The request road over real HTTP against the stand-in service: bearer tokens and the single
// shared refresh, the end of a revoked device session, redirects, retries of 503 answers,
// idempotency keys and the service's refusals.

#include "core/api/accord_ia.h"
#include "core/api/api_client.h"
#include "core/api/brivo_api.h"
#include "core/api/redirect_interceptor.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

class ApiServiceTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;
    const QString a = QStringLiteral("0b7c1a52-srv-a");
    const QString b = QStringLiteral("5f9e2d10-srv-b");

    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        AccordIA::instance().setDemandeur(nullptr);
        AppPreferences::saveServers({server(a, service.baseUrl().toString()),
                                     server(b, service.baseUrl().toString() + "/")});
        AppPreferences::setActiveServerId(a);
        ApiClient::init();
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        AccordIA::instance().setDemandeur(nullptr);
        ApiClient::reset();
        StorageFixture::TearDown();
    }

    static SavedServer server(const QString &id, const QString &url)
    {
        SavedServer s;
        s.id = id;
        s.url = url;
        s.name = QStringLiteral("Instance ") + id.right(5);
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        return s;
    }

    test::ServiceTokens signIn(const QString &serverId, int accessTtlS, bool device = false)
    {
        const test::ServiceTokens t = service.mintTokens(1, accessTtlS, device);
        runTask(SecureStorage::saveTokens(t.access, t.refresh, serverId));
        return t;
    }

    // Logged requests whose path starts with the prefix.
    std::vector<Json> logged(const std::string &prefix, const std::string &method = {})
    {
        std::vector<Json> out;
        for (const Json &r : service.requestLog())
            if (r["path"].get<std::string>().rfind(prefix, 0) == 0
                && (method.empty() || r["method"] == method))
                out.push_back(r);
        return out;
    }

    std::optional<QString> stored(const QString &key) const
    {
        const auto &entries = keychain_->entries();
        auto it = entries.find(key);
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }

    static BrivoApiError failureOf(QCoro::Task<Json> task)
    {
        try {
            runTask(std::move(task));
        } catch (const BrivoApiError &e) {
            return e;
        }
        ADD_FAILURE() << "the call did not fail";
        return BrivoApiError(-1, {}, {});
    }
};

TEST_F(ApiServiceTest, ConcurrentUnauthorisedRequestsShareOneRefresh)
{
    const test::ServiceTokens old = signIn(a, -30);  // already expired: the service answers 401
    std::vector<QCoro::Task<ApiPage>> tasks;
    for (int i = 0; i < 10; ++i)
        tasks.push_back(BrivoApi::instance().list(QStringLiteral("crm/contacts")));
    int pages = 0;
    for (auto &task : tasks)
        pages += runTask(std::move(task)).items.empty() ? 0 : 1;
    EXPECT_EQ(pages, 10);

    EXPECT_EQ(logged("/accounts/refresh/").size(), 1u);
    const QString fresh = stored(SecureStorage::accessKey(a)).value_or(QString());
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_NE(fresh, old.access);
    EXPECT_NE(stored(SecureStorage::refreshKey(a)), old.refresh);
    EXPECT_EQ(ActiveServerState::instance().accessToken(), fresh);
    int withOld = 0, withNew = 0;
    for (const Json &r : logged("/api/v1/crm/contacts/")) {
        const std::string auth = r["headers"].value("Authorization", "");
        withOld += auth == "Bearer " + old.access.toStdString();
        withNew += auth == "Bearer " + fresh.toStdString();
    }
    EXPECT_EQ(withOld, 10);
    EXPECT_EQ(withNew, 10);
}

TEST_F(ApiServiceTest, RevokedDeviceEndsOnlyThatServersSession)
{
    const test::ServiceTokens mine = signIn(a, -30, true);
    const test::ServiceTokens other = signIn(b, 3600, true);
    runTask(SecureStorage::saveChatPrivKeyPour(a, 1, QStringLiteral("cle-a")));
    runTask(SecureStorage::saveChatPrivKeyPour(b, 1, QStringLiteral("cle-b")));
    service.revoke(mine.refresh, QStringLiteral("appareil_revoque"));
    int ended = 0;
    QObject::connect(&ApiClient::instance(), &ApiClient::sessionTermineeChanged,
                     &ApiClient::instance(), [&ended]() { ++ended; });

    const BrivoApiError e =
        failureOf(BrivoApi::instance().get(QStringLiteral("crm/contacts"), QStringLiteral("1")));
    EXPECT_EQ(e.status(), 401);

    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(ApiClient::instance().sessionTerminee());
    EXPECT_EQ(ApiClient::instance().sessionTerminee()->serverId, a);
    EXPECT_EQ(ApiClient::instance().sessionTerminee()->code, QStringLiteral("appareil_revoque"));
    EXPECT_FALSE(stored(SecureStorage::accessKey(a)));
    EXPECT_FALSE(stored(SecureStorage::refreshKey(a)));
    EXPECT_FALSE(stored(QStringLiteral("chat_priv_key_") + a + QStringLiteral("_1")));
    EXPECT_EQ(stored(SecureStorage::accessKey(b)), other.access);
    EXPECT_EQ(stored(SecureStorage::refreshKey(b)), other.refresh);
    EXPECT_EQ(stored(QStringLiteral("chat_priv_key_") + b + QStringLiteral("_1")),
              QStringLiteral("cle-b"));

    // The other server still works, through its own client, without a workspace header.
    ActiveServerState::instance().setWorkspace(QStringLiteral("2"));
    const HttpResponse me = runTask(
        ApiClient::pour(AppPreferences::getServers()[1])->get(QStringLiteral("/accounts/me/")));
    EXPECT_EQ(me.status, 200);
    EXPECT_FALSE(logged("/accounts/me/").back()["headers"].contains("X-Brivo-Workspace"));
}

TEST_F(ApiServiceTest, PermanentRedirectOfPostMovesTheServer)
{
    signIn(a, 3600);
    // Another origin of the same machine.
    const QString moved = QStringLiteral("http://localhost:%1").arg(service.port());
    service.addFault({{"kind", "redirect"},
                      {"status", 308},
                      {"method", "POST"},
                      {"path_prefix", "/api/v1/crm/contacts/"},
                      {"location", moved.toStdString()}});
    Json data = {{"nom", "Lefèvre"}, {"prenom", "Inès"}};
    const Json row = runTask(BrivoApi::instance().create(QStringLiteral("crm/contacts"), data));
    EXPECT_EQ(row["nom"], "Lefèvre");

    const std::vector<Json> posts = logged("/api/v1/crm/contacts/", "POST");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["body"], posts[1]["body"]);
    EXPECT_EQ(posts[1]["body"]["nom"], "Lefèvre");
    EXPECT_EQ(AppPreferences::getActiveServer()->url, moved);
    EXPECT_EQ(AppPreferences::getServers().size(), 2u);
    EXPECT_EQ(AppPreferences::getApiUrl(), moved);
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), moved);
}

TEST_F(ApiServiceTest, RedirectFromHttpsToHttpIsRefused)
{
    ApiClient::updateBaseUrl(QStringLiteral("https://acme.example.com"), a);
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/v1/crm/contacts/");
    request.baseUrl = QUrl(QStringLiteral("https://acme.example.com"));
    request.body = Json{{"nom", "x"}};
    HttpResponse answer;
    answer.status = 308;
    answer.headers = {
        {"Location", service.baseUrl().toString().toUtf8() + "/api/v1/crm/contacts/"}};
    RedirectInterceptor redirect;
    const auto outcome = runTask(redirect.onError(
        ApiClient::clientPrincipal(), HttpError(request, answer, HttpErrorKind::BadResponse, {})));
    ASSERT_TRUE(std::holds_alternative<HttpError>(outcome));
    EXPECT_EQ(std::get<HttpError>(outcome).status(), 308);
    EXPECT_TRUE(logged("/api/v1/").empty());
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), QStringLiteral("https://acme.example.com"));
    EXPECT_EQ(AppPreferences::getApiUrl(), QStringLiteral("https://acme.example.com"));

    // A "next" link over plain http is not followed with the token either.
    ListOptions next;
    next.nextUrl = service.url(QStringLiteral("/api/v1/crm/contacts/?page=2")).toString();
    EXPECT_THROW(runTask(BrivoApi::instance().list(QStringLiteral("crm/contacts"), next)),
                 BrivoApiError);
    EXPECT_TRUE(logged("/api/v1/").empty());
}

TEST_F(ApiServiceTest, RetryableUnavailableIsRetriedTwiceAfterTheGivenDelay)
{
    signIn(a, 3600);
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault({{"kind", "unavailable"},
                      {"method", "GET"},
                      {"path_prefix", "/api/v1/crm/contacts/"},
                      {"times", 3},
                      {"retry_after_s", 5}});
    std::optional<BrivoApiError> failure;
    auto attempt = [](std::optional<BrivoApiError> &out) -> QCoro::Task<> {
        try {
            co_await BrivoApi::instance().list(QStringLiteral("crm/contacts"));
        } catch (const BrivoApiError &e) {
            out = e;
        }
    };
    auto running = attempt(failure);
    const auto count = [this]() { return logged("/api/v1/crm/contacts/").size(); };
    ASSERT_TRUE(waitUntil([&]() { return count() == 1; }));
    ASSERT_TRUE(waitUntil([&]() { return clock.pendingCount() > 0 && clock.nextDelay() == 5000; }));
    clock.advance(4999);
    test::pumpEvents();
    EXPECT_EQ(count(), 1u);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&]() { return count() == 2; }));
    ASSERT_TRUE(waitUntil([&]() { return clock.nextDelay() == 5000; }));
    clock.advance(5000);
    ASSERT_TRUE(waitUntil([&]() { return failure.has_value(); }));
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(failure->status(), 503);
    EXPECT_TRUE(failure->retryable());
    runTask(std::move(running));
}

TEST_F(ApiServiceTest, EveryPostAttemptHasAFreshKeyAppliedOnce)
{
    signIn(a, 3600);
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault({{"kind", "unavailable"},
                      {"method", "POST"},
                      {"path_prefix", "/api/v1/crm/contacts/"},
                      {"times", 1},
                      {"retry_after_s", 1}});
    std::optional<Json> row;
    auto create = [](std::optional<Json> &out) -> QCoro::Task<> {
        Json data = {{"nom", "Unique-7731"}};
        out = co_await BrivoApi::instance().create(QStringLiteral("crm/contacts"), data);
    };
    auto running = create(row);
    ASSERT_TRUE(waitUntil([&]() { return clock.nextDelay() == 1000; }));
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([&]() { return row.has_value(); }));
    runTask(std::move(running));

    const std::vector<Json> posts = logged("/api/v1/crm/contacts/", "POST");
    ASSERT_EQ(posts.size(), 2u);
    const std::string first = posts[0]["headers"].value("Idempotency-Key", "");
    const std::string second = posts[1]["headers"].value("Idempotency-Key", "");
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(second.size(), 12u);
    EXPECT_NE(first, second);

    // The same key again is answered from the service's record, not applied a second time.
    const QString access = stored(SecureStorage::accessKey(a)).value();
    const auto replay = service.request("POST", QStringLiteral("/api/v1/crm/contacts/"),
                                        Json{{"nom", "Unique-7731"}},
                                        {{"Authorization", "Bearer " + access.toUtf8()},
                                         {"Idempotency-Key", QByteArray::fromStdString(second)}});
    EXPECT_EQ(replay.header("Idempotent-Replayed"), "true");
    ListOptions search;
    search.search = QStringLiteral("Unique-7731");
    Clock::setInstance(nullptr);
    EXPECT_EQ(
        runTask(BrivoApi::instance().list(QStringLiteral("crm/contacts"), search)).items.size(),
        1u);
}

TEST_F(ApiServiceTest, HungRefreshEndsAtTheReceiveLimitAndFreesTheServer)
{
    const test::ServiceTokens old = signIn(a, -30);
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault({{"kind", "slow"}, {"method", "POST"}, {"path_prefix", "/accounts/refresh/"}});
    std::optional<BrivoApiError> failure;
    auto read = [](std::optional<BrivoApiError> &out) -> QCoro::Task<> {
        try {
            co_await BrivoApi::instance().get(QStringLiteral("crm/contacts"), QStringLiteral("1"));
        } catch (const BrivoApiError &e) {
            out = e;
        }
    };
    auto running = read(failure);
    ASSERT_TRUE(waitUntil([&]() { return logged("/accounts/refresh/").size() == 1; }));
    // The refresh is held by the service: only the receive limit ends it.
    ASSERT_TRUE(waitUntil([&]() { return clock.nextDelay() == 30000; }));
    clock.advance(29999);
    test::pumpEvents();
    EXPECT_FALSE(failure);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&]() { return failure.has_value(); }));
    runTask(std::move(running));
    EXPECT_EQ(failure->status(), 401);
    EXPECT_EQ(failure->message(), QStringLiteral("Le jeton a expiré."));
    EXPECT_EQ(stored(SecureStorage::refreshKey(a)), old.refresh);  // nothing cleared

    // The next 401 starts a new refresh, which now succeeds (the hung one stays held).
    Clock::setInstance(nullptr);
    EXPECT_NO_THROW(
        runTask(BrivoApi::instance().get(QStringLiteral("crm/contacts"), QStringLiteral("1"))));
    EXPECT_EQ(logged("/accounts/refresh/").size(), 2u);
}

TEST_F(ApiServiceTest, ActionTimeoutReplacesTheReceiveLimit)
{
    signIn(a, 3600);
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault(
        {{"kind", "slow"}, {"method", "GET"}, {"path_prefix", "/api/v1/crm/contacts/"}});
    std::optional<BrivoApiError> failure;
    auto read = [](std::optional<BrivoApiError> &out) -> QCoro::Task<> {
        ActionOptions options;
        options.method = "GET";
        options.id = QStringLiteral("1");
        options.timeoutMs = 120000;
        try {
            co_await BrivoApi::instance().action(QStringLiteral("crm/contacts"),
                                                 QStringLiteral("pdf"), options);
        } catch (const BrivoApiError &e) {
            out = e;
        }
    };
    auto running = read(failure);
    ASSERT_TRUE(waitUntil([&]() { return logged("/api/v1/crm/contacts/1/pdf/").size() == 1; }));
    // Once the request is on the wire its own receive limit counts; when the stack does not
    // report a bodiless request as sent, the connect limit passes into it.
    if (clock.nextDelay() == 15000) {
        clock.advance(15000);
        test::pumpEvents();
        EXPECT_FALSE(failure);
    }
    ASSERT_TRUE(waitUntil([&]() { return clock.nextDelay() == 120000; }));
    clock.advance(119999);
    test::pumpEvents();
    EXPECT_FALSE(failure);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&]() { return failure.has_value(); }));
    runTask(std::move(running));
    EXPECT_EQ(failure->status(), 0);
    EXPECT_EQ(failure->code(), QStringLiteral("reseau"));
    const std::vector<Json> gets = logged("/api/v1/crm/contacts/1/pdf/", "GET");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_FALSE(gets[0]["headers"].contains("Idempotency-Key"));
}

TEST_F(ApiServiceTest, InitRewritesTheActiveRecordAndPourReusesClients)
{
    AppPreferences::setActiveServerId(b);  // stored with a trailing "/"
    ActiveServerState::instance().setWorkspace(std::nullopt);
    AppPreferences::setApiUrl(QStringLiteral("http://ignored.example.com"));
    ApiClient::init();
    const QList<SavedServer> servers = AppPreferences::getServers();
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[1].id, b);
    EXPECT_EQ(servers[1].url, service.baseUrl().toString());
    EXPECT_EQ(AppPreferences::getApiUrl(), service.baseUrl().toString());
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), b);
    EXPECT_EQ(SecureStorage::currentServerId(), b);

    EXPECT_EQ(ApiClient::pour(servers[1]), ApiClient::clientPrincipal());
    const auto other = ApiClient::pour(servers[0]);
    EXPECT_NE(other, ApiClient::clientPrincipal());
    EXPECT_EQ(ApiClient::pour(servers[0]), other);
    EXPECT_NE(ApiClient::pour(servers[0].withUrl(QStringLiteral("http://127.0.0.2:9"))), other);

    // No saved server and no address: a placeholder client and no active server.
    AppPreferences::saveServers({});
    AppPreferences::clearActiveServerId();
    AppPreferences::clearApiUrl();
    ApiClient::init();
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), ApiClient::kPlaceholderUrl);
    EXPECT_FALSE(ActiveServerState::instance().activeServerId());
}

TEST_F(ApiServiceTest, RefusalsOfTheServiceArePublished)
{
    signIn(a, 3600);
    ActiveServerState::instance().setWorkspace(QStringLiteral("2"));
    service.addFault(
        {{"kind", "refusal"}, {"status", 423}, {"method", "PATCH"}, {"body", Json::object()}});
    service.addFault(
        {{"kind", "refusal"},
         {"status", 409},
         {"method", "DELETE"},
         {"body",
          {{"brivo_erreur", {{"code", "projet_gele"}}}, {"detail", " Projet en envol. "}}}});
    service.addFault({{"kind", "refusal"},
                      {"status", 403},
                      {"method", "GET"},
                      {"path_prefix", "/api/v1/crm/"},
                      {"body", {{"code", "module_ferme_societe"}, {"application", "crm"}}}});

    BrivoApiError frozen = failureOf(BrivoApi::instance().update(
        QStringLiteral("crm/contacts"), QStringLiteral("1"), Json{{"nom", "x"}}));
    EXPECT_EQ(frozen.message(), RefusProjetGele::kAvisParDefaut);
    EXPECT_EQ(frozen.codeMetier(), QStringLiteral("projet_gele"));
    EXPECT_EQ(ApiClient::instance().projetGele()->message, RefusProjetGele::kAvisParDefaut);

    try {
        runTask(BrivoApi::instance().remove(QStringLiteral("crm/contacts"), QStringLiteral("1")));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Projet en envol."));
        EXPECT_EQ(e.status(), 409);
    }

    const BrivoApiError closed =
        failureOf(BrivoApi::instance().get(QStringLiteral("crm/contacts"), QStringLiteral("1")));
    EXPECT_EQ(closed.status(), 403);
    ASSERT_TRUE(ApiClient::instance().moduleFerme());
    EXPECT_EQ(ApiClient::instance().moduleFerme()->message, ModuleFermeSociete::kMessageParDefaut);
    EXPECT_EQ(ApiClient::instance().moduleFerme()->application, QStringLiteral("crm"));
}

TEST_F(ApiServiceTest, AiConsentResendsTheUploadOnceWhenAccepted)
{
    signIn(a, 3600);
    ActiveServerState::instance().setWorkspace(QStringLiteral("2"));
    MultipartForm form;
    form.addField(QStringLiteral("consigne"), QStringLiteral("Résume ce document"));
    form.addFile(QStringLiteral("fichier"), QStringLiteral("note.txt"), "text/plain",
                 QByteArray(5000, 'x'));
    ActionOptions options;
    options.data = form;

    int asked = 0;
    AccordIA::instance().setDemandeur(
        [&asked](std::optional<Json> textes, std::shared_ptr<HttpClient>) -> QCoro::Task<bool> {
            ++asked;
            co_return textes && textes->contains("titre") && false;
        });
    try {
        runTask(BrivoApi::instance().action(QStringLiteral("assistant"), QStringLiteral("analyse"),
                                            options));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.status(), 403);
        EXPECT_EQ(e.codeMetier(), QStringLiteral("accord_ia_requis"));
    }
    EXPECT_EQ(asked, 1);

    AccordIA::instance().setDemandeur(
        [&asked](std::optional<Json>, std::shared_ptr<HttpClient> client) -> QCoro::Task<bool> {
            ++asked;
            co_await client->post(QStringLiteral("/api/v1/accord-ia/accepter/"), Json::object());
            co_return true;
        });
    const HttpResponse echo = runTask(BrivoApi::instance().action(
        QStringLiteral("assistant"), QStringLiteral("analyse"), options));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(echo.json);
    EXPECT_GT((*echo.json)["body_size"].get<int>(), 5000);
    EXPECT_EQ((*echo.json)["content_type"].get<std::string>().rfind("multipart/form-data", 0), 0u);
    EXPECT_EQ((*echo.json)["workspace"], "root");
    const std::vector<Json> posts = logged("/api/v1/assistant/analyse/", "POST");
    ASSERT_EQ(posts.size(), 3u);  // refused, refused, accepted and re-sent once
    for (const Json &p : posts)
        EXPECT_FALSE(p["headers"].contains("Idempotency-Key"));
}

}  // namespace
}  // namespace brivo
