// The real client (HttpClient, ApiClient, BrivoApi) against a broken or hostile server over
// real HTTP: the stand-in answers what a compromised or impersonated service could send, and
// every answer ends as a clear error, within its bounds, without credentials for other hosts.

#include <QTcpServer>
#include <QTcpSocket>

#include "core/api/api_client.h"
#include "core/api/brivo_api.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

const QString kContacts = QStringLiteral("/api/v1/crm/contacts/");

// A second origin on loopback that records what it is sent and answers `answer`.
class OtherOrigin final {
public:
    explicit OtherOrigin(QByteArray answer) : answer_(std::move(answer))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
                    received_ += socket->readAll();
                    if (received_.contains("\r\n\r\n")) {
                        socket->write(answer_);
                        socket->disconnectFromHost();
                    }
                });
        });
    }
    [[nodiscard]] QString origin() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    [[nodiscard]] const QByteArray &received() const { return received_; }
    [[nodiscard]] bool sawHeader(const QByteArray &name) const
    {
        return received_.toLower().contains("\r\n" + name.toLower() + ':');
    }

private:
    QTcpServer server_;
    QByteArray answer_;
    QByteArray received_;
};

QByteArray answerOf(const QByteArray &statusLine, const QByteArray &body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// How long a broken answer may take to end: the network stack reads ahead of the cap on its own
// thread before an abort lands, which a loaded machine slows down (real time, not the clock).
constexpr int kBroken = 120000;

class HostileServerTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;
    const QString serverId = QStringLiteral("7d1e44c0-srv-h");
    test::ServiceTokens tokens;

    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        SavedServer s;
        s.id = serverId;
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Instance h");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
        tokens = service.mintTokens(1, 3600);
        runTask(SecureStorage::saveTokens(tokens.access, tokens.refresh, serverId));
        ActiveServerState::instance().setWorkspace(QStringLiteral("2"));
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        ApiClient::reset();
        StorageFixture::TearDown();
    }

    std::int64_t rawSent()
    {
        return service.control("GET", QStringLiteral("raw_sent"))["bytes"].get<std::int64_t>();
    }

    std::size_t requestsTo(const std::string &path)
    {
        std::size_t n = 0;
        for (const Json &r : service.requestLog())
            n += r["path"] == path;
        return n;
    }

    static BrivoApiError listFailure(ListOptions options = {})
    {
        try {
            runTask(BrivoApi::instance().list(QStringLiteral("crm/contacts"), options), kBroken);
        } catch (const BrivoApiError &e) {
            return e;
        }
        ADD_FAILURE() << "the list did not fail";
        return BrivoApiError(-2, {}, {});
    }
};

struct HostileAnswer {
    const char *name;
    Json fault;
    // What the HTTP client reports: the kind, and the status when an answer is kept.
    HttpErrorKind kind;
    int httpStatus;
    // What the user is shown.
    int apiStatus;
    QString message;
    std::size_t requestsPerCall = 1;
};

TEST_F(HostileServerTest, EveryBrokenAnswerEndsAsAClearErrorWithinItsBounds)
{
    const QString reseau = BrivoApiError::reseau().message();
    const std::vector<HostileAnswer> rows = {
        {"deep error body",
         {{"kind", "deep_json"}, {"status", 400}, {"depth", 80000}},
         HttpErrorKind::BadResponse,
         400,
         400,
         BrivoApiError::defaultMessage(400)},
        {"deep list",
         {{"kind", "deep_json"}, {"status", 200}, {"depth", 200000}},
         HttpErrorKind::BadResponse,
         200,
         -1,
         texts::kInattendue},
        {"endless chunked body", {{"kind", "endless_body"}}, HttpErrorKind::TooLarge, 0, 0, reseau},
        {"length far beyond the cap",
         {{"kind", "lying_length"}, {"length", 999999999}},
         HttpErrorKind::TooLarge,
         0,
         0,
         reseau},
        {"body shorter than announced",
         {{"kind", "lying_length"}, {"length", 1000}},
         HttpErrorKind::Truncated,
         0,
         0,
         reseau},
        {"one-megabyte header",
         {{"kind", "huge_header"}, {"length", 1 << 20}},
         HttpErrorKind::TooLarge,
         0,
         0,
         reseau},
        {"redirect loop",
         {{"kind", "redirect"},
          {"status", 302},
          {"location", service.url(kContacts).toString().toStdString()}},
         HttpErrorKind::BadResponse,
         302,
         302,
         QStringLiteral("Déplacé."),
         6},
    };
    for (const HostileAnswer &row : rows) {
        SCOPED_TRACE(row.name);
        service.reset();
        Json fault = row.fault;
        fault["method"] = "GET";
        fault["path_prefix"] = kContacts.toStdString();
        fault["times"] = 100;
        service.addFault(fault);
        const std::int64_t sentBefore = rawSent();

        // The HTTP client: the kind of failure, and never a deep value in the answer.
        std::optional<HttpError> failure;
        try {
            const HttpResponse answer =
                runTask(ApiClient::clientPrincipal()->get(kContacts), kBroken);
            EXPECT_EQ(answer.status, row.httpStatus);
            EXPECT_FALSE(answer.json) << "a value nested too deep was accepted";
        } catch (const HttpError &e) {
            failure = e;
        }
        if (row.kind != HttpErrorKind::BadResponse || row.httpStatus >= 300) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind(), row.kind) << failure->what();
            EXPECT_EQ(failure->status(), row.httpStatus);
            if (failure->response() && row.fault["kind"] == "deep_json") {
                EXPECT_FALSE(failure->response()->json);
            }
        }
        // A redirect chain is counted whole. The network stack may send a GET again once when
        // a loaded machine closes its connection early, hence one request of slack.
        const auto withinChain = [](std::size_t n, std::size_t chain, std::size_t calls = 1) {
            return n >= chain && n <= chain + calls;
        };
        if (row.requestsPerCall > 1) {
            EXPECT_TRUE(withinChain(requestsTo(kContacts.toStdString()), row.requestsPerCall))
                << requestsTo(kContacts.toStdString());
        }

        // The user's road: one clear error, nothing retried silently.
        const BrivoApiError shown = listFailure();
        EXPECT_EQ(shown.status(), row.apiStatus);
        EXPECT_EQ(shown.display(), row.message);
        if (row.requestsPerCall > 1) {
            EXPECT_TRUE(
                withinChain(requestsTo(kContacts.toStdString()), 2 * row.requestsPerCall, 2))
                << requestsTo(kContacts.toStdString());
        }

        // The caps stopped the reading: the connection is closed (nothing more is written)
        // and the server wrote little past them. Without the caps it would go on to the
        // deadline, gigabytes later.
        int still = 0;
        std::int64_t last = -1;
        ASSERT_TRUE(waitUntil(
            [&]() {
                const std::int64_t now = rawSent();
                still = now == last ? still + 1 : 0;
                last = now;
                test::pumpEvents();
                return still >= 5;
            },
            kBroken));
        const std::int64_t sent = rawSent() - sentBefore;
        EXPECT_LT(sent, 2 * (http_limits::kMaxJsonBytes + (240 << 20))) << sent;
    }
}

TEST_F(HostileServerTest, RedirectToAnotherOriginCarriesNoCredentials)
{
    OtherOrigin other(answerOf("200 OK", "[]"));
    service.addFault({{"kind", "redirect"},
                      {"status", 302},
                      {"method", "GET"},
                      {"path_prefix", kContacts.toStdString()},
                      {"location", other.origin().toStdString()}});
    const ApiPage page = runTask(BrivoApi::instance().list(QStringLiteral("crm/contacts")));
    EXPECT_TRUE(page.items.empty());
    ASSERT_TRUE(other.received().startsWith("GET /api/v1/crm/contacts/?page_size=30 "))
        << other.received().left(200).toStdString();
    EXPECT_FALSE(other.sawHeader("Authorization"));
    EXPECT_FALSE(other.sawHeader("X-Brivo-Workspace"));
    // Same origin as before the redirect: the server has not moved.
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), service.baseUrl().toString());
    // The service itself saw the token.
    const Json first = service.requestLog()[0];
    EXPECT_EQ(first["headers"].value("Authorization", ""), "Bearer " + tokens.access.toStdString());
}

TEST_F(HostileServerTest, LinksAndRefusalsOfAnotherOriginNeitherGetNorRefreshTheToken)
{
    OtherOrigin other(answerOf("401 Unauthorized", R"({"detail":"Qui es-tu ?"})"));
    ListOptions next;
    next.nextUrl = other.origin() + QStringLiteral("/api/v1/crm/contacts/?page=2");
    const BrivoApiError e = listFailure(next);
    EXPECT_EQ(e.status(), 401);
    ASSERT_FALSE(other.received().isEmpty());
    EXPECT_FALSE(other.sawHeader("Authorization"));
    EXPECT_FALSE(other.sawHeader("X-Brivo-Workspace"));
    EXPECT_EQ(requestsTo("/accounts/refresh/"), 0u);
}

TEST_F(HostileServerTest, DrippingBodyEndsAtTheRequestDeadline)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault({{"kind", "drip"},
                      {"interval_ms", 5},
                      {"length", 1 << 20},
                      {"method", "GET"},
                      {"path_prefix", kContacts.toStdString()}});
    std::optional<BrivoApiError> failure;
    auto read = [](std::optional<BrivoApiError> &out) -> QCoro::Task<> {
        try {
            co_await BrivoApi::instance().list(QStringLiteral("crm/contacts"));
        } catch (const BrivoApiError &e) {
            out = e;
        }
    };
    auto running = read(failure);
    // Each step lets a few bytes arrive, well within the receive limit, then moves time on.
    std::int64_t sent = rawSent();
    while (!failure && clock.elapsedMs() < 2 * http_limits::kDeadlineMs) {
        ASSERT_TRUE(waitUntil([&]() { return rawSent() > sent + 2; }));
        sent = rawSent();
        test::pumpEvents();
        clock.advance(5000);
        test::pumpEvents();
    }
    ASSERT_TRUE(waitUntil([&]() { return failure.has_value(); }));
    runTask(std::move(running));
    EXPECT_GE(clock.elapsedMs(), http_limits::kDeadlineMs);
    EXPECT_LE(clock.elapsedMs(), http_limits::kDeadlineMs + 5000);
    EXPECT_EQ(failure->status(), 0);
    EXPECT_EQ(failure->code(), QStringLiteral("reseau"));
}

TEST_F(HostileServerTest, HugeRetryDelayWaitsAMinuteAtMost)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    service.addFault({{"kind", "unavailable"},
                      {"method", "GET"},
                      {"path_prefix", kContacts.toStdString()},
                      {"retry_after_s", 3000000}});
    std::optional<ApiPage> page;
    auto read = [](std::optional<ApiPage> &out) -> QCoro::Task<> {
        out = co_await BrivoApi::instance().list(QStringLiteral("crm/contacts"));
    };
    auto running = read(page);
    ASSERT_TRUE(waitUntil([&]() { return clock.nextDelay() == 60000; }, 5000))
        << clock.nextDelay() << " " << clock.pendingCount();
    clock.advance(60000);
    ASSERT_TRUE(waitUntil([&]() { return page.has_value(); }));
    runTask(std::move(running));
    EXPECT_EQ(requestsTo(kContacts.toStdString()), 2u);
}

}  // namespace
}  // namespace brivo
