#pragma once

// Sending a chat message without an open conversation and without the realtime hub: a reply
// typed in a notification (possibly of another saved server) and the messages of AI agent
// steps. One REST call, "/chat/send/"; the answer only tells whether it went.

#include "core/api/http_client.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace brivo::chat {

class ChatCrypto;

class ReponseNotification final {
public:
    ReponseNotification() = delete;
    // True when the service accepted the message; never throws.
    static QCoro::Task<bool> envoyer(std::int64_t conversationId, bool group, QString text,
                                     ChatCrypto *crypto = nullptr,
                                     std::shared_ptr<HttpClient> client = {});
    // For a notification of another saved server, found by its lower-case host.
    static QCoro::Task<bool> envoyerSurInstance(std::int64_t conversationId, bool group,
                                                QStringList hosts, QString text);
};

}  // namespace brivo::chat
