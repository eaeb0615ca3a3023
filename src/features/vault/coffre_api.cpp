#include "features/vault/coffre_api.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_client.h"

namespace brivo::vault {

namespace {

QCoro::Task<HttpResponse> envoyer(QByteArray methode, QString chemin, HttpBody corps = {},
                                  ResponseType type = ResponseType::Json)
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        throw BrivoApiError::reseau();
    HttpRequest r;
    r.method = std::move(methode);
    r.path = std::move(chemin);
    r.body = std::move(corps);
    r.responseType = type;
    co_return co_await client->fetch(std::move(r));
}

Json objet(const HttpResponse &r)
{
    if (!r.json || !r.json->is_object())
        throw ReponseIllisible("objet JSON attendu");
    return *r.json;
}

}  // namespace

QCoro::Task<ListeCoffres> CoffreApi::coffres()
{
    const HttpResponse r = co_await envoyer("GET", chemins::kCoffres);
    co_return ListeCoffres::fromJson(objet(r));
}

QCoro::Task<std::int64_t> CoffreApi::creer(Json bundle)
{
    const HttpResponse r = co_await envoyer("POST", chemins::kCoffres, std::move(bundle));
    const auto id = intOf(objet(r), "id");
    if (!id)
        throw ReponseIllisible("identifiant du nouveau dossier absent");
    co_return *id;
}

QCoro::Task<Json> CoffreApi::coffre(std::int64_t id)
{
    const HttpResponse r = co_await envoyer("GET", chemins::coffre(id));
    co_return objet(r);
}

QCoro::Task<void> CoffreApi::ajouter(std::int64_t coffre, QString type, Json scelle)
{
    Json corps = {{"entry_type", ss(type)}};
    corps.update(scelle);
    co_await envoyer("POST", chemins::entrees(coffre), std::move(corps));
}

QCoro::Task<void> CoffreApi::remplacer(std::int64_t coffre, std::int64_t entree, Json scelle)
{
    co_await envoyer("PUT", chemins::entree(coffre, entree), std::move(scelle));
}

QCoro::Task<void> CoffreApi::supprimer(std::int64_t coffre, std::int64_t entree)
{
    co_await envoyer("DELETE", chemins::entree(coffre, entree));
}

QCoro::Task<QByteArray> CoffreApi::fichier(std::int64_t coffre, std::int64_t entree)
{
    const HttpResponse r = co_await envoyer(
        "GET", chemins::entree(coffre, entree) + QStringLiteral("blob/"), {}, ResponseType::Bytes);
    co_return r.bytes;
}

QCoro::Task<std::vector<VaultUser>> CoffreApi::utilisateurs()
{
    const HttpResponse r = co_await envoyer("GET", chemins::kUtilisateurs);
    std::vector<VaultUser> out;
    if (r.json && r.json->is_array())
        for (const Json &row : *r.json)
            if (auto u = VaultUser::fromJson(row))
                out.push_back(std::move(*u));
    co_return out;
}

QCoro::Task<void> CoffreApi::partager(std::int64_t coffre, std::int64_t destinataire, Json scelle)
{
    Json corps = {{"recipient_id", destinataire}};
    corps.update(scelle);
    co_await envoyer("POST", chemins::coffre(coffre) + QStringLiteral("share/"), std::move(corps));
}

}  // namespace brivo::vault
