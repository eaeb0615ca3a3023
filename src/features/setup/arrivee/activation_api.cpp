#include "features/setup/arrivee/activation_api.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/liaison/lien_liaison.h"
#include "core/session/app_session.h"
#include "features/setup/arrivee/adoption_commune.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace brivo::setup {

namespace {

HttpRequest requete(const char *method, const QString &path, HttpBody body = {},
                    QList<QPair<QString, QString>> query = {})
{
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = std::move(query);
    request.body = std::move(body);
    return request;
}

Json corpsAvecAppareil(Json corps)
{
    const Json appareil = AppareilInfo::lire();
    for (auto it = appareil.begin(); it != appareil.end(); ++it)
        corps[it.key()] = it.value();
    return corps;
}

}  // namespace

// --- request ---

bool jetonActivationValide(const QString &jeton)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z0-9_-]+\\.[0-9a-f]{64}$"));
    return motif.match(jeton).hasMatch();
}

std::optional<QString> DemandeActivation::pageNavigateur() const
{
    if (!jeton)
        return std::nullopt;
    return adresse + QStringLiteral("/admin/activer/") + *jeton + QStringLiteral("/?navigateur=1");
}

std::optional<DemandeActivation> demandeActivationDepuis(const QString &hote, const QString &t)
{
    const QUrl u(hote, QUrl::StrictMode);
    if (!adresseExterieureAcceptee(u) || !jetonActivationValide(t))
        return std::nullopt;
    return DemandeActivation{normalizeServerUrl(originFromUri(u)), t, {}, {}};
}

std::optional<DemandeActivation> analyserLienActivation(const QUrl &lien)
{
    if (!adresseExterieureAcceptee(lien))
        return std::nullopt;
    const QStringList segments = lien.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 3 || segments[0] != QLatin1String("admin")
        || segments[1] != QLatin1String("activer")
        || QUrlQuery(lien).queryItemValue(QStringLiteral("navigateur")) == QLatin1String("1")
        || !jetonActivationValide(segments[2]))
        return std::nullopt;
    return DemandeActivation{normalizeServerUrl(originFromUri(lien)), segments[2], {}, {}};
}

// --- records ---

InfosActivation InfosActivation::fromJson(const Json &json)
{
    InfosActivation i;
    if (!json.is_object())
        return i;
    i.email = textOf(json, "email").value_or(QString());
    i.prenom = textOf(json, "prenom").value_or(QString());
    i.espace = textOf(json, "espace").value_or(QString());
    if (const auto it = json.find("aides_mot_de_passe"); it != json.end() && it->is_array())
        for (const Json &a : *it)
            i.aidesMotDePasse.append(a.is_string() ? qs(a.get<std::string>()) : qs(a.dump()));
    if (const auto it = json.find("chiffrement_min"); it != json.end() && it->is_number())
        i.chiffrementMin = int(std::clamp(it->get<double>(), 0.0, 1024.0));
    return i;
}

SessionActivation SessionActivation::fromJson(const Json &json)
{
    const std::optional<QString> access = json.is_object() ? textOf(json, "access") : std::nullopt;
    const std::optional<QString> refresh =
        json.is_object() ? textOf(json, "refresh") : std::nullopt;
    const auto user = json.is_object() ? json.find("user") : json.end();
    if (!access || !refresh || user == json.end() || !user->is_number())
        throw RefusActivation(RefusActivation::kEchec, QStringLiteral("reseau"));
    SessionActivation s;
    s.access = *access;
    s.refresh = *refresh;
    s.user = std::int64_t(user->get<double>());
    s.email = textOf(json, "email").value_or(QString());
    return s;
}

// --- refusals ---

RefusActivation::RefusActivation(QString message, QString code)
    : message_(std::move(message)),
      code_(std::move(code)),
      what_((code_ + QStringLiteral(": ") + message_).toStdString())
{
}

bool RefusActivation::definitif() const
{
    return code_ == QLatin1String("expire") || code_ == QLatin1String("deja_utilise")
           || code_ == QLatin1String("deja_active") || code_ == QLatin1String("invalide");
}

RefusActivation RefusActivation::depuis(std::exception_ptr erreur)
{
    const QString reseau = QStringLiteral("reseau");
    try {
        std::rethrow_exception(erreur);
    } catch (const RefusActivation &r) {
        return r;
    } catch (const RefusLiaison &r) {
        return RefusActivation(r.message(), reseau);
    } catch (const HttpError &e) {
        if (!e.response() || e.status() == 0)
            return RefusActivation(kInjoignable, reseau);
        const std::optional<Json> &body = e.response()->json;
        if (body && body->is_object()) {
            if (const auto it = body->find("erreurs");
                it != body->end() && it->is_array() && !it->empty()) {
                QStringList lignes;
                for (const Json &x : *it)
                    lignes.append(x.is_string() ? qs(x.get<std::string>()) : qs(x.dump()));
                return RefusActivation(lignes.join(QLatin1Char('\n')), QStringLiteral("saisie"));
            }
            const std::optional<QString> detail = textOf(*body, "detail");
            if (detail && !detail->isEmpty()) {
                const auto code = body->find("code");
                QString c;
                if (code != body->end() && !code->is_null())
                    c = code->is_string() ? qs(code->get<std::string>()) : qs(code->dump());
                return RefusActivation(*detail, c.isEmpty() ? QStringLiteral("refus") : c);
            }
        }
        if (e.status() >= 500)
            return RefusActivation(kPassager, reseau);
        return RefusActivation(kEchec, reseau);
    } catch (...) {
        return RefusActivation(kEchec, reseau);
    }
}

// --- calls ---

QCoro::Task<InfosActivation> ActivationApi::consulter(QString adresse, QString jeton)
{
    try {
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(adresse);
        HttpRequest rq = requete("GET", QStringLiteral("/api/v1/activation/"), {},
                                 {{QStringLiteral("jeton"), jeton}});
        const HttpResponse r = co_await client->fetch(std::move(rq));
        co_return InfosActivation::fromJson(r.json.value_or(Json()));
    } catch (...) {
        throw RefusActivation::depuis(std::current_exception());
    }
}

QCoro::Task<SessionActivation> ActivationApi::reprendre(QString adresse, QString email,
                                                        QString motDePasse)
{
    try {
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(adresse);
        HttpRequest rq =
            requete("POST", QStringLiteral("/api/v1/activation/reprendre/"),
                    corpsAvecAppareil(Json{{"email", ss(email)}, {"password", ss(motDePasse)}}));
        const HttpResponse r = co_await client->fetch(std::move(rq));
        co_return SessionActivation::fromJson(r.json.value_or(Json()));
    } catch (...) {
        throw RefusActivation::depuis(std::current_exception());
    }
}

QCoro::Task<SessionActivation> ActivationApi::poserMotDePasse(QString adresse, QString jeton,
                                                              QString motDePasse,
                                                              QString confirmation)
{
    try {
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(adresse);
        HttpRequest rq = requete("POST", QStringLiteral("/api/v1/activation/mot-de-passe/"),
                                 corpsAvecAppareil(Json{{"jeton", ss(jeton)},
                                                        {"password1", ss(motDePasse)},
                                                        {"password2", ss(confirmation)}}));
        const HttpResponse r = co_await client->fetch(std::move(rq));
        co_return SessionActivation::fromJson(r.json.value_or(Json()));
    } catch (...) {
        throw RefusActivation::depuis(std::current_exception());
    }
}

QCoro::Task<void> ActivationApi::terminer(InstanceVerifiee instance, SessionActivation session,
                                          ClesPreparees cles)
{
    try {
        const SavedServer saved = LiaisonService::enregistrerInstance(instance);
        if (AppSession::instance().user()) {
            co_await arreterNotifications();
            E2eeKeyService::lock();
        }
        QString id = saved.id, url = saved.url, access = session.access, refresh = session.refresh;
        co_await activerServeur(std::move(id), std::move(url), std::move(access),
                                std::move(refresh));
        const std::int64_t userId = session.user;
        co_await E2eeKeyService::envoyerCles(std::move(cles), userId);
        std::shared_ptr<HttpClient> principal = ApiClient::clientPrincipal();
        HttpRequest chiffrement =
            requete("POST", QStringLiteral("/api/v1/activation/chiffrement/"));
        co_await principal->fetch(std::move(chiffrement));
        HttpRequest fin = requete("POST", QStringLiteral("/api/v1/activation/fin/"));
        co_await principal->fetch(std::move(fin));
        std::shared_ptr<HttpClient> pourMoi = principal;
        const UserModel user = co_await LiaisonService::moi(std::move(pourMoi));
        AppSession::instance().setUser(user);
    } catch (...) {
        throw RefusActivation::depuis(std::current_exception());
    }
    co_await demarrerNotifications();
}

}  // namespace brivo::setup
