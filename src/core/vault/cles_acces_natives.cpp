#include "core/vault/cles_acces_natives.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/channel_errors.h"
#include "core/channels/method_channel.h"
#include "core/crypto/liaison_service.h"

namespace brivo {

namespace {

const QString kAnnule = QStringLiteral("annule");

QString texteDe(const ChannelMap &m, const char *cle)
{
    const ChannelValue *v = m.find(QString::fromLatin1(cle));
    return v && v->isString() ? v->toString() : QString();
}

// The platform's answer; none when the user cancelled. No handler: "indisponible".
QCoro::Task<std::optional<ChannelMap>> ceremonie(QString methode, ChannelValue arguments)
{
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        throw ChannelError(ClesAccesNatives::kIndisponible);
    const MethodChannel canal(ClesAccesNatives::kCanal, m);
    ChannelValue reponse;
    try {
        reponse = co_await canal.invokeMethod(std::move(methode), std::move(arguments));
    } catch (const ChannelNotImplemented &) {
        throw ChannelError(ClesAccesNatives::kIndisponible);
    } catch (const ChannelError &e) {
        if (e.code() == kAnnule)
            co_return std::nullopt;
        throw;
    }
    if (reponse.isNull())
        co_return std::nullopt;
    if (!reponse.isMap())
        throw ChannelError(QStringLiteral("echec"), QStringLiteral("Réponse inattendue"));
    co_return reponse.toMap();
}

ChannelValue texte(const Json &obj, const char *cle)
{
    return ChannelValue(textOf(obj, cle).value_or(QString()));
}

// JSON bodies are built outside the coroutines: GCC 12 cannot keep a literal's array inside
// an initializer list in a coroutine frame.
Json corpsOptionsAjout(const QString &motDePasse) { return Json{{"mot_de_passe", ss(motDePasse)}}; }

Json corpsAjout(Json credential, const QString &nom)
{
    return Json{{"credential", std::move(credential)}, {"nom", ss(nom)}};
}

}  // namespace

Json ClesAccesNatives::credential(const ChannelMap &natif)
{
    Json response = Json::object();
    response["clientDataJSON"] = ss(texteDe(natif, "clientDataJSON"));
    const ChannelValue *attestation = natif.find(QStringLiteral("attestationObject"));
    if (attestation && !attestation->isNull()) {
        response["attestationObject"] = ss(attestation->toString());
        response["transports"] = Json::array({"internal", "hybrid"});
    } else {
        response["authenticatorData"] = ss(texteDe(natif, "authenticatorData"));
        response["signature"] = ss(texteDe(natif, "signature"));
        const ChannelValue *handle = natif.find(QStringLiteral("userHandle"));
        if (handle && !handle->isNull())
            response["userHandle"] = ss(handle->toString());
    }
    return Json{{"id", ss(texteDe(natif, "id"))},
                {"rawId", ss(texteDe(natif, "rawId"))},
                {"type", "public-key"},
                {"response", response},
                {"clientExtensionResults", Json::object()}};
}

QCoro::Task<std::optional<Json>> ClesAccesNatives::connecter(std::shared_ptr<HttpClient> client)
{
    const HttpResponse options = co_await client->post(
        QStringLiteral("/accounts/cles-acces/connexion/options/"), HttpBody{});
    const Json o = options.json && options.json->is_object() ? *options.json : Json::object();
    ChannelMap args;
    args.insert(QStringLiteral("rpId"), texte(o, "rpId"));
    args.insert(QStringLiteral("challenge"), texte(o, "challenge"));
    const std::optional<ChannelMap> natif =
        co_await ceremonie(QStringLiteral("connecter"), ChannelValue(std::move(args)));
    if (!natif)
        co_return std::nullopt;
    Json body = AppareilInfo::lire();
    if (!body.is_object())
        body = Json::object();
    body["credential"] = credential(*natif);
    const HttpResponse reponse =
        co_await client->post(QStringLiteral("/accounts/cles-acces/connexion/"), HttpBody(body));
    std::optional<Json> tokens;
    if (reponse.json && reponse.json->is_object())
        tokens = *reponse.json;
    else
        tokens = Json::object();
    co_return tokens;
}

QCoro::Task<bool> ClesAccesNatives::ajouter(std::shared_ptr<HttpClient> client, QString motDePasse,
                                            QString nom)
{
    const HttpResponse options =
        co_await client->post(QStringLiteral("/api/v1/compte/cles-acces/options/"),
                              HttpBody(corpsOptionsAjout(motDePasse)));
    const Json o = options.json && options.json->is_object() ? *options.json : Json::object();
    const Json *rp = member(o, "rp");
    const Json *user = member(o, "user");
    ChannelMap args;
    args.insert(QStringLiteral("rpId"), rp ? texte(*rp, "id") : ChannelValue(QString()));
    args.insert(QStringLiteral("challenge"), texte(o, "challenge"));
    args.insert(QStringLiteral("userId"), user ? texte(*user, "id") : ChannelValue(QString()));
    args.insert(QStringLiteral("nom"), user ? texte(*user, "name") : ChannelValue(QString()));
    const std::optional<ChannelMap> natif =
        co_await ceremonie(QStringLiteral("creer"), ChannelValue(std::move(args)));
    if (!natif)
        co_return false;
    const Json body = corpsAjout(credential(*natif), nom);
    co_await client->post(QStringLiteral("/api/v1/compte/cles-acces/ajouter/"), HttpBody(body));
    co_return true;
}

}  // namespace brivo
