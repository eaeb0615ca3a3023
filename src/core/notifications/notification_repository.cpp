#include "core/notifications/notification_repository.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"

namespace brivo {

namespace {
// An answer that must be a JSON object.
Json objet(const HttpResponse &r)
{
    if (!r.json || !r.json->is_object())
        throw BrivoApiError(r.status, QStringLiteral("reponse"),
                            BrivoApiError::defaultMessage(r.status));
    return *r.json;
}
}  // namespace

NotificationRepository::Client NotificationRepository::ou(Client client)
{
    if (client)
        return client;
    Client principal = ApiClient::clientPrincipal();
    if (!principal)
        throw BrivoApiError::reseau();
    return principal;
}

QCoro::Task<HttpResponse> NotificationRepository::envoyer(QByteArray method, QString path,
                                                          HttpBody body, Client client)
{
    const Client c = ou(std::move(client));
    HttpRequest req;
    req.method = std::move(method);
    req.path = std::move(path);
    req.body = std::move(body);
    co_return co_await c->fetch(std::move(req));
}

QCoro::Task<std::int64_t> NotificationRepository::fetchUnreadCount(bool centre, Client client)
{
    const Client c = ou(std::move(client));
    QList<QPair<QString, QString>> query;
    if (centre)
        query.append({QStringLiteral("centre"), QStringLiteral("1")});
    const HttpResponse r = co_await c->get(QStringLiteral("/notifications/count/"), query);
    co_return r.json ? intOf(*r.json, "count").value_or(0) : 0;
}

QCoro::Task<Json> NotificationRepository::registerDeviceToken(QString token, QString deviceName,
                                                              bool cumulee, Client client)
{
    Json body = Json::object();
    body["token"] = ss(token);
    body["platform"] = "macos";
    body["environment"] = "production";
    if (!deviceName.isEmpty())
        body["device_name"] = ss(deviceName);
    body["pastille_cumulee"] = cumulee;
    const HttpResponse r = co_await envoyer("POST", QStringLiteral("/notifications/device-token/"),
                                            std::move(body), std::move(client));
    co_return (r.json && r.json->is_object()) ? *r.json : Json::object();
}

QCoro::Task<std::optional<std::int64_t>> NotificationRepository::markRead(QList<std::int64_t> ids,
                                                                          Client client)
{
    Json liste = Json::array();
    for (std::int64_t id : ids)
        liste.push_back(id);
    Json corps = Json::object();
    corps["ids"] = liste;
    const HttpResponse r = co_await envoyer("POST", QStringLiteral("/notifications/mark-read/"),
                                            corps, std::move(client));
    if (!r.json || !r.json->is_object())
        co_return std::nullopt;
    const Json *count = member(*r.json, "count");
    if (!count || !count->is_number_integer())
        co_return std::nullopt;
    co_return count->get<std::int64_t>();
}

QCoro::Task<void> NotificationRepository::marquerConversationLue(Client client, bool groupe,
                                                                 std::int64_t conversationId)
{
    const QString path = groupe
                             ? QStringLiteral("/chat/groups/%1/mark-read/").arg(conversationId)
                             : QStringLiteral("/chat/messages/mark-read/%1/").arg(conversationId);
    co_await envoyer("POST", path, std::monostate{}, std::move(client));
}

QCoro::Task<void> NotificationRepository::unregisterDeviceTokens(QStringList tokens)
{
    Json liste = Json::array();
    for (const QString &t : tokens)
        liste.push_back(ss(t));
    try {
        Json corps = Json::object();
        corps["tokens"] = liste;
        co_await envoyer("POST", QStringLiteral("/notifications/device-token/unregister/"), corps);
    } catch (const HttpError &) {
    }
}

QCoro::Task<Json> NotificationRepository::fetchCentreRaw()
{
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("centre"), QStringLiteral("1")});
    const HttpResponse r = co_await ou(nullptr)->get(QStringLiteral("/notifications/"), query);
    co_return r.json.value_or(Json());
}

QCoro::Task<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>
NotificationRepository::toutLireDuCentre()
{
    Json corps = Json::object();
    corps["centre"] = true;
    const HttpResponse r =
        co_await envoyer("POST", QStringLiteral("/notifications/mark-read/"), corps);
    if (!r.json || !r.json->is_object())
        co_return std::make_pair(std::nullopt, std::nullopt);
    const auto entier = [&r](const char *cle) -> std::optional<std::int64_t> {
        const Json *v = member(*r.json, cle);
        return (v && v->is_number_integer()) ? std::optional(v->get<std::int64_t>()) : std::nullopt;
    };
    co_return std::make_pair(entier("count"), entier("centre"));
}

QCoro::Task<Json> NotificationRepository::fetchReglages()
{
    co_return objet(co_await ou(nullptr)->get(QStringLiteral("/notifications/reglages/")));
}

QCoro::Task<Json> NotificationRepository::enregistrerReglages(std::optional<Json> types,
                                                              std::optional<Json> societes,
                                                              std::optional<Json> boites)
{
    Json body = Json::object();
    if (types)
        body["types"] = *types;
    if (societes)
        body["societes"] = *societes;
    if (boites)
        body["boites"] = *boites;
    co_return objet(
        co_await envoyer("PATCH", QStringLiteral("/notifications/reglages/"), std::move(body)));
}

QCoro::Task<Json> NotificationRepository::appliquerPrereglage(QString cle)
{
    Json corps = Json::object();
    corps["prereglage"] = ss(cle);
    co_return objet(co_await envoyer("PATCH", QStringLiteral("/notifications/reglages/"), corps));
}

QCoro::Task<Json> NotificationRepository::fetchAppareils()
{
    co_return objet(co_await ou(nullptr)->get(QStringLiteral("/notifications/devices/")));
}

QCoro::Task<std::pair<bool, QString>> NotificationRepository::envoyerTest()
{
    std::optional<HttpResponse> r;
    std::optional<std::pair<bool, QString>> echec;
    try {
        r = co_await envoyer("POST", QStringLiteral("/notifications/test/"), std::monostate{});
    } catch (const HttpError &e) {
        if (!e.response())
            throw;
        const std::optional<QString> message =
            e.response()->json ? textOf(*e.response()->json, "message") : std::nullopt;
        echec = std::make_pair(false, message.value_or(kTestEchoue));
    }
    if (echec)
        co_return *echec;
    const Json corps = r->json.value_or(Json::object());
    co_return std::make_pair(boolOf(corps, "ok").value_or(false),
                             textOf(corps, "message").value_or(QString()));
}

}  // namespace brivo
