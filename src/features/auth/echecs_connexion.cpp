#include "features/auth/echecs_connexion.h"

#include "core/api/brivo_api_error.h"
#include "core/api/http_types.h"
#include "core/channels/channel_errors.h"

namespace brivo::auth {

EchecConnexion EchecConnexion::lire(std::exception_ptr erreur)
{
    EchecConnexion e;
    try {
        if (erreur)
            std::rethrow_exception(erreur);
    } catch (const HttpError &h) {
        e.http = true;
        if (h.response()) {
            e.status = h.response()->status;
            e.corps = h.response()->json;
        }
    } catch (const BrivoApiError &a) {
        // Status 0 is the client's "no answer"; -1 a failure outside HTTP.
        e.http = a.status() >= 0;
        if (a.status() > 0) {
            e.status = a.status();
            e.corps = a.body();
        }
    } catch (const ChannelError &c) {
        e.codePlateforme = c.code();
    } catch (...) {
    }
    return e;
}

std::optional<QString> EchecConnexion::detailTexte() const
{
    if (!corps || !corps->is_object())
        return std::nullopt;
    const std::optional<QString> d = textOf(*corps, "detail");
    if (!d || d->isEmpty())
        return std::nullopt;
    return d;
}

std::optional<QString> EchecConnexion::premierDetail() const
{
    if (!corps || !corps->is_object())
        return std::nullopt;
    const Json *d = member(*corps, "detail");
    if (!d || !d->is_array() || d->empty())
        return std::nullopt;
    return asText(d->front());
}

QString textes::echecStatut(int status)
{
    return QStringLiteral("La connexion a échoué (erreur ") + QString::number(status)
           + QStringLiteral("). Réessaie ; si ça continue, préviens ton administrateur.");
}

QString textes::injoignableEspace(const QString &nom)
{
    return QStringLiteral("Impossible de joindre ") + nom
           + QStringLiteral(". Vérifie ta connexion internet, puis réessaie.");
}

QString textes::echecEspace(const QString &nom, int status)
{
    return QStringLiteral("La connexion à ") + nom + QStringLiteral(" a échoué (erreur ")
           + QString::number(status) + QStringLiteral("). Réessaie dans un instant.");
}

MessageEchec messageConnexion(const EchecConnexion &e, bool avecServeur)
{
    if (!e.http)
        return {textes::kInattendue, true};
    if (!e.status)
        return {textes::kInjoignable, true};
    const int s = *e.status;
    if (s == 403 && avecServeur && e.corps && e.corps->is_object()
        && textOf(*e.corps, "code") == QStringLiteral("activation_a_terminer"))
        return {std::nullopt, false, true};
    if (s == 401)
        return {textes::kIdentifiants, false};
    if (s == 400 || s == 403)
        if (const std::optional<QString> d = e.detailTexte())
            return {*d, false};
    if (s == 400)
        if (const std::optional<QString> d = e.premierDetail())
            return {*d, false};
    if (s == 429)
        return {textes::kTropDEssais, true};
    if (s < 500)
        return {textes::echecStatut(s), true};
    return {textes::kPassager, true};
}

MessageEchec messageAjout(const EchecConnexion &e, const QString &nom)
{
    if (!e.http)
        return {textes::kInattendue, true};
    if (!e.status)
        return {textes::injoignableEspace(nom), true};
    const int s = *e.status;
    if (s == 401)
        return {textes::kIdentifiants, false};
    return {textes::echecEspace(nom, s), s >= 500};
}

std::optional<MessageEchec> messageCleAcces(const EchecConnexion &e)
{
    if (e.codePlateforme) {
        if (*e.codePlateforme == QLatin1String("indisponible"))
            return MessageEchec{textes::kCleIndisponible, false};
        return MessageEchec{textes::kCleRefusee, false};
    }
    if (!e.http)
        return std::nullopt;
    if (const std::optional<QString> d = e.detailTexte())
        return MessageEchec{*d, !e.status};
    return MessageEchec{textes::kCleInjoignable, !e.status};
}

}  // namespace brivo::auth
