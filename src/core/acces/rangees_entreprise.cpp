#include "core/acces/rangees_entreprise.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_client.h"

#include <QPointer>

namespace brivo {
namespace {

QString chemin(const QString &page, const char *action = nullptr)
{
    QString path = QStringLiteral("/api/v1/rangees-entreprise/") + page + QLatin1Char('/');
    if (action)
        path += QString::fromLatin1(action) + QLatin1Char('/');
    return path;
}

QString texteTrime(const Json &objet, const char *cle)
{
    const Json *v = member(objet, cle);
    return v && !v->is_null() ? asText(*v).trimmed() : QString();
}

QCoro::Task<HttpResponse> poster(QString path)
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        throw BrivoApiError::reseau();
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    HttpResponse response = co_await client->fetch(std::move(request));
    co_return response;
}

}  // namespace

std::optional<RangeesEntreprise> RangeesEntreprise::depuis(const Json &valeur)
{
    if (!valeur.is_object())
        return std::nullopt;
    const QString texte = texteTrime(valeur, "texte");
    if (texte.isEmpty())
        return std::nullopt;
    return RangeesEntreprise{texte, texteTrime(valeur, "action")};
}

QString RangeesEntreprise::libelleAction() const
{
    return action.isEmpty() ? textes_rangees::kDemanderAcces : action;
}

QCoro::Task<std::optional<RangeesEntreprise>> RangeesEntreprise::lire(QString page)
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        co_return std::nullopt;
    std::optional<RangeesEntreprise> resultat;
    try {
        QString path = chemin(page);
        const HttpResponse response = co_await client->get(std::move(path));
        if (response.json && response.json->is_object())
            if (const Json *v = member(*response.json, "rangees_entreprise"))
                resultat = depuis(*v);
    } catch (...) {
        // A banner that cannot be read stays hidden.
    }
    co_return resultat;
}

BandeauRangeesEtat::BandeauRangeesEtat(QString page, QObject *parent)
    : QObject(parent), page_(std::move(page))
{
}

QCoro::Task<> BandeauRangeesEtat::charger()
{
    QPointer<BandeauRangeesEtat> self(this);
    QString page = page_;
    std::optional<RangeesEntreprise> lu = co_await RangeesEntreprise::lire(std::move(page));
    if (!self)
        co_return;
    bandeau_ = std::move(lu);
    emit changed();
}

QCoro::Task<> BandeauRangeesEtat::fermer()
{
    QPointer<BandeauRangeesEtat> self(this);
    const std::optional<RangeesEntreprise> avant = bandeau_;
    bandeau_.reset();
    emit changed();
    bool echec = false;
    try {
        QString path = chemin(page_, "masquer");
        co_await poster(std::move(path));
    } catch (...) {
        echec = true;
    }
    if (!self)
        co_return;
    if (echec) {
        bandeau_ = avant;
        emit changed();
        emit toast(textes_rangees::kEchec, false, false);
    }
    emit masquageTermine();
}

QCoro::Task<> BandeauRangeesEtat::demander()
{
    if (occupe_)
        co_return;
    QPointer<BandeauRangeesEtat> self(this);
    occupe_ = true;
    emit changed();
    bool succes = false;
    QString message;
    std::exception_ptr echec;
    try {
        QString path = chemin(page_, "demander");
        const HttpResponse response = co_await poster(std::move(path));
        const Json corps =
            response.json && response.json->is_object() ? *response.json : Json::object();
        const Json *ok = member(corps, "ok");
        succes = ok && ok->is_boolean() && ok->get<bool>();
        message = texteTrime(corps, "message");
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        const BrivoApiError erreur = BrivoApiError::from(echec);
        const Json corps = erreur.body() ? *erreur.body() : Json::object();
        message =
            member(corps, "message") ? texteTrime(corps, "message") : texteTrime(corps, "detail");
    }
    if (!self)
        co_return;
    occupe_ = false;
    emit changed();
    if (message.isEmpty())
        message = succes ? textes_rangees::kPartie : textes_rangees::kEchec;
    emit toast(message, succes, succes);
}

}  // namespace brivo
