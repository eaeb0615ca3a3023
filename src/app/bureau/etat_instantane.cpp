#include "app/bureau/etat_instantane.h"

#include "app/liens_systeme.h"
#include "core/services/clock.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace brivo {

namespace {

Json lien(const QString &chemin, const QString &hote)
{
    const auto l = lienSysteme(chemin, hote);
    return l ? js(*l) : Json(nullptr);
}

QString symbole(const ElementAFaire &e)
{
    static const QHash<QString, QString> parIcone = {
        {QStringLiteral("facture"), QStringLiteral("doc.text")},
        {QStringLiteral("document"), QStringLiteral("doc.badge.ellipsis")},
        {QStringLiteral("colis"), QStringLiteral("shippingbox")},
        {QStringLiteral("message"), QStringLiteral("bubble.left")},
        {QStringLiteral("courriel"), QStringLiteral("envelope")},
        {QStringLiteral("calendrier"), QStringLiteral("calendar")},
        {QStringLiteral("liste"), QStringLiteral("checklist")},
        {QStringLiteral("grille"), QStringLiteral("checklist")},
        {QStringLiteral("euro"), QStringLiteral("eurosign.circle")},
        {QStringLiteral("panier"), QStringLiteral("cart")},
        {QStringLiteral("utilisateurs"), QStringLiteral("person.2")},
        {QStringLiteral("utilisateur"), QStringLiteral("person")},
        {QStringLiteral("eclair"), QStringLiteral("bolt")},
        {QStringLiteral("dossier"), QStringLiteral("folder")},
        {QStringLiteral("alerte"), QStringLiteral("exclamationmark.triangle")},
        {QStringLiteral("visio"), QStringLiteral("video")}};
    static const QHash<QString, QString> parModule = {
        {QStringLiteral("billing"), QStringLiteral("doc.text")},
        {QStringLiteral("kanban"), QStringLiteral("checklist")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("inventory"), QStringLiteral("shippingbox")},
        {QStringLiteral("production"), QStringLiteral("hammer")},
        {QStringLiteral("orders"), QStringLiteral("shippingbox")},
        {QStringLiteral("shop"), QStringLiteral("cart")},
        {QStringLiteral("crm"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("mail"), QStringLiteral("envelope")},
        {QStringLiteral("messagerie"), QStringLiteral("bubble.left")},
        {QStringLiteral("feedback"), QStringLiteral("lifepreserver")},
        {QStringLiteral("visioconferences"), QStringLiteral("video")}};
    if (auto it = parIcone.find(e.icone); it != parIcone.end())
        return *it;
    if (auto it = parModule.find(e.module); it != parModule.end())
        return *it;
    return QStringLiteral("circle");
}

QString murale(const QDateTime &t) { return t.toLocalTime().toString(Qt::ISODate).left(19); }

QString lienRendezvous(const QString &genre, const QString &meetingId, const QString &url)
{
    if (genre == QLatin1String("visio") && !meetingId.isEmpty())
        return QStringLiteral("/admin/visio/") + meetingId + u'/';
    if (url.startsWith(QLatin1String("/admin")))
        return url;
    return QStringLiteral("/admin/calendar/");
}

struct Rendezvous {
    QString titre, detail, jour, heure, genre, chemin;
    std::optional<QDateTime> debut;
    bool enCours = false;
};

Json blocAgenda(const std::vector<Rendezvous> &rdv, const QString &hote)
{
    Json items = Json::array();
    for (std::size_t i = 0; i < rdv.size() && i < 8; ++i) {
        const Rendezvous &r = rdv[i];
        Json item = Json::object();
        item["titre"] = js(r.titre);
        if (!r.detail.isEmpty())
            item["detail"] = js(r.detail);
        if (r.debut)
            item["debut"] = js(murale(*r.debut));
        if (!r.jour.isEmpty())
            item["jour"] = js(r.jour);
        if (!r.heure.isEmpty())
            item["heure"] = js(r.heure);
        item["genre"] = js(r.genre);
        item["enCours"] = r.enCours;
        const Json l = lien(r.chemin, hote);
        item["lien"] = l;
        if (r.genre == QLatin1String("visio"))
            item["rejoindre"] = l;
        items.push_back(std::move(item));
    }
    return Json{{"total", std::int64_t(rdv.size())},
                {"items", std::move(items)},
                {"lien", lien(QStringLiteral("/admin/calendar/"), hote)}};
}

bool estRendezvous(const QString &genre)
{
    return genre == QLatin1String("event") || genre == QLatin1String("visio");
}

std::int64_t entier(const Json &obj, std::string_view cle)
{
    if (auto n = intOf(obj, cle))
        return *n;
    if (auto t = textOf(obj, cle)) {
        bool ok = false;
        const qlonglong v = t->trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return 0;
}

}  // namespace

AFaireAccueil AFaireAccueil::fromJson(const std::optional<Json> &json)
{
    AFaireAccueil a;
    if (!json || !json->is_object())
        return a;
    if (const Json *items = member(*json, "items"); items && items->is_array())
        for (const Json &e : *items)
            if (e.is_object())
                a.items.push_back(ElementAFaire::fromJson(e));
    a.total = entier(*json, "total");
    a.plus = entier(*json, "plus");
    if (const Json *url = member(*json, "url"); url && !url->is_null()) {
        const QString texte = asText(*url);
        if (!texte.isEmpty())
            a.url = texte;
    }
    return a;
}

std::optional<QDateTime> aHeure(const QDate &jour, const QString &texte)
{
    static const QRegularExpression motif(QStringLiteral("^(\\d{1,2})[:h](\\d{2})"));
    const auto m = motif.match(texte.trimmed());
    if (!m.hasMatch() || !jour.isValid())
        return std::nullopt;
    const QTime heure(m.captured(1).toInt(), m.captured(2).toInt());
    if (!heure.isValid())
        return std::nullopt;
    return QDateTime(jour, heure);
}

Json blocJournee(const AFaireAccueil &aFaire, const QString &hote)
{
    Json items = Json::array();
    for (std::size_t i = 0; i < aFaire.items.size() && i < 5; ++i) {
        const ElementAFaire &e = aFaire.items[i];
        Json item = Json::object();
        item["titre"] = js(e.texte);
        if (!e.detail.isEmpty()) {
            QString detail = e.detail;
            if (e.montant && !e.montant->isEmpty())
                detail += QStringLiteral(" · ") + *e.montant;
            item["detail"] = js(detail);
        }
        item["symbole"] = js(symbole(e));
        item["gravite"] = js(e.gravite.isEmpty() ? QStringLiteral("info") : e.gravite);
        item["lien"] = lien(e.url.isEmpty() ? QStringLiteral("/admin/") : e.url, hote);
        items.push_back(std::move(item));
    }
    const std::int64_t total = aFaire.total >= 1 ? aFaire.total : std::int64_t(aFaire.items.size());
    return Json{{"total", total},
                {"items", std::move(items)},
                {"lien", lien(QStringLiteral("/admin/"), hote)}};
}

Json blocAgendaDuJour(const std::vector<LigneJournee> &lignes, const QString &hote)
{
    std::vector<Rendezvous> rdv;
    const QDate aujourdhui = Clock::instance().now().toLocalTime().date();
    for (const LigneJournee &l : lignes) {
        if (!estRendezvous(l.genre))
            continue;
        rdv.push_back({l.titre, l.detail, QStringLiteral("Aujourd’hui"), l.heure, l.genre,
                       lienRendezvous(l.genre, l.meetingId, l.url), aHeure(aujourdhui, l.heure),
                       l.enCours});
    }
    return blocAgenda(rdv, hote);
}

Json blocAgendaProchains(const std::vector<GroupeProchains> &groupes, const QString &hote)
{
    std::vector<Rendezvous> rdv;
    for (const GroupeProchains &g : groupes) {
        if (g.retard)
            continue;
        for (const ElementProchain &e : g.elements) {
            if (!estRendezvous(e.genre))
                continue;
            rdv.push_back({e.titre, e.meta, g.libelle,
                           e.journee ? QStringLiteral("Journée") : e.heure, e.genre,
                           lienRendezvous(e.genre, e.meetingId, {}),
                           e.journee ? std::nullopt : aHeure(e.jour, e.heure), e.enCours});
        }
    }
    return blocAgenda(rdv, hote);
}

std::optional<Json> blocCourriels(const std::optional<CarteCourriels> &carte, const QString &hote)
{
    if (!carte)
        return std::nullopt;
    Json items = Json::array();
    for (const CourrielAccueil &c : carte->courriels) {
        if (!c.nonLu)
            continue;
        if (items.size() == 5)
            break;
        Json item = Json::object();
        item["nom"] = js(c.nom.isEmpty() ? c.expediteur : c.nom);
        if (!c.quand.isEmpty())
            item["quand"] = js(c.quand);
        const QString chemin = c.url.startsWith(QLatin1String("/admin"))
                                   ? c.url
                                   : QStringLiteral("/admin/mail/?boite=")
                                         + QString::fromUtf8(QUrl::toPercentEncoding(c.adresse))
                                         + QStringLiteral("&uid=") + c.uid;
        item["lien"] = lien(chemin, hote);
        items.push_back(std::move(item));
    }
    return Json{{"total", carte->nonLus},
                {"items", std::move(items)},
                {"lien", lien(QStringLiteral("/admin/mail/"), hote)}};
}

std::optional<Json> blocChiffres(const Json &valeur, const QString &hote)
{
    if (!valeur.is_array())
        return std::nullopt;
    Json liste = Json::array();
    for (const Json &e : valeur) {
        if (!e.is_object())
            continue;
        auto texte = [&e](std::string_view cle) {
            const Json *v = member(e, cle);
            return v && !v->is_null() ? asText(*v) : QString();
        };
        Json c = Json::object();
        c["cle"] = js(texte("cle"));
        c["libelle"] = js(texte("libelle"));
        c["valeur"] = js(texte("valeur"));
        if (const QString contexte = texte("contexte"); !contexte.isEmpty())
            c["contexte"] = js(contexte);
        if (const QString niveau = texte("niveau"); !niveau.isEmpty())
            c["niveau"] = js(niveau);
        if (const auto url = textOf(e, "url"))
            c["lien"] = lien(*url, hote);
        liste.push_back(std::move(c));
    }
    return liste;
}

Json blocConversations(const std::vector<NonLuSysteme> &nonLus, const QString &hote,
                       std::int64_t total)
{
    std::vector<const NonLuSysteme *> tries;
    for (const NonLuSysteme &n : nonLus)
        tries.push_back(&n);
    const QDateTime epoque = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    std::stable_sort(tries.begin(), tries.end(),
                     [&epoque](const NonLuSysteme *a, const NonLuSysteme *b) {
                         return a->quand.value_or(epoque) > b->quand.value_or(epoque);
                     });
    Json items = Json::array();
    for (std::size_t i = 0; i < tries.size() && i < 5; ++i) {
        const NonLuSysteme &n = *tries[i];
        Json item = Json::object();
        item["nom"] = js(n.nom);
        if (n.quand)
            item["quand"] = js(murale(*n.quand));
        item["nombre"] = n.nombre;
        item["lien"] = lien((n.groupe ? QStringLiteral("/admin/chat/?group=")
                                      : QStringLiteral("/admin/chat/?user="))
                                + QString::number(n.id),
                            hote);
        items.push_back(std::move(item));
    }
    return Json{{"total", total},
                {"items", std::move(items)},
                {"lien", lien(QStringLiteral("/admin/chat/"), hote)}};
}

Json EtatInstantane::json(bool gerant, const std::optional<QString> &prenom,
                          const std::optional<QString> &projet) const
{
    Json doc = Json::object();
    doc["v"] = 1;
    doc["hote"] = js(hote);
    if (projet && !projet->isEmpty())
        doc["projet"] = js(*projet);
    doc["maj"] = js(Clock::instance().now().toUTC().toString(Qt::ISODateWithMs));
    if (prenom && !prenom->isEmpty())
        doc["prenom"] = js(*prenom);
    doc["gerant"] = gerant;
    for (const auto &[cle, valeur] : blocs.items())
        doc[cle] = valeur;
    if (!gerant)
        doc["chiffres"] = nullptr;
    return doc;
}

}  // namespace brivo
