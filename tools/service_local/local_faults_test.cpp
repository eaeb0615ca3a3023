// Faults injected through the control interface of service_local, seen by real clients.

#include "local_test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <functional>

namespace brivo::local::testing {
namespace {

class FaultsTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;
    QString access = service.mintTokens().access;
    const QString contacts = QStringLiteral("/api/v1/crm/contacts/");

    HttpResult getContacts()
    {
        return service.request("GET", contacts, std::nullopt, bearer(access, "1"));
    }
};

TEST_F(FaultsTest, ExpiredTokenFaultMatchesMethodAndPathAndWearsOut)
{
    service.addFault(
        {{"kind", "expired_token"}, {"method", "POST"}, {"path_prefix", "/api/v1/crm/"}});
    service.addFault({{"kind", "expired_token"}, {"path_prefix", "/api/v1/crm/"}, {"times", 2}});
    EXPECT_EQ(service.request("GET", QStringLiteral("/accounts/me/"), std::nullopt, bearer(access))
                  .status,
              200);
    for (int i = 0; i < 2; ++i) {
        const HttpResult r = getContacts();
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(r.json, Json({{"detail", "Le jeton a expiré."}, {"code", "token_not_valid"}}));
    }
    EXPECT_EQ(getContacts().status, 200);
    EXPECT_EQ(service.request("POST", contacts, Json{{"nom", "A"}}, bearer(access, "1")).status,
              401);
    EXPECT_EQ(service.request("POST", contacts, Json{{"nom", "A"}}, bearer(access, "1")).status,
              201);
}

TEST_F(FaultsTest, UnavailableAnswersARetryableBody)
{
    service.addFault({{"kind", "unavailable"}, {"path_prefix", "/api/v1/"}, {"retry_after_s", 4}});
    const HttpResult r = getContacts();
    EXPECT_EQ(r.status, 503);
    const Json &e = r.json["brivo_erreur"];
    EXPECT_EQ(e["code"], "indisponible");
    EXPECT_EQ(e["reessayable"], true);
    EXPECT_EQ(e["reessayer_dans"], 4);
    EXPECT_TRUE(e["message"].is_string());
    EXPECT_EQ(getContacts().status, 200);
}

TEST_F(FaultsTest, RedirectPointsToAnotherOriginThatAlsoAnswers)
{
    const QString other = QStringLiteral("http://localhost:%1").arg(service.port());
    service.addFault({{"kind", "redirect"},
                      {"status", 308},
                      {"location", other.toStdString()},
                      {"path_prefix", "/api/v1/crm/"}});
    const HttpResult moved = service.request("GET", contacts + QStringLiteral("?page_size=2"),
                                             std::nullopt, bearer(access, "1"));
    EXPECT_EQ(moved.status, 308);
    const QString location = QString::fromUtf8(moved.header("Location"));
    EXPECT_EQ(location, other + contacts + QStringLiteral("?page_size=2"));
    const HttpResult there = service.request("GET", location, std::nullopt, bearer(access, "1"));
    ASSERT_EQ(there.status, 200);
    EXPECT_TRUE(QString::fromStdString(there.json["next"]).startsWith(other + contacts));
}

TEST_F(FaultsTest, SlowAnswerIsHeldUntilReleased)
{
    service.addFault({{"kind", "slow"}, {"path_prefix", contacts.toStdString()}});
    QNetworkAccessManager nam;
    QNetworkRequest req(service.url(contacts));
    req.setRawHeader("Authorization", "Bearer " + access.toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.get(req));
    ASSERT_TRUE(brivo::test::waitUntil([this]() { return !service.requestLog().empty(); }));
    brivo::test::pumpEvents();
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(service.requestLog()[0]["path"], contacts.toStdString());

    service.release();
    ASSERT_TRUE(brivo::test::waitUntil([&reply]() { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

TEST_F(FaultsTest, DroppedConnectionIsANetworkError)
{
    // The network stack resends once on a connection closed before any answer, so the fault
    // must outlast that retry.
    service.addFault({{"kind", "drop"}, {"path_prefix", contacts.toStdString()}, {"times", 3}});
    const HttpResult r = getContacts();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.networkError, int(QNetworkReply::RemoteHostClosedError));
    service.reset();
    EXPECT_EQ(getContacts().status, 200);
}

TEST_F(FaultsTest, BrokenAnswersAreWrittenAsAnnounced)
{
    // The raw bytes of one answer, read until the service closes or `limit` bytes came.
    const auto rawAnswer = [this](qint64 limit) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(service.port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write("GET " + contacts.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray got;
        while (got.size() < limit && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000)))
            got += socket.read(limit - got.size());
        return got;
    };
    struct Row {
        const char *name;
        Json fault;
        qint64 limit;
        std::function<void(const QByteArray &)> check;
    };
    const std::vector<Row> rows = {
        {"deep JSON",
         {{"kind", "deep_json"}, {"status", 400}, {"depth", 1000}},
         1 << 20,
         [](const QByteArray &a) {
             EXPECT_TRUE(a.startsWith("HTTP/1.1 400"));
             EXPECT_TRUE(
                 a.endsWith(R"({"detail":)" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}"));
         }},
        {"lying length",
         {{"kind", "lying_length"}, {"length", 1000}},
         1 << 20,
         [](const QByteArray &a) {
             EXPECT_TRUE(a.contains("\r\nContent-Length: 1000\r\n"));
             EXPECT_TRUE(a.endsWith("\r\n\r\n{\"a\":1}"));
         }},
        {"huge header",
         {{"kind", "huge_header"}, {"length", 300000}},
         1 << 20,
         [](const QByteArray &a) {
             EXPECT_TRUE(a.contains("\r\nX-Remplissage: " + QByteArray(300000, 'a') + "\r\n"));
             EXPECT_TRUE(a.endsWith("{\"a\":1}"));
         }},
        {"endless body",
         {{"kind", "endless_body"}},
         4 << 20,
         [](const QByteArray &a) {
             EXPECT_TRUE(a.contains("\r\nTransfer-Encoding: chunked\r\n"));
             EXPECT_EQ(a.size(), 4 << 20);  // still coming
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Json fault = row.fault;
        fault["path_prefix"] = contacts.toStdString();
        service.addFault(fault);
        row.check(rawAnswer(row.limit));
        service.reset();
    }
}

TEST_F(FaultsTest, DroppedRealtimeSocketIsSeenByTheClient)
{
    HubClient hub;
    hub.open(service, access);
    ASSERT_TRUE(hub.waitSettled());
    ASSERT_EQ(hub.socket.state(), QAbstractSocket::ConnectedState);
    service.dropWebSockets();
    ASSERT_TRUE(brivo::test::waitUntil([&hub]() { return hub.disconnected; }));
    // No close frame came: the client saw the connection break.
    EXPECT_EQ(hub.socket.error(), QAbstractSocket::RemoteHostClosedError)
        << hub.error.toStdString();
}

}  // namespace
}  // namespace brivo::local::testing
