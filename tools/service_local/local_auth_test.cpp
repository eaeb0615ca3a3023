// Accounts, tokens and the realtime hub's handshake of service_local, against the process.

#include "local_test_support.h"

#include <QTcpSocket>

namespace brivo::local::testing {
namespace {

class AuthTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;

    HttpResult refresh(const QString &token)
    {
        return service.request("POST", QStringLiteral("/accounts/refresh/"),
                               Json{{"refresh", token.toStdString()}});
    }
    int meStatus(const QString &access)
    {
        return service.request("GET", QStringLiteral("/accounts/me/"), std::nullopt, bearer(access))
            .status;
    }
};

TEST_F(AuthTest, LoginThenRefreshRotatesTheRefreshToken)
{
    const HttpResult wrong =
        service.request("POST", QStringLiteral("/accounts/login/"),
                        Json{{"email", "camille.durand@brivo-demo.fr"}, {"password", "non"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.json["detail"], "E-mail ou mot de passe incorrect.");

    const HttpResult login = service.request(
        "POST", QStringLiteral("/accounts/login/"),
        Json{{"email", "camille.durand@brivo-demo.fr"}, {"password", "brivo-demo"}});
    ASSERT_EQ(login.status, 200);
    const QString firstRefresh = QString::fromStdString(login.json["refresh"]);
    EXPECT_FALSE(firstRefresh.startsWith(QLatin1String("dvc_")));
    EXPECT_EQ(meStatus(QString::fromStdString(login.json["access"])), 200);

    const HttpResult rotated = refresh(firstRefresh);
    ASSERT_EQ(rotated.status, 200);
    const QString secondRefresh = QString::fromStdString(rotated.json["refresh"]);
    EXPECT_NE(secondRefresh, firstRefresh);
    EXPECT_EQ(meStatus(QString::fromStdString(rotated.json["access"])), 200);

    for (const QString &spent : {firstRefresh, QStringLiteral("n'importe quoi")}) {
        const HttpResult refused = refresh(spent);
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(refused.json["code"], "jeton_invalide");
        EXPECT_TRUE(refused.json["detail"].is_string());
    }
    EXPECT_EQ(refresh(secondRefresh).status, 200);
}

TEST_F(AuthTest, DeviceRefreshTokensReportRevocationAndExpiry)
{
    for (const char *code : {"appareil_revoque", "appareil_expire"}) {
        SCOPED_TRACE(code);
        const auto tokens = service.mintTokens(1, 3600, true);
        EXPECT_TRUE(tokens.refresh.startsWith(QLatin1String("dvc_")));
        const HttpResult ok = refresh(tokens.refresh);
        ASSERT_EQ(ok.status, 200);
        const QString current = QString::fromStdString(ok.json["refresh"]);
        EXPECT_TRUE(current.startsWith(QLatin1String("dvc_")));
        service.revoke(current, QString::fromLatin1(code));
        const HttpResult refused = refresh(current);
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(refused.json["code"], code);
    }
}

// Signing a device out ends its own session only: its refresh and access tokens stop working,
// another device of the same user keeps going.
TEST_F(AuthTest, DeviceSignOutRevokesOnlyThatDevice)
{
    const auto leaving = service.mintTokens(1, 3600, true);
    const auto staying = service.mintTokens(1, 3600, true);
    const HttpResult rotated = refresh(leaving.refresh);
    ASSERT_EQ(rotated.status, 200);
    const QString access = QString::fromStdString(rotated.json["access"]);
    const QString current = QString::fromStdString(rotated.json["refresh"]);

    const HttpResult out = service.request(
        "POST", QStringLiteral("/accounts/appareil/deconnexion/"), Json::object(), bearer(access));
    EXPECT_EQ(out.status, 204);

    EXPECT_EQ(meStatus(access), 401);
    EXPECT_EQ(meStatus(leaving.access), 401);
    const HttpResult refused = refresh(current);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json["code"], "appareil_revoque");

    EXPECT_EQ(meStatus(staying.access), 200);
    EXPECT_EQ(refresh(staying.refresh).status, 200);
}

TEST_F(AuthTest, ExpiredAccessTokenIsRefused)
{
    const auto expired = service.mintTokens(1, -10);
    const HttpResult r = service.request("GET", QStringLiteral("/api/v1/crm/contacts/"),
                                         std::nullopt, bearer(expired.access));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json["code"], "token_not_valid");
    EXPECT_EQ(refresh(expired.refresh).status, 200);  // the refresh token still works
}

// The raw status line of a websocket handshake on /ws/chat/ with this token query.
QByteArray handshakeStatus(const ServiceLocalProcess &service, const QByteArray &query)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(service.port()));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET /ws/chat/" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n");
    brivo::test::waitUntil([&socket]() { return socket.canReadLine(); }, 5000);
    return socket.readLine().trimmed();
}

TEST_F(AuthTest, RealtimeHandshakeNeedsAValidAccessToken)
{
    const auto good = service.mintTokens();
    const auto expired = service.mintTokens(1, -10);
    EXPECT_EQ(handshakeStatus(service, "?token=" + good.access.toUtf8()),
              "HTTP/1.1 101 Switching Protocols");
    for (const QByteArray &query :
         {QByteArray(), QByteArray("?token="), "?token=" + expired.access.toUtf8(),
          "?token=" + good.refresh.toUtf8()}) {
        SCOPED_TRACE(query.toStdString());
        EXPECT_EQ(handshakeStatus(service, query), "HTTP/1.1 401 Unauthorized");
    }

    HubClient refused;
    refused.open(service, expired.access);
    ASSERT_TRUE(refused.waitSettled());
    EXPECT_NE(refused.socket.state(), QAbstractSocket::ConnectedState);

    HubClient hub;
    hub.open(service, good.access);
    ASSERT_TRUE(hub.waitSettled());
    ASSERT_EQ(hub.socket.state(), QAbstractSocket::ConnectedState);
    hub.socket.sendTextMessage(
        QStringLiteral(R"({"type":"set_active_conversation","conversation_id":7})"));
    service.pushFrame({{"type", "notification.new"}, {"titre", "Bonjour"}});
    ASSERT_TRUE(brivo::test::waitUntil([&hub]() { return !hub.frames.empty(); }));
    EXPECT_EQ(hub.frames[0], Json({{"type", "notification.new"}, {"titre", "Bonjour"}}));
    ASSERT_TRUE(brivo::test::waitUntil([this]() { return !service.receivedFrames().empty(); }));
    EXPECT_EQ(service.receivedFrames()[0],
              Json({{"type", "set_active_conversation"}, {"conversation_id", 7}}));
}

}  // namespace
}  // namespace brivo::local::testing
