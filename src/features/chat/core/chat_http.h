#pragma once

// The chat's calls on the service: the principal client of the active server (or a given
// one), JSON in and out. Failures throw (HttpError from the client, BrivoApiError without one).

#include "core/api/http_client.h"
#include "core/json/brivo_json.h"

#include <QString>

#include <memory>
#include <optional>

namespace brivo::chat {

using ChatQuery = QList<QPair<QString, QString>>;

[[nodiscard]] std::shared_ptr<HttpClient> chatClient(const std::shared_ptr<HttpClient> &given = {});

QCoro::Task<Json> chatGet(QString path, ChatQuery query = {},
                          std::shared_ptr<HttpClient> client = {});
QCoro::Task<Json> chatSend(QByteArray method, QString path, Json body,
                           std::shared_ptr<HttpClient> client = {});
inline QCoro::Task<Json> chatPost(QString path, Json body = Json::object(),
                                  std::shared_ptr<HttpClient> client = {})
{
    return chatSend("POST", std::move(path), std::move(body), std::move(client));
}

// Chat requests not finished yet (tests wait for none before ending a session).
[[nodiscard]] int chatRequestsInFlight();

// The "detail" text of a failed call's JSON error body, when there is one.
[[nodiscard]] std::optional<QString> chatDetail(std::exception_ptr error);
// The HTTP status of a failed call; 0 without an answer.
[[nodiscard]] int chatStatus(std::exception_ptr error);

}  // namespace brivo::chat
