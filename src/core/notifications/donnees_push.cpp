#include "core/notifications/donnees_push.h"

#include "core/notifications/instance_notification.h"

#include <cmath>

namespace brivo {

std::optional<std::int64_t> devInt(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number())
        return truncated(*value);
    bool ok = false;
    const qlonglong n = asText(*value).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

bool drapeauPush(const Json *value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer())
        return value->get<std::int64_t>() == 1;
    if (value->is_number_float())
        return value->get<double>() == 1.0;
    if (value->is_string()) {
        const std::string &s = value->get_ref<const std::string &>();
        return s == "true" || s == "1";
    }
    return false;
}

std::optional<QString> textePush(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return asText(*value);
}

Json fusionnerData(const Json &payload)
{
    Json out = payload.is_object() ? payload : Json::object();
    if (const Json *data = member(payload, "data"); data && data->is_object())
        for (auto it = data->begin(); it != data->end(); ++it)
            if (!out.contains(it.key()))
                out[it.key()] = it.value();
    return out;
}

std::optional<PushDev> PushDev::depuis(const Json &p)
{
    const std::optional<std::int64_t> demande = devInt(member(p, "demande_id"));
    if (!demande)
        return std::nullopt;
    PushDev d;
    d.demandeId = *demande;
    d.demandeSorte = textePush(member(p, "demande_sorte")).value_or(QString());
    d.chantierId = devInt(member(p, "chantier_id"));
    d.question = textePush(member(p, "dev_question")).value_or(QString());
    if (const Json *actions = member(p, "dev_actions"); actions && actions->is_array())
        for (const Json &a : *actions) {
            const QString id = textePush(member(a, "id")).value_or(QString());
            if (!id.startsWith(QLatin1String("DEV_OPT_")))
                continue;
            bool ok = false;
            const int n = id.mid(8).toInt(&ok);
            if (ok && n >= 0 && n < 4)
                d.options[std::size_t(n)] =
                    textePush(member(a, "titre")).value_or(QString()).trimmed();
        }
    return d;
}

void PushDev::versJson(Json &out) const
{
    out["demande_id"] = demandeId;
    out["demande_sorte"] = ss(demandeSorte);
    if (chantierId)
        out["chantier_id"] = *chantierId;
    if (!question.isEmpty())
        out["dev_question"] = ss(question);
    Json actions = Json::array();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (!options[i].isEmpty())
            actions.push_back({{"id", "DEV_OPT_" + std::to_string(i)}, {"titre", ss(options[i])}});
    out["dev_actions"] = std::move(actions);
}

DonneesPush DonneesPush::depuis(const Json &payload)
{
    const Json p = fusionnerData(payload);
    const Json *aps = member(p, "aps");
    const Json *alert = aps ? member(*aps, "alert") : nullptr;
    DonneesPush d;
    d.category = textePush(member(p, "category")).value_or(QStringLiteral("system"));
    const std::optional<QString> type = textePush(member(p, "type"));
    d.notificationType = (!type || *type == QLatin1String("notification.new"))
                             ? textePush(member(p, "notification_type")).value_or(QString())
                             : *type;
    const QString &t = d.notificationType;
    d.threadId = textePush(member(p, "thread_id"));
    if (!d.threadId && aps)
        d.threadId = textePush(member(*aps, "thread-id"));
    d.targetUrl = textePush(member(p, "target_url")).value_or(QString());
    if (d.targetUrl.isEmpty() && t == QLatin1String("atelier3d"))
        if (const std::optional<std::int64_t> cao = devInt(member(p, "projet_cao_id")))
            d.targetUrl = QStringLiteral("/admin/atelier3d/%1/").arg(*cao);
    d.notificationId = devInt(member(p, "notification_id"));
    d.meetingId = textePush(member(p, "meeting_id"));
    d.meetingTitle = textePush(member(p, "meeting_title"));
    d.sendVoip = drapeauPush(member(p, "send_voip"));
    d.conversationType = textePush(member(p, "conversation_type"));
    d.conversationId = devInt(member(p, "conversation_id"));
    d.analyseId = devInt(member(p, "analyse_id"));
    const bool agent = t == QLatin1String("agent_attend");
    if (agent) {
        d.tacheId = devInt(member(p, "tache_id"));
        if (std::optional<QString> plan = textePush(member(p, "plan_id"));
            plan && !plan->trimmed().isEmpty())
            d.planId = plan->trimmed();
        d.planValidable = drapeauPush(member(p, "plan_validable")) && d.planId && d.tacheId;
        std::optional<QString> prenom = textePush(member(p, "prenom"));
        if (!prenom && alert && alert->is_object())
            prenom = textePush(member(*alert, "title"));
        if (!prenom)
            if (const Json *push = member(p, "push"))
                prenom = textePush(member(*push, "titre"));
        if (prenom && !prenom->trimmed().isEmpty())
            d.prenom = prenom->trimmed();
    }
    if (agent || t == QLatin1String("passation"))
        d.espaceId = devInt(member(p, "espace_id"));
    if (const Json *hotes = member(p, "instance_hotes"); hotes && hotes->is_array())
        for (const Json &h : *hotes) {
            const QString hote = asText(h).trimmed().toLower();
            if (!hote.isEmpty())
                d.instanceHotes << hote;
        }
    if (t == QLatin1String("dev_demande"))
        d.dev = PushDev::depuis(p);
    if (t == QLatin1String("dev_build") && drapeauPush(member(p, "relancable")))
        d.travailId = devInt(member(p, "travail_id"));
    if (t.startsWith(QLatin1String("heberg_")))
        if (std::optional<QString> a = textePush(member(p, "heberg_action")); a && !a->isEmpty())
            d.hebergAction = a;
    d.serviceId = devInt(member(p, "service_id"));
    if (t.startsWith(QLatin1String("git_"))) {
        d.prId = devInt(member(p, "pr_id"));
        d.filId = devInt(member(p, "fil_id"));
    }
    d.deploiementId = devInt(member(p, "deploiement_id"));
    if (t == QLatin1String("dev_ci_echec") && devInt(member(p, "chantier_id")))
        d.executionId = devInt(member(p, "execution_id"));
    if (t == QLatin1String("dev_store")) {
        d.publicationId = devInt(member(p, "publication_id"));
        if (textePush(member(p, "store_action")) == QStringLiteral("sortie") && d.publicationId)
            d.actionPublication = QStringLiteral("sortie");
    }
    if (t == QLatin1String("dev_ota")) {
        d.versionOtaId = devInt(member(p, "version_ota_id"));
        if (textePush(member(p, "ota_action")) == QStringLiteral("retour") && d.versionOtaId)
            d.actionPublication = QStringLiteral("retour");
    }
    if (t.startsWith(QLatin1String("dev_")))
        d.projetId = devInt(member(p, "projet_id"));
    return d;
}

Json DonneesPush::versJson() const
{
    Json o = Json::object();
    o["category"] = ss(category);
    o["notification_type"] = ss(notificationType);
    o["target_url"] = ss(targetUrl);
    const auto entier = [&o](const char *cle, const std::optional<std::int64_t> &v) {
        if (v)
            o[cle] = *v;
    };
    const auto texte = [&o](const char *cle, const std::optional<QString> &v) {
        if (v)
            o[cle] = ss(*v);
    };
    entier("notification_id", notificationId);
    texte("thread_id", threadId);
    texte("meeting_id", meetingId);
    texte("conversation_type", conversationType);
    entier("conversation_id", conversationId);
    entier("analyse_id", analyseId);
    entier("tache_id", tacheId);
    texte("plan_id", planId);
    if (planValidable)
        o["plan_validable"] = true;
    entier("espace_id", espaceId);
    texte("prenom", prenom);
    if (!instanceHotes.isEmpty()) {
        Json h = Json::array();
        for (const QString &s : instanceHotes)
            h.push_back(ss(s));
        o["instance_hotes"] = std::move(h);
    }
    if (dev)
        dev->versJson(o);
    if (travailId) {
        o["travail_id"] = *travailId;
        o["relancable"] = true;
    }
    texte("heberg_action", hebergAction);
    entier("service_id", serviceId);
    entier("pr_id", prId);
    entier("fil_id", filId);
    entier("deploiement_id", deploiementId);
    entier("execution_id", executionId);
    if (actionPublication == QStringLiteral("sortie"))
        o["store_action"] = "sortie";
    if (actionPublication == QStringLiteral("retour"))
        o["ota_action"] = "retour";
    entier("publication_id", publicationId);
    entier("version_ota_id", versionOtaId);
    entier("projet_id", projetId);
    return o;
}

bool DonneesPush::estMessage() const
{
    return notificationType == QLatin1String("chat_message")
           || notificationType == QLatin1String("chat_group_message");
}

std::optional<QString> DonneesPush::fil() const
{
    if (threadId && !threadId->isEmpty())
        return threadId;
    if (conversationType == QStringLiteral("dm") && conversationId)
        return QStringLiteral("chat-dm-%1").arg(*conversationId);
    if (conversationType == QStringLiteral("group") && conversationId)
        return QStringLiteral("chat-groupe-%1").arg(*conversationId);
    return std::nullopt;
}

bool DonneesPush::deLInstanceActive() const
{
    return InstanceNotification::estActive(instanceHotes);
}

}  // namespace brivo
