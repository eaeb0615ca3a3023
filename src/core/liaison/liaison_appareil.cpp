#include "core/liaison/liaison_appareil.h"

#include "core/api/api_client.h"
#include "core/crypto/liaison_service.h"
#include "core/json/brivo_json.h"

#include <QLoggingCategory>

namespace brivo {

Q_LOGGING_CATEGORY(lcLiaisonAppareil, "brivo.liaison.appareil")

namespace {

std::shared_ptr<HttpClient> ou(std::shared_ptr<HttpClient> client)
{
    return client ? std::move(client) : ApiClient::clientPrincipal();
}

QCoro::Task<HttpResponse> appeler(std::shared_ptr<HttpClient> client, QByteArray method,
                                  QString path, HttpBody body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    HttpResponse response = co_await client->fetch(std::move(request));
    co_return response;
}

std::optional<QByteArray> base64Non(const Json &body, std::string_view key)
{
    const std::optional<QString> text = textOf(body, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        text->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return r.decoded;
}

}  // namespace

QCoro::Task<SessionLiee> LiaisonAppareil::lier(std::shared_ptr<HttpClient> client,
                                               std::optional<QString> code,
                                               std::optional<QString> jeton)
{
    Json body = AppareilInfo::lire();
    if (jeton)
        body["jeton"] = ss(*jeton);
    if (code)
        body["code"] = ss(*code);
    SessionLiee session;
    try {
        std::shared_ptr<HttpClient> c = ou(std::move(client));
        QByteArray method("POST");
        QString path = QStringLiteral("/accounts/appareil/lier/");
        HttpBody corps = std::move(body);
        const HttpResponse r =
            co_await appeler(std::move(c), std::move(method), std::move(path), std::move(corps));
        const Json answer = r.json.value_or(Json());
        const std::optional<QString> access =
            answer.is_object() ? textOf(answer, "access") : std::nullopt;
        const std::optional<QString> refresh =
            answer.is_object() ? textOf(answer, "refresh") : std::nullopt;
        if (!access || !refresh)
            throw RefusLiaison(QStringLiteral("erreur"), RefusLiaison::kInattendue);
        session.access = *access;
        session.refresh = *refresh;
        session.mode =
            textOf(answer, "mode").value_or(jeton ? QStringLiteral("qr") : QStringLiteral("code"));
        session.engagement = textOf(answer, "engagement");
    } catch (...) {
        throw RefusLiaison::depuis(std::current_exception());
    }
    co_return session;
}

EtatLiaison LiaisonAppareil::lireEtat(const Json &body)
{
    EtatLiaison e;
    if (!body.is_object())
        return e;
    e.etat = textOf(body, "etat").value_or(QString());
    e.cleNavigateur = base64Non(body, "cle_navigateur");
    e.enveloppe = base64Non(body, "enveloppe");
    e.nonce = base64Non(body, "nonce");
    return e;
}

QCoro::Task<std::optional<EtatLiaison>> LiaisonAppareil::etat(std::shared_ptr<HttpClient> client)
{
    try {
        std::shared_ptr<HttpClient> c = ou(std::move(client));
        QByteArray method("GET");
        QString path = QStringLiteral("/accounts/appareil/liaison/");
        HttpBody corps;
        const HttpResponse r =
            co_await appeler(std::move(c), std::move(method), std::move(path), std::move(corps));
        co_return lireEtat(r.json.value_or(Json()));
    } catch (const HttpError &e) {
        if (e.status() == 404)
            co_return std::nullopt;
        throw;
    }
}

QCoro::Task<void> LiaisonAppareil::poserCleTelephone(QByteArray clePublique,
                                                     std::shared_ptr<HttpClient> client)
{
    std::shared_ptr<HttpClient> c = ou(std::move(client));
    QByteArray method("POST");
    QString path = QStringLiteral("/accounts/appareil/liaison/cle-telephone/");
    HttpBody corps = Json{{"cle_telephone", clePublique.toBase64().toStdString()}};
    co_await appeler(std::move(c), std::move(method), std::move(path), std::move(corps));
}

QCoro::Task<void> LiaisonAppareil::accuserReception(bool ok, std::shared_ptr<HttpClient> client)
{
    try {
        std::shared_ptr<HttpClient> c = ou(std::move(client));
        QByteArray method("POST");
        QString path = QStringLiteral("/accounts/appareil/liaison/recue/");
        HttpBody corps = Json{{"ok", ok}};
        co_await appeler(std::move(c), std::move(method), std::move(path), std::move(corps));
    } catch (const std::exception &e) {
        qCInfo(lcLiaisonAppareil) << "accusé de réception non envoyé :" << e.what();
    }
}

QCoro::Task<std::optional<QString>> LiaisonAppareil::clePubliqueDuCompte(
    std::shared_ptr<HttpClient> client)
{
    try {
        std::shared_ptr<HttpClient> c = ou(std::move(client));
        QByteArray method("GET");
        QString path = QStringLiteral("/chat/crypto/");
        HttpBody corps;
        const HttpResponse r =
            co_await appeler(std::move(c), std::move(method), std::move(path), std::move(corps));
        if (!r.json || !r.json->is_object())
            co_return std::nullopt;
        std::optional<QString> cle = textOf(*r.json, "public_key");
        if (!cle || cle->isEmpty())
            co_return std::nullopt;
        co_return cle;
    } catch (const HttpError &e) {
        if (e.status() == 404)
            co_return std::nullopt;
        throw;
    }
}

}  // namespace brivo
