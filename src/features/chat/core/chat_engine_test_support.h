#pragma once

// A signed-in engine for user 1 against the stand-in, and the second user played by the Node
// peer (user 2), for the chat engine's end-to-end tests.

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "core/session/app_session.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sodium.h>

namespace brivo::chat::test_support {

using test::ServiceTokens;

inline const QString kScripts = QStringLiteral(BRIVO_CHAT_SCRIPTS);
inline const QString kPeers = QStringLiteral(BRIVO_PEERS_DIR);

// The Node user; its JSON lines are collected as they come.
class NodeUser final {
public:
    NodeUser(const QString &base, const QString &token, const QStringList &initial, QString dir)
    {
        Json cfg = {{"base", ss(base)},
                    {"token", ss(token)},
                    {"me", 2},
                    {"peerId", 1},
                    {"priv", ss(E2eeHelper::toBase64(privateKey))},
                    {"timeoutMs", 90000}};
        Json list = Json::array();
        for (const QString &t : initial)
            list.push_back(ss(t));
        cfg["initial"] = list;
        const QString path = dir + QStringLiteral("/peer.json");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(toBytes(cfg));
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), kPeers);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this]() {
            while (process.canReadLine())
                if (auto j = parseJson(process.readLine().trimmed()))
                    events.push_back(*j);
        });
        process.start(QStringLiteral("node"),
                      {kScripts + QStringLiteral("/chat_user_peer.js"), path});
    }
    ~NodeUser()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // Waits for an event (`ev`, and `text` when given); false on the safety time-out.
    bool waitFor(const char *ev, const std::optional<QString> &text = std::nullopt)
    {
        return test::waitUntil([&]() { return find(ev, text) != nullptr; }, 60000);
    }
    const Json *find(const char *ev, const std::optional<QString> &text) const
    {
        for (const Json &e : events)
            if (e.value("ev", "") == ev
                && (!text
                    || (e.contains("text") && e["text"].is_string()
                        && qs(e["text"].get<std::string>()) == *text)))
                return &e;
        return nullptr;
    }
    std::vector<QString> texts(const char *ev) const
    {
        std::vector<QString> out;
        for (const Json &e : events)
            if (e.value("ev", "") == ev)
                out.push_back(e.contains("text") && e["text"].is_string()
                                  ? qs(e["text"].get<std::string>())
                                  : QString());
        return out;
    }

    QByteArray privateKey = E2eeHelper::randomBytes(32);
    QProcess process;
    std::vector<Json> events;
};

class ChatEngineFixture : public test::StandInSessionFixture {
protected:
    QTemporaryDir chatRoot;
    QByteArray myPriv = E2eeHelper::randomBytes(32);
    ServiceTokens mine;

    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        ChatDb::setRacine(chatRoot.path());
        UserModel u;
        u.id = 1;
        u.email = QStringLiteral("camille.durand@brivo-demo.fr");
        u.firstName = QStringLiteral("Camille");
        AppSession::instance().setUser(u);
        E2eeKeyService::chargerEnMemoire(SecretBytes(QByteArrayView(myPriv)));
        mine = service->mintTokens(1);
        publishKey(mine.access, myPriv);
    }
    void TearDown() override
    {
        test::runTask(ChatStore::instance().stop());
        // Requests still running would outlive the session's clock and client.
        EXPECT_TRUE(test::waitUntil([]() { return chatRequestsInFlight() == 0; }));
        test::runTask(ChatDb::wipeAll());
        E2eeKeyService::lock();
        ChatDb::setRacine(QString());
        StandInSessionFixture::TearDown();
    }
    void publishKey(const QString &token, const QByteArray &priv)
    {
        const Json record = {
            {"public_key", ss(E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(priv)))},
            {"encrypted_private_key", ss(E2eeHelper::toBase64(E2eeHelper::randomBytes(48)))},
            {"salt", ss(E2eeHelper::toBase64(E2eeHelper::randomBytes(16)))}};
        const auto r = service->request("PUT", QStringLiteral("/chat/crypto/"), record,
                                        {{"Authorization", "Bearer " + token.toUtf8()}});
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
    }
    test::HttpResult as(const ServiceTokens &t, const QByteArray &method, const QString &path,
                        const std::optional<Json> &body = std::nullopt)
    {
        return service->request(method, path, body,
                                {{"Authorization", "Bearer " + t.access.toUtf8()}});
    }
    std::unique_ptr<NodeUser> startPeer(const QStringList &initial = {})
    {
        const ServiceTokens t = service->mintTokens(2);
        auto peer =
            std::make_unique<NodeUser>(service->baseUrl().toString(QUrl::StripTrailingSlash),
                                       t.access, initial, chatRoot.path());
        EXPECT_TRUE(peer->waitFor("ready")) << "the Node user did not start";
        return peer;
    }
    static QString textOf(const MsgPtr &m)
    {
        if (const auto *t = m->content->as<TextContent>())
            return t->text;
        return previewOfContent(*m->content).value_or(QString());
    }
    static bool hasText(const ChatRoom &room, const QString &text)
    {
        for (const MsgPtr &m : room.messages)
            if (textOf(m) == text)
                return true;
        return false;
    }
    void startEngine()
    {
        ChatStore &store = ChatStore::instance();
        test::runTask(store.start());
        ASSERT_TRUE(test::waitUntil([]() { return RealtimeHub::instance().connecte(); }));
    }
};

}  // namespace brivo::chat::test_support
