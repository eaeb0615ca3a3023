// Faults injected through the control interface of service_local, seen by real clients.

#include "local_test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace brivo::local::testing {
namespace {

class FaultsTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;
    QString access = service.mintTokens().access;
    const QString contacts = QStringLiteral("/api/v1/crm/contacts/");

    HttpResult getContacts() { return service.request("GET", contacts, std::nullopt, bearer(access, "1")); }
};

TEST_F(FaultsTest, ExpiredTokenFaultMatchesMethodAndPathAndWearsOut)
{
    service.addFault({{"kind", "expired_token"}, {"method", "POST"}, {"path_prefix", "/api/v1/crm/"}});
    service.addFault({{"kind", "expired_token"}, {"path_prefix", "/api/v1/crm/"}, {"times", 2}});
    EXPECT_EQ(service.request("GET", QStringLiteral("/accounts/me/"), std::nullopt, bearer(access)).status, 200);
    for (int i = 0; i < 2; ++i) {
        const HttpResult r = getContacts();
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(r.json, Json({{"detail", "Le jeton a expiré."}, {"code", "token_not_valid"}}));
    }
    EXPECT_EQ(getContacts().status, 200);
    EXPECT_EQ(service.request("POST", contacts, Json{{"nom", "A"}}, bearer(access, "1")).status, 401);
    EXPECT_EQ(service.request("POST", contacts, Json{{"nom", "A"}}, bearer(access, "1")).status, 201);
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
    service.addFault({{"kind", "redirect"}, {"status", 308}, {"location", other.toStdString()},
                      {"path_prefix", "/api/v1/crm/"}});
    const HttpResult moved = service.request("GET", contacts + QStringLiteral("?page_size=2"), std::nullopt,
                                             bearer(access, "1"));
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

TEST_F(FaultsTest, DroppedRealtimeSocketIsSeenByTheClient)
{
    HubClient hub;
    hub.open(service, access);
    ASSERT_TRUE(hub.waitSettled());
    ASSERT_EQ(hub.socket.state(), QAbstractSocket::ConnectedState);
    service.dropWebSockets();
    ASSERT_TRUE(brivo::test::waitUntil([&hub]() { return hub.disconnected; }));
    // No close frame came: the client saw the connection break.
    EXPECT_EQ(hub.socket.error(), QAbstractSocket::RemoteHostClosedError) << hub.error.toStdString();
}

}  // namespace
}  // namespace brivo::local::testing
