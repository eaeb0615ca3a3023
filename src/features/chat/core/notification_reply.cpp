#include "features/chat/core/notification_reply.h"

#include "core/api/api_client.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_http.h"

#include <QUrl>
#include <QUuid>

namespace brivo::chat {

QCoro::Task<bool> ReponseNotification::envoyer(std::int64_t conversationId, bool group,
                                               QString text, ChatCrypto *crypto,
                                               std::shared_ptr<HttpClient> client)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    try {
        std::shared_ptr<HttpClient> http = chatClient(client);
        if (!crypto && !E2eeKeyService::isUnlocked()) {
            std::optional<std::int64_t> userId;
            if (const auto &user = AppSession::instance().user())
                userId = user->id;
            if (!userId) {
                const Json me = co_await chatGet(QStringLiteral("/accounts/me/"), {}, http);
                if (me.is_object() && me.contains("id") && me["id"].is_number_integer())
                    userId = me["id"].get<std::int64_t>();
            }
            if (!userId)
                co_return false;
            co_await E2eeKeyService::restoreFromStorage(*userId);
        }
        ChatCrypto &c = crypto ? *crypto : ChatCrypto::instance();
        std::optional<QByteArray> key;
        std::int64_t version = 1;
        if (group) {
            co_await c.loadGroupKeys(conversationId);
            version = c.currentVersion(conversationId);
            if (version != 0)
                key = c.gdk(conversationId, version);
        } else {
            key = co_await c.sharedKey(conversationId);
        }
        if (!key)
            co_return false;
        // The text itself, not a JSON payload: readers take it as a plain text message.
        const SealedText sealed = ChatCrypto::seal(*key, trimmed);
        Json body = Json::object();
        body[group ? "group_id" : "recipient_id"] = conversationId;
        body["encrypted_content"] = ss(sealed.ct);
        body["nonce"] = ss(sealed.nonce);
        if (group)
            body["key_version"] = version;
        body["client_id"] = ss(QUuid::createUuid().toString(QUuid::WithoutBraces));
        co_await chatPost(QStringLiteral("/chat/send/"), std::move(body), http);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ReponseNotification::envoyerSurInstance(std::int64_t conversationId, bool group,
                                                          QStringList hosts, QString text)
{
    std::optional<SavedServer> server;
    for (const SavedServer &s : AppPreferences::getServers()) {
        const QString host = QUrl(s.url).host().toLower();
        if (!host.isEmpty() && hosts.contains(host)) {
            server = s;
            break;
        }
    }
    if (!server)
        co_return false;
    std::unique_ptr<ChatCrypto> crypto;
    std::shared_ptr<HttpClient> client;
    try {
        const auto stored = co_await SecureStorage::chatPrivKeyDeServeur(server->id);
        if (!stored)
            co_return false;
        SecretBytes priv = E2eeHelper::fromBase64Secret(stored->cle);
        client = ApiClient::pour(*server);
        crypto =
            ChatCrypto::pourInstance(client, QUrl(server->url).host().toLower(), std::move(priv));
    } catch (...) {
        co_return false;
    }
    const bool sent =
        co_await envoyer(conversationId, group, std::move(text), crypto.get(), client);
    co_return sent;
}

}  // namespace brivo::chat
