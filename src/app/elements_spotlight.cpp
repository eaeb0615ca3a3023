#include "app/elements_spotlight.h"

#include "app/inscriptions_features.h"
#include "app/liens_systeme.h"
#include "features/contrat/chemin_admin.h"

#include <QStringList>
#include <functional>

namespace brivo {

namespace {

const QString kPoint = QStringLiteral(" · ");

QString texte(const Json &o, const char *cle)
{
    const Json *v = member(o, cle);
    return v && !v->is_null() ? asText(*v).trimmed() : QString();
}

QString premier(const Json &ligne, std::initializer_list<const char *> cles)
{
    for (const char *c : cles)
        if (QString t = texte(ligne, c); !t.isEmpty())
            return t;
    return {};
}

QString joindre(const QStringList &textes)
{
    QStringList pleins;
    for (const QString &t : textes)
        if (!t.isEmpty())
            pleins << t;
    return pleins.join(kPoint);
}

QString nomClient(const Json &ligne)
{
    for (const char *cle : {"client_detail", "contact_detail", "societe_detail"})
        if (const Json *d = member(ligne, cle); d && d->is_object())
            if (QString nom = premier(*d, {"nom_complet", "raison_sociale", "nom", "name"});
                !nom.isEmpty())
                return nom;
    return premier(ligne, {"client_nom", "societe_nom"});
}

QString personne(const Json &ligne)
{
    if (QString n = texte(ligne, "nom_complet"); !n.isEmpty())
        return n;
    if (QString n = joindre({texte(ligne, "prenom"), texte(ligne, "nom")})
                        .replace(kPoint, QStringLiteral(" "));
        !n.isEmpty())
        return n;
    return premier(ligne, {"titre", "email"});
}

struct Regle {
    const char *libelle;
    std::function<QString(const Json &)> titre;
    std::function<QString(const Json &)> detail;
    const char *chemin;  // admin path before the id
};

QString numero(const Json &l, const char *genre)
{
    const QString n = texte(l, "numero");
    return QString::fromUtf8(genre) + (n.isEmpty() ? QStringLiteral(" brouillon") : u' ' + n);
}

const std::vector<std::pair<QString, Regle>> &regles()
{
    static const std::vector<std::pair<QString, Regle>> r = {
        {QStringLiteral("billing/devis"),
         {"Devis", [](const Json &l) { return numero(l, "Devis"); },
          [](const Json &l) {
              return joindre({nomClient(l), texte(l, "objet")});
          },
          "/admin/billing/devis/"}},
        {QStringLiteral("billing/factures"),
         {"Facture", [](const Json &l) { return numero(l, "Facture"); },
          [](const Json &l) {
              return joindre({nomClient(l), texte(l, "objet")});
          },
          "/admin/billing/factures/"}},
        {QStringLiteral("crm/contacts"),
         {"Client", personne,
          [](const Json &l) {
              return joindre({texte(l, "societe_nom"), texte(l, "poste")});
          },
          "/admin/crm/fiche/contact/"}},
        {QStringLiteral("crm/societes"),
         {"Entreprise",
          [](const Json &l) {
              return premier(l, {"nom", "name"});
          },
          [](const Json &l) {
              return joindre({texte(l, "secteur"), texte(l, "ville")});
          },
          "/admin/crm/fiche/societe/"}},
        {QStringLiteral("crm/leads"),
         {"Prospect", personne,
          [](const Json &l) {
              return joindre({texte(l, "societe_nom"), texte(l, "source")});
          },
          "/admin/crm/fiche/lead/"}},
        {QStringLiteral("crm/affaires"),
         {"Affaire",
          [](const Json &l) {
              return premier(l, {"titre", "nom"});
          },
          nomClient, "/admin/crm/fiche/affaire/"}},
        {QStringLiteral("shop/produits"),
         {"Produit",
          [](const Json &l) {
              return premier(l, {"name", "nom"});
          },
          [](const Json &l) { return texte(l, "sku"); }, "/admin/boutique/products/"}},
        {QStringLiteral("inventory/composants"),
         {"Article du stock",
          [](const Json &l) {
              return premier(l, {"name", "nom"});
          },
          [](const Json &l) {
              return premier(l, {"reference", "sku"});
          },
          "/admin/inventory/composants/"}},
        {QStringLiteral("inventory/assemblages"),
         {"Produit fabriqué",
          [](const Json &l) {
              return premier(l, {"name", "nom"});
          },
          [](const Json &l) {
              return premier(l, {"reference", "sku"});
          },
          "/admin/inventory/produits/"}},
    };
    return r;
}

std::optional<std::int64_t> idDe(const Json &ligne)
{
    const Json *id = member(ligne, "id");
    if (!id)
        return std::nullopt;
    if (id->is_number())
        return truncated(*id);
    return id->is_string() ? entierChemin(asText(*id).trimmed()) : std::nullopt;
}

Json element(const QString &titre, const QString &sousTitre, const QStringList &mots,
             const QString &lien)
{
    Json m = Json::array();
    for (const QString &mot : mots)
        m.push_back(js(mot));
    return Json{
        {"titre", js(titre)}, {"sousTitre", js(sousTitre)}, {"motsCles", m}, {"lien", js(lien)}};
}

const Json *itemsDe(const Json &bloc)
{
    const Json *items = member(bloc, "items");
    return items && items->is_array() ? items : nullptr;
}

}  // namespace

Json elementsSpotlight(const QString &ressource, const Json &lignes, const QString &hote)
{
    Json sortie = Json::array();
    const Regle *regle = nullptr;
    for (const auto &[cle, r] : regles())
        if (cle == ressource)
            regle = &r;
    if (hote.isEmpty() || !lignes.is_array())
        return sortie;
    if (!regle) {
        if (const auto deFeature = regleRechercheFeature(ressource))
            return (*deFeature)(lignes, hote);
        return sortie;
    }
    const QString libelle = QString::fromUtf8(regle->libelle);
    for (const Json &ligne : lignes) {
        const auto id = idDe(ligne);
        if (!id)
            continue;
        const QString titre = regle->titre(ligne);
        if (titre.isEmpty())
            continue;
        const QString detail = regle->detail(ligne);
        const auto lien =
            lienSysteme(QString::fromLatin1(regle->chemin) + QString::number(*id) + u'/', hote);
        if (!lien)
            continue;
        QStringList mots{libelle.toLower()};
        for (const QString &morceau : detail.split(kPoint))
            if (!morceau.isEmpty())
                mots << morceau;
        sortie.push_back(element(titre, joindre({libelle, detail}), mots, *lien));
    }
    return sortie;
}

Json elementsSpotlightAgenda(const Json &bloc)
{
    Json sortie = Json::array();
    if (const Json *items = itemsDe(bloc))
        for (const Json &e : *items) {
            if (!e.is_object() || texte(e, "lien").isEmpty() || texte(e, "titre").isEmpty())
                continue;
            const bool visio = texte(e, "genre") == QLatin1String("visio");
            sortie.push_back(
                element(texte(e, "titre"),
                        joindre({visio ? QStringLiteral("Visio") : QStringLiteral("Rendez-vous"),
                                 texte(e, "jour"), texte(e, "heure")}),
                        {visio ? QStringLiteral("visio") : QStringLiteral("rendez-vous"),
                         QStringLiteral("agenda")},
                        texte(e, "lien")));
        }
    return sortie;
}

Json elementsSpotlightTaches(const Json &bloc)
{
    Json sortie = Json::array();
    if (const Json *items = itemsDe(bloc))
        for (const Json &e : *items) {
            if (!e.is_object()
                || !texte(e, "lien").startsWith(QLatin1String("dadididi://admin/kanban/"))
                || texte(e, "titre").isEmpty())
                continue;
            sortie.push_back(
                element(texte(e, "titre"), joindre({QStringLiteral("Tâche"), texte(e, "detail")}),
                        {QStringLiteral("tâche"), QStringLiteral("kanban")}, texte(e, "lien")));
        }
    return sortie;
}

}  // namespace brivo
