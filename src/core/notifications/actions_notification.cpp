#include "core/notifications/actions_notification.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/notifications/donnees_push.h"
#include "core/notifications/instance_notification.h"
#include "core/notifications/notification_repository.h"
#include "core/notifications/notification_service.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcActions, "brivo.notifications.actions")

using Phrase = ActionsNotification::Phrase;
using Client = ActionsNotification::Client;

const QString kPasDeReponse = QStringLiteral("Le serveur n’a pas répondu.");

QCoro::Task<HttpResponse> poster(Client client, QString path, Json body,
                                 std::optional<std::int64_t> deadlineMs = std::nullopt,
                                 HeaderList headers = {})
{
    HttpRequest req;
    req.method = "POST";
    req.path = std::move(path);
    req.body = std::move(body);
    req.headers = std::move(headers);
    req.deadlineMs = deadlineMs;
    co_return co_await client->fetch(std::move(req));
}

// The display text of a service refusal; `sinon` for a failure without an answer.
QString texteEchec(std::exception_ptr e, const QString &sinon)
{
    try {
        std::rethrow_exception(e);
    } catch (const BrivoApiError &b) {
        return b.display();
    } catch (const HttpError &h) {
        return h.response() ? BrivoApiError::from(h).display() : sinon;
    } catch (...) {
        return sinon;
    }
}

int statutDe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const BrivoApiError &b) {
        return b.status();
    } catch (const HttpError &h) {
        return h.status();
    } catch (...) {
        return -1;
    }
}

std::optional<Json> corpsDe(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const BrivoApiError &b) {
        return b.body();
    } catch (const HttpError &h) {
        if (h.response() && h.response()->json)
            return h.response()->json;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<std::int64_t> entier(const Json &m, const char *cle)
{
    return devInt(member(m, cle));
}

QString texteTape(const Json &message)
{
    if (const Json *t = member(message, "userText"); t && !t->is_null())
        return asText(*t);
    if (const Json *data = member(message, "data"))
        if (const Json *t = member(*data, "userText"); t && !t->is_null())
            return asText(*t);
    return {};
}

bool estActive(const DonneesPush &d) { return InstanceNotification::estActive(d.instanceHotes); }

QCoro::Task<void> marquerLue(DonneesPush d, Client client, bool rafraichir)
{
    if (d.notificationId && client) {
        try {
            const QList<std::int64_t> ids{*d.notificationId};
            co_await NotificationRepository::markRead(ids, client);
        } catch (...) {
        }
    }
    if (rafraichir && estActive(d))
        co_await NotificationService::instance().refreshUnreadCount();
}

QCoro::Task<void> echec(QString titre, QString corps, Json payload)
{
    co_await NotificationService::instance().afficherEchec(std::move(titre), std::move(corps),
                                                           std::move(payload));
}
}  // namespace

ActionsNotification::Crochets &ActionsNotification::crochets()
{
    static Crochets c;
    return c;
}

QString ActionsNotification::nom(const std::optional<QString> &prenom)
{
    return (prenom && !prenom->trimmed().isEmpty()) ? prenom->trimmed() : QStringLiteral("l’agent");
}

QString ActionsNotification::refusAccordIA(const std::optional<QString> &prenom)
{
    return QStringLiteral("Brivo IA n’est pas activée pour toi sur cet appareil. Ouvre ")
           + nom(prenom) + QStringLiteral(" pour l’activer, puis valider son plan.");
}

QString ActionsNotification::couper(const QString &texte)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texte);
    int n = 0;
    while (f.toNextBoundary() != -1) {
        if (++n == kCoupeReponse) {
            const int fin = f.position();
            return fin < texte.size() ? texte.left(fin) + QStringLiteral("…") : texte;
        }
    }
    return texte;
}

QCoro::Task<Phrase> ActionsNotification::repondreGit(Json message, QString texte, Client client)
{
    const Json m = fusionnerData(message);
    if (texte.trimmed().isEmpty())
        co_return std::nullopt;
    const std::optional<std::int64_t> pr = entier(m, "pr_id");
    if (!client || !pr)
        co_return QStringLiteral("Ouvre l’app pour répondre sur cette pull request.");
    const std::optional<std::int64_t> fil = entier(m, "fil_id");
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        if (fil)
            corps["parent"] = *fil;
        corps["corps"] = ss(texte);
        const QString path =
            QStringLiteral("/api/v1/git/pullrequests/%1/%2/")
                .arg(*pr)
                .arg(fil ? QStringLiteral("commenter-ligne") : QStringLiteral("commenter"));
        co_await poster(client, path, corps);
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    try {
        std::rethrow_exception(erreur);
    } catch (const HttpError &h) {
        if (h.response() && h.response()->json)
            if (std::optional<QString> detail = textOf(*h.response()->json, "detail"))
                co_return detail;
        co_return QStringLiteral("Le serveur n’a pas répondu : ta réponse n’est pas partie.");
    } catch (const BrivoApiError &b) {
        co_return b.display();
    } catch (...) {
    }
    co_return QStringLiteral("Ta réponse n’est pas partie.");
}

QCoro::Task<Phrase> ActionsNotification::agirExploitation(Json message, QString actionId,
                                                          Client client)
{
    const Json m = fusionnerData(message);
    if (!client)
        co_return QStringLiteral("Ouvre l’app pour agir sur cette erreur.");
    const std::optional<std::int64_t> erreurId = entier(m, "erreur_id");
    if (!erreurId)
        co_return QStringLiteral("Erreur introuvable.");
    const QString base = QStringLiteral("/api/v1/exploitation/erreurs/%1/").arg(*erreurId);
    std::exception_ptr erreur;
    try {
        if (actionId == QLatin1String("EXPLOIT_ACT_CHANTIER"))
            co_await poster(client, base + QStringLiteral("chantier/"), Json::object());
        else if (actionId == QLatin1String("EXPLOIT_ACT_IGNORER")) {
            Json corps = Json::object();
            corps["etat"] = "ignoree";
            co_await poster(client, base + QStringLiteral("etat/"), corps);
        } else
            co_return QStringLiteral("Action inconnue.");
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    co_return texteEchec(erreur, kPasDeReponse);
}

QCoro::Task<Phrase> ActionsNotification::agirPublication(
    Json message, QString actionId, Client client,
    std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(std::int64_t)> secrets)
{
    const Json m = fusionnerData(message);
    if (!client)
        co_return QStringLiteral("Ouvre l’app pour agir.");
    std::exception_ptr erreur;
    if (actionId == QLatin1String("DEV_OTA_ACT_RETOUR")) {
        const std::optional<std::int64_t> version = entier(m, "version_ota_id");
        if (!version)
            co_return QStringLiteral("Version introuvable.");
        try {
            Json corps = Json::object();
            corps["suspendue"] = true;
            corps["raison"] = "Retour arrière depuis la notification.";
            co_await poster(
                client, QStringLiteral("/api/v1/runner/ota/versions/%1/deploiement/").arg(*version),
                corps);
            co_return std::nullopt;
        } catch (...) {
            erreur = std::current_exception();
        }
        co_return texteEchec(erreur, kPasDeReponse);
    }
    if (actionId != QLatin1String("DEV_STORE_ACT_SORTIE"))
        co_return QStringLiteral("Action inconnue.");
    const std::optional<std::int64_t> projet = entier(m, "projet_id");
    const std::optional<std::int64_t> publication = entier(m, "publication_id");
    if (!projet || !publication)
        co_return QStringLiteral("Publication introuvable.");
    const std::optional<QMap<QString, QString>> valeurs =
        secrets ? co_await secrets(*projet) : std::nullopt;
    if (!valeurs)
        co_return QStringLiteral(
            "Ouvre la Publication pour mettre en ligne : les clés du coffre "
            "se déchiffrent dans l’app.");
    Json cles = Json::object();
    for (const char *cle : {"ASC_KEY_ID", "ASC_ISSUER_ID", "ASC_KEY_P8"}) {
        const QString v = valeurs->value(QString::fromLatin1(cle));
        if (v.isEmpty())
            co_return QStringLiteral("Clés App Store Connect absentes du coffre du projet.");
        cles[cle] = ss(v);
    }
    try {
        Json corps = Json::object();
        corps["projet"] = *projet;
        corps["store"] = "app_store";
        corps["action"] = "sortie";
        corps["publication"] = *publication;
        corps["secrets"] = cles;
        co_await poster(client, QStringLiteral("/api/v1/runner/publications/lancer/"), corps);
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    co_return texteEchec(erreur, kPasDeReponse);
}

QCoro::Task<Phrase> ActionsNotification::agirHebergement(Json message, QString actionId,
                                                         Client client)
{
    const Json m = fusionnerData(message);
    if (!client)
        co_return QStringLiteral("Ouvre l’app pour agir sur ce déploiement.");
    QString path;
    if (actionId == QLatin1String("HEBERG_ACT_RETOUR")) {
        const std::optional<std::int64_t> service = entier(m, "service_id");
        if (!service)
            co_return QStringLiteral("Service introuvable.");
        path = QStringLiteral("/api/v1/hebergement/services/%1/retour/").arg(*service);
    } else if (actionId == QLatin1String("HEBERG_ACT_CONFIRMER")) {
        const std::optional<std::int64_t> deploiement = entier(m, "deploiement_id");
        if (!deploiement)
            co_return QStringLiteral("Déploiement introuvable.");
        path = QStringLiteral("/api/v1/hebergement/deploiements/%1/confirmer/").arg(*deploiement);
    } else {
        co_return QStringLiteral("Action inconnue.");
    }
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        corps["secrets"] = Json::object();
        co_await poster(client, path, corps);
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    co_return texteEchec(erreur, kPasDeReponse);
}

QCoro::Task<Phrase> ActionsNotification::enChantier(Json message, Client client)
{
    const QString ouvrir = QStringLiteral("Ouvre le suivi pour en faire un chantier.");
    const Json m = fusionnerData(message);
    const std::optional<std::int64_t> retour = entier(m, "retour_id");
    if (!retour || !client)
        co_return ouvrir;
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        corps["mode"] = "questions_plan";
        const HttpResponse r = co_await poster(
            client, QStringLiteral("/api/v1/dev/retours/%1/chantier/").arg(*retour), corps);
        if (r.json)
            if (const Json *e = member(*r.json, "erreur"); e && e->is_object())
                if (std::optional<QString> detail = textOf(*e, "detail"))
                    co_return detail;
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    if (statutDe(erreur) == 409)
        co_return QStringLiteral("Déjà trié par un autre développeur.");
    co_return texteEchec(erreur, ouvrir);
}

QCoro::Task<Phrase> ActionsNotification::correctif(Json message, Client client)
{
    const QString ouvrir = QStringLiteral("Ouvre la CI du chantier pour demander un correctif.");
    const Json m = fusionnerData(message);
    const std::optional<std::int64_t> chantier = entier(m, "chantier_id");
    const std::optional<std::int64_t> execution = entier(m, "execution_id");
    if (!chantier || !execution || !client)
        co_return ouvrir;
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        corps["execution"] = *execution;
        co_await poster(
            client, QStringLiteral("/api/v1/dev/chantiers/%1/correctif/").arg(*chantier), corps);
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    if (statutDe(erreur) == 409)
        co_return std::nullopt;
    co_return texteEchec(erreur, ouvrir);
}

QCoro::Task<bool> ActionsNotification::relancer(Json message, Client client)
{
    const std::optional<std::int64_t> travail = entier(fusionnerData(message), "travail_id");
    if (!travail || !client)
        co_return false;
    try {
        co_await poster(client, QStringLiteral("/api/v1/runner/travaux/%1/relancer/").arg(*travail),
                        Json::object());
        co_return true;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> ActionsNotification::repondreDev(Json message, QString actionId, Client client)
{
    const std::optional<PushDev> dev = PushDev::depuis(fusionnerData(message));
    if (!dev || !client)
        co_return false;
    std::optional<Json> contenu;
    if (dev->demandeSorte == QLatin1String("question") && !dev->question.isEmpty()
        && actionId.startsWith(QLatin1String("DEV_OPT_"))) {
        bool ok = false;
        const int n = actionId.mid(8).toInt(&ok);
        if (ok && n >= 0 && n < 4 && !dev->options[std::size_t(n)].isEmpty()) {
            Json reponses = Json::object();
            reponses[ss(dev->question)] = ss(dev->options[std::size_t(n)]);
            contenu = Json::object();
            (*contenu)["answers"] = reponses;
        }
    }
    if (!contenu)
        co_return false;
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        corps["contenu"] = *contenu;
        co_await poster(
            client, QStringLiteral("/api/v1/dev/demandes/%1/repondre/").arg(dev->demandeId), corps);
        co_return true;
    } catch (...) {
        erreur = std::current_exception();
    }
    co_return statutDe(erreur) == 409;
}

QCoro::Task<Phrase> ActionsNotification::validerPlan(
    Client client, std::optional<std::int64_t> espace, std::optional<QString> plan,
    std::optional<QString> prenom, std::optional<std::int64_t> tache, bool validable)
{
    const QString n = nom(prenom);
    if (!validable || !tache || !plan || plan->isEmpty())
        co_return QStringLiteral("Ouvre ") + n + QStringLiteral(" pour le valider.");
    if (!client)
        co_return QStringLiteral("Cet espace n’est plus relié à cet appareil. Ouvre ") + n
            + QStringLiteral(" pour valider son plan.");
    HeaderList headers;
    if (espace)
        headers.append({"X-Brivo-Workspace", QByteArray::number(*espace)});
    std::exception_ptr erreur;
    try {
        Json corps = Json::object();
        corps["genre"] = "tache";
        corps["id"] = *tache;
        corps["plan"] = ss(*plan);
        corps["depuis"] = "push";
        co_await poster(client, QStringLiteral("/api/v1/ai/mes-agents/valider/"), corps,
                        kLimitePlanMs, headers);
        co_return std::nullopt;
    } catch (...) {
        erreur = std::current_exception();
    }
    try {
        std::rethrow_exception(erreur);
    } catch (const HttpError &h) {
        if (h.kind() == HttpErrorKind::Deadline || h.kind() == HttpErrorKind::ConnectTimeout
            || h.kind() == HttpErrorKind::ReceiveTimeout)
            co_return QStringLiteral("Le serveur n’a pas répondu. Ouvre ") + n
                + QStringLiteral(" pour le valider.");
    } catch (...) {
    }
    const std::optional<Json> corps = corpsDe(erreur);
    if (corps && codeDeRefus(*corps) == QLatin1String("accord_ia_requis"))
        co_return refusAccordIA(prenom);
    const BrivoApiError e = BrivoApiError::from(erreur);
    const QString metier = e.codeMetier();
    if (e.code() == QLatin1String("accord_ia_requis")
        || metier == QLatin1String("accord_ia_requis"))
        co_return refusAccordIA(prenom);
    if (metier == QLatin1String("autre_projet"))
        co_return QStringLiteral("Ce plan a été préparé dans un autre projet. Ouvre ") + n
            + QStringLiteral(" dans ce projet pour le valider.");
    if (metier == QLatin1String("rien_a_valider"))
        co_return QStringLiteral("Aucune étape de ce plan ne peut être faite. Ouvre ") + n
            + QStringLiteral(" pour voir pourquoi.");
    switch (e.status()) {
    case 409:
        co_return QStringLiteral("Ce plan a changé ou a déjà été traité. Ouvre ") + n
            + QStringLiteral(" pour voir où il en est.");
    case 0:
        co_return QStringLiteral("Pas de connexion. Ouvre ") + n
            + QStringLiteral(" pour le valider.");
    case 403:
        co_return QStringLiteral("Tu n’as plus le droit de valider ce plan. Ouvre ") + n
            + QStringLiteral(" pour voir ce qu’il propose.");
    default: break;
    }
    co_return QStringLiteral("Ouvre ") + n + QStringLiteral(" pour le valider.");
}

QCoro::Task<void> ActionsNotification::surAction(Json message)
{
    const QString action = textePush(member(message, "actionIdentifier")).value_or(QString());
    const DonneesPush d = DonneesPush::depuis(message);
    const Client client = InstanceNotification::clientPour(d.instanceHotes);
    const Json payload = d.versJson();
    // A server action: on success the notification is read, else a notice says what did not go.
    const auto conclure = [&](Phrase phrase, QString titre, Json notice,
                              bool rafraichir) -> QCoro::Task<void> {
        if (!phrase)
            co_await marquerLue(d, client, rafraichir);
        else
            co_await echec(std::move(titre), *phrase, std::move(notice));
    };
    try {
        if (action == QLatin1String("REPLY")) {
            const QString texte = texteTape(message);
            if (!d.estMessage() || !d.conversationId || texte.trimmed().isEmpty())
                co_return;
            const bool groupe = d.conversationType == QStringLiteral("group");
            bool envoye = false;
            if (crochets().envoyerReponse) {
                try {
                    envoye = co_await crochets().envoyerReponse(
                        *d.conversationId, groupe, estActive(d) ? QStringList() : d.instanceHotes,
                        texte);
                } catch (...) {
                    envoye = false;
                }
            }
            if (envoye) {
                try {
                    co_await NotificationRepository::marquerConversationLue(client, groupe,
                                                                            *d.conversationId);
                } catch (...) {
                }
            } else {
                co_await echec(QStringLiteral("Réponse non envoyée"),
                               QStringLiteral("Ouvre la conversation pour renvoyer « ")
                                   + couper(texte) + QStringLiteral(" »."),
                               message);
            }
        } else if (action == QLatin1String("COURRIEL_IGNORER")) {
            if (!d.analyseId || !client)
                co_return;
            try {
                Json corps = Json::object();
                corps["depuis"] = "push";
                corps["motif"] = "";
                co_await poster(
                    client, QStringLiteral("/api/v1/courriels-ia/%1/ignorer/").arg(*d.analyseId),
                    corps);
                co_await marquerLue(d, client, true);
            } catch (...) {
            }
        } else if (action == QLatin1String("AGENT_ACT_VALIDER")) {
            const Phrase p = co_await validerPlan(client, d.espaceId, d.planId, d.prenom, d.tacheId,
                                                  d.planValidable);
            if (!p) {
                co_await marquerLue(d, client, true);
                if (estActive(d) && crochets().relireAgents)
                    crochets().relireAgents();
            } else {
                Json notice = payload;
                notice.erase("plan_validable");
                co_await echec(QStringLiteral("Plan non validé"), *p, notice);
            }
        } else if (action.startsWith(QLatin1String("DEV_OPT_"))) {
            const bool ok = co_await repondreDev(message, action, client);
            co_await conclure(
                ok ? Phrase()
                   : Phrase(QStringLiteral("Ouvre le chantier pour répondre à l’agent.")),
                QStringLiteral("Réponse non envoyée"), payload, true);
        } else if (action == QLatin1String("DEV_BUILD_RELANCER")) {
            const bool ok = co_await relancer(message, client);
            co_await conclure(
                ok ? Phrase()
                   : Phrase(QStringLiteral("Ouvre le poste de build du chantier pour relancer.")),
                QStringLiteral("Relance non envoyée"), payload, false);
        } else if (action == QLatin1String("DEV_CI_CORRECTIF")) {
            co_await conclure(co_await correctif(message, client),
                              QStringLiteral("Correctif non demandé"), payload, false);
        } else if (action == QLatin1String("DEV_RETOUR_CHANTIER")) {
            co_await conclure(co_await enChantier(message, client),
                              QStringLiteral("Chantier non lancé"), payload, false);
        } else if (action == QLatin1String("HEBERG_ACT_RETOUR")
                   || action == QLatin1String("HEBERG_ACT_CONFIRMER")) {
            co_await conclure(co_await agirHebergement(message, action, client),
                              QStringLiteral("Rien n’est parti"), payload, false);
        } else if (action == QLatin1String("DEV_STORE_ACT_SORTIE")
                   || action == QLatin1String("DEV_OTA_ACT_RETOUR")) {
            const bool active = estActive(d);
            auto secrets =
                [active, client](
                    std::int64_t projet) -> QCoro::Task<std::optional<QMap<QString, QString>>> {
                if (!active || !E2eeKeyService::isUnlocked() || !crochets().secretsProjet)
                    co_return std::nullopt;
                try {
                    co_return co_await crochets().secretsProjet(projet, client);
                } catch (...) {
                }
                co_return std::nullopt;
            };
            co_await conclure(co_await agirPublication(message, action, client, secrets),
                              QStringLiteral("Rien n’est parti"), payload, false);
        } else if (action == QLatin1String("EXPLOIT_ACT_CHANTIER")
                   || action == QLatin1String("EXPLOIT_ACT_IGNORER")) {
            co_await conclure(co_await agirExploitation(message, action, client),
                              QStringLiteral("Rien n’est parti"), payload, false);
        } else if (action == QLatin1String("GIT_ACT_REPONDRE")) {
            co_await conclure(co_await repondreGit(message, texteTape(message), client),
                              QStringLiteral("Réponse non envoyée"), message, false);
        } else if (action == QLatin1String("MARK_READ")) {
            if (!client)
                co_return;
            try {
                if (d.estMessage() && d.conversationId)
                    co_await NotificationRepository::marquerConversationLue(
                        client, d.conversationType == QStringLiteral("group"), *d.conversationId);
                else if (d.notificationId) {
                    const QList<std::int64_t> ids{*d.notificationId};
                    co_await NotificationRepository::markRead(ids, client);
                }
                if (estActive(d))
                    co_await NotificationService::instance().refreshUnreadCount();
            } catch (...) {
            }
        }
    } catch (const std::exception &e) {
        qCDebug(lcActions) << "action" << action << "interrompue :" << e.what();
    }
}

}  // namespace brivo
