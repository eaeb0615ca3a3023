#include "features/chat/core/system_text.h"

namespace brivo::chat {

namespace {

// Ids match only as JSON numbers.
bool isUser(const Json &meta, const char *key, std::int64_t myId)
{
    const auto it = meta.find(key);
    if (it == meta.end() || !it->is_number())
        return false;
    return it->is_number_integer() ? it->get<std::int64_t>() == myId
                                   : it->get<double>() == double(myId);
}

std::optional<QString> nameOf(const Json &meta, const char *key)
{
    const auto it = meta.find(key);
    if (it == meta.end() || !it->is_string())
        return std::nullopt;
    return qs(it->get<std::string>());
}

QString valueText(const Json &meta)
{
    const auto it = meta.find("value");
    if (it == meta.end() || it->is_null())
        return {};
    return asText(*it);
}

}  // namespace

QString ephemeralLabel(std::int64_t seconds)
{
    switch (seconds) {
    case 0: return QStringLiteral("désactivés");
    case 86400: return QStringLiteral("24 heures");
    case 604800: return QStringLiteral("7 jours");
    case 7776000: return QStringLiteral("90 jours");
    default: return QString::number(seconds / 3600) + QStringLiteral(" h");
    }
}

QString systemText(const Json &metaIn, std::int64_t myId)
{
    const Json meta = metaIn.is_object() ? metaIn : Json::object();
    const bool actorIsMe = isUser(meta, "actor_id", myId);
    const bool targetIsMe = isUser(meta, "target_id", myId);
    const QString actor = actorIsMe
                              ? QStringLiteral("Tu")
                              : nameOf(meta, "actor_name").value_or(QStringLiteral("Quelqu’un"));
    const QString target =
        targetIsMe ? QStringLiteral("toi") : nameOf(meta, "target_name").value_or(QString());
    const QString actorAs =
        actor == QLatin1String("Tu") ? QStringLiteral("Tu as") : actor + QStringLiteral(" a");
    const QString event = nameOf(meta, "event").value_or(QString());

    if (event == QLatin1String("created"))
        return actorAs + QStringLiteral(" créé le groupe « ") + valueText(meta)
               + QStringLiteral(" »");
    if (event == QLatin1String("member_added"))
        return targetIsMe ? actor + QStringLiteral(" t’a ajouté")
                          : actorAs + QStringLiteral(" ajouté ") + target;
    if (event == QLatin1String("member_removed"))
        return targetIsMe ? actor + QStringLiteral(" t’a retiré")
                          : actorAs + QStringLiteral(" retiré ") + target;
    if (event == QLatin1String("member_left")) {
        if (targetIsMe)
            return QStringLiteral("Tu as quitté le groupe");
        return nameOf(meta, "target_name").value_or(actor) + QStringLiteral(" a quitté le groupe");
    }
    if (event == QLatin1String("role_changed")) {
        const auto v = meta.find("value");
        const bool admin = v != meta.end() && v->is_string() && v->get<std::string>() == "admin";
        const QString name = nameOf(meta, "target_name").value_or(QString());
        if (admin)
            return (targetIsMe ? QStringLiteral("Tu es") : name + QStringLiteral(" est"))
                   + QStringLiteral(" maintenant admin");
        return (targetIsMe ? QStringLiteral("Tu n’es") : name + QStringLiteral(" n’est"))
               + QStringLiteral(" plus admin");
    }
    if (event == QLatin1String("renamed"))
        return actorAs + QStringLiteral(" renommé le groupe en « ") + valueText(meta)
               + QStringLiteral(" »");
    if (event == QLatin1String("description"))
        return actorAs + QStringLiteral(" modifié la description du groupe");
    if (event == QLatin1String("avatar"))
        return actorAs + QStringLiteral(" changé la photo du groupe");
    if (event == QLatin1String("ephemeral")) {
        const auto v = meta.find("value");
        std::int64_t seconds = 0;
        if (v != meta.end()) {
            if (v->is_number())
                seconds = std::int64_t(v->get<double>());
            else if (v->is_string())
                seconds = qs(v->get<std::string>()).toLongLong();
        }
        if (seconds == 0)
            return actorAs + QStringLiteral(" désactivé les messages éphémères");
        return actorAs + QStringLiteral(" activé les messages éphémères : ")
               + ephemeralLabel(seconds);
    }
    if (event == QLatin1String("general_created"))
        return QStringLiteral("Le Général du Projet est ouvert");
    if (event == QLatin1String("project_joined"))
        return actorAs + QStringLiteral(" rejoint le Projet");
    if (event == QLatin1String("project_left"))
        return actorAs + QStringLiteral(" quitté le Projet");
    if (event == QLatin1String("keys_rotated"))
        return QStringLiteral("Les clés de chiffrement du groupe ont changé");
    if (event == QLatin1String("settings")) {
        const auto v = meta.find("value");
        const bool on = v != meta.end() && v->is_boolean() && v->get<bool>();
        const auto setting = nameOf(meta, "setting");
        if (setting && *setting == QLatin1String("only_admins_send"))
            return on ? QStringLiteral("Seuls les admins peuvent désormais écrire")
                      : QStringLiteral("Tout le monde peut désormais écrire");
        return on ? QStringLiteral("Seuls les admins peuvent désormais modifier le groupe")
                  : QStringLiteral("Tout le monde peut modifier le groupe");
    }
    return QStringLiteral("Évènement de conversation");
}

}  // namespace brivo::chat
