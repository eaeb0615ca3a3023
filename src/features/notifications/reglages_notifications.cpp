#include "features/notifications/reglages_notifications.h"

#include "core/api/brivo_api_error.h"

namespace brivo::notifications {

namespace {
[[noreturn]] void illisible()
{
    throw BrivoApiError(-1, QStringLiteral("reponse"), QStringLiteral("Réglages illisibles."));
}
QString texte(const Json &o, const char *cle) { return textOrNumberOf(o, cle).value_or(QString()); }
QString requis(const Json &o, const char *cle)
{
    const std::optional<QString> v = textOrNumberOf(o, cle);
    if (!v)
        illisible();
    return *v;
}
const Json &liste(const Json &o, const char *cle)
{
    static const Json vide = Json::array();
    const Json *v = member(o, cle);
    return (v && v->is_array()) ? *v : vide;
}
std::optional<QDateTime> date(const Json &o, const char *cle)
{
    const std::optional<QString> t = textOf(o, cle);
    if (!t)
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(*t, Qt::ISODateWithMs);
    return d.isValid() ? std::optional(d.toLocalTime()) : std::nullopt;
}
}  // namespace

std::vector<ReglageNotification> GroupeReglages::modifiables() const
{
    std::vector<ReglageNotification> out;
    for (const ReglageNotification &r : reglages)
        if (!r.verrouille)
            out.push_back(r);
    return out;
}

ReglagesNotifications ReglagesNotifications::fromJson(const Json &json)
{
    if (!json.is_object())
        illisible();
    ReglagesNotifications r;
    for (const Json &p : liste(json, "prereglages"))
        r.prereglages.push_back({requis(p, "cle"), texte(p, "libelle"), texte(p, "description")});
    r.prereglage = textOrNumberOf(json, "prereglage");
    for (const Json &g : liste(json, "groupes")) {
        GroupeReglages groupe{requis(g, "cle"), texte(g, "libelle"), texte(g, "icone"), {}};
        for (const Json &s : liste(g, "reglages"))
            groupe.reglages.push_back(
                {requis(s, "cle"), texte(s, "libelle"), texte(s, "description"),
                 boolOf(s, "actif").value_or(false), boolOf(s, "defaut").value_or(false),
                 boolOf(s, "verrouille").value_or(false), texte(s, "raison_verrou")});
        r.groupes.push_back(std::move(groupe));
    }
    for (const Json &s : liste(json, "societes")) {
        const std::optional<std::int64_t> id = intOf(s, "id");
        if (!id)
            illisible();
        r.societes.push_back({*id, texte(s, "nom"), boolOf(s, "actif").value_or(true)});
    }
    for (const Json &b : liste(json, "boites")) {
        BoiteSuivie boite;
        boite.adresse = requis(b, "adresse");
        boite.nom = texte(b, "nom");
        boite.genre = textOrNumberOf(b, "genre").value_or(QStringLiteral("perso"));
        boite.libelle = texte(b, "libelle");
        boite.actif = boolOf(b, "actif").value_or(false);
        r.boites.push_back(std::move(boite));
    }
    return r;
}

ReglagesNotifications ReglagesNotifications::avec(const Changements &types,
                                                  const Changements &societes,
                                                  const Changements &boites) const
{
    ReglagesNotifications r = *this;
    if (!types.isEmpty())
        r.prereglage.reset();
    for (GroupeReglages &g : r.groupes)
        for (ReglageNotification &s : g.reglages)
            if (!s.verrouille && types.contains(s.cle))
                s.actif = types.value(s.cle);
    for (SocieteReglage &s : r.societes)
        if (societes.contains(QString::number(s.id)))
            s.actif = societes.value(QString::number(s.id));
    for (BoiteSuivie &b : r.boites)
        if (boites.contains(b.adresse))
            b.actif = boites.value(b.adresse);
    return r;
}

EtatAppareils EtatAppareils::fromJson(const Json &json)
{
    if (!json.is_object())
        illisible();
    EtatAppareils e;
    e.configure = boolOf(json, "configure").value_or(false);
    for (const Json &a : liste(json, "appareils")) {
        if (!intOf(a, "id"))
            illisible();
        AppareilPush p;
        p.plateforme = textOrNumberOf(a, "plateforme").value_or(QStringLiteral("ios"));
        p.actif = boolOf(a, "actif").value_or(false);
        p.jetonFin = texte(a, "jeton_fin");
        p.dernierSucces = date(a, "dernier_succes");
        p.derniereErreur = texte(a, "derniere_erreur");
        p.derniereErreurMessage = texte(a, "derniere_erreur_message");
        e.appareils.push_back(std::move(p));
    }
    return e;
}

std::optional<AppareilPush> cetAppareil(const std::optional<QString> &jeton,
                                        const std::optional<EtatAppareils> &etat)
{
    if (!jeton || !etat)
        return std::nullopt;
    for (const AppareilPush &a : etat->appareils)
        // Every token ends with the empty text: such a device names no device at all.
        if (a.plateforme != QLatin1String("ios_voip") && !a.jetonFin.isEmpty()
            && jeton->endsWith(a.jetonFin))
            return a;
    return std::nullopt;
}

BadgeReception badgeReception(const std::optional<EtatAppareils> &etat,
                              const std::optional<QString> &jeton)
{
    const std::optional<AppareilPush> c = cetAppareil(jeton, etat);
    if (etat && !etat->configure)
        return {QStringLiteral("Serveur non configuré"), BrivoTone::Warning};
    if (!jeton)
        return {QStringLiteral("Pas encore inscrit"), BrivoTone::Neutral};
    if (c && !c->actif)
        return {QStringLiteral("Inscription retirée"), BrivoTone::Danger};
    if (c && !c->derniereErreur.isEmpty() && !c->dernierSucces)
        return {QStringLiteral("En erreur"), BrivoTone::Danger};
    if (!c)
        return {QStringLiteral("Inscription en cours"), BrivoTone::Neutral};
    return {QStringLiteral("Active"), BrivoTone::Success};
}

}  // namespace brivo::notifications
