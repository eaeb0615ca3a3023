#include "runner/brivo_instantane.h"

#include "core/json/brivo_json.h"

#include <QRegularExpression>
#include <QSettings>
#include <stdexcept>

namespace brivo::runner {

namespace {

using Instantane = BrivoInstantane;

struct Illisible : std::runtime_error {
    Illisible() : std::runtime_error("instantané illisible") {}
};

const Json *trouver(const Json &objet, const char *cle)
{
    const auto it = objet.find(cle);
    return it == objet.end() || it->is_null() ? nullptr : &*it;
}

QString texteRequis(const Json &objet, const char *cle)
{
    const Json *valeur = trouver(objet, cle);
    if (!valeur || !valeur->is_string())
        throw Illisible();
    return QString::fromStdString(valeur->get<std::string>());
}

std::optional<QString> texte(const Json &objet, const char *cle)
{
    const Json *valeur = trouver(objet, cle);
    if (!valeur)
        return std::nullopt;
    if (!valeur->is_string())
        throw Illisible();
    return QString::fromStdString(valeur->get<std::string>());
}

std::optional<qint64> entier(const Json &objet, const char *cle)
{
    const Json *valeur = trouver(objet, cle);
    if (!valeur)
        return std::nullopt;
    if (!valeur->is_number_integer())
        throw Illisible();
    return valeur->get<qint64>();
}

std::optional<bool> booleen(const Json &objet, const char *cle)
{
    const Json *valeur = trouver(objet, cle);
    if (!valeur)
        return std::nullopt;
    if (!valeur->is_boolean())
        throw Illisible();
    return valeur->get<bool>();
}

template <typename T>
T requis(std::optional<T> valeur)
{
    if (!valeur)
        throw Illisible();
    return *valeur;
}

const Json &objet(const Json &valeur)
{
    if (!valeur.is_object())
        throw Illisible();
    return valeur;
}

Instantane::Ligne lireLigne(const Json &j)
{
    objet(j);
    return {texteRequis(j, "titre"), texte(j, "detail"), texte(j, "symbole"), texte(j, "gravite"),
            texte(j, "lien")};
}

Instantane::Rendezvous lireRendezvous(const Json &j)
{
    objet(j);
    Instantane::Rendezvous r;
    r.titre = texteRequis(j, "titre");
    r.detail = texte(j, "detail");
    r.debut = texte(j, "debut");
    r.jour = texte(j, "jour");
    r.heure = texte(j, "heure");
    r.genre = texteRequis(j, "genre");
    r.enCours = booleen(j, "enCours");
    r.lien = texte(j, "lien");
    r.rejoindre = texte(j, "rejoindre");
    return r;
}

Instantane::NonLu lireNonLu(const Json &j)
{
    objet(j);
    return {texteRequis(j, "nom"), texte(j, "quand"), entier(j, "nombre"), texte(j, "lien")};
}

Instantane::Chiffre lireChiffre(const Json &j)
{
    objet(j);
    return {texteRequis(j, "cle"), texteRequis(j, "libelle"), texteRequis(j, "valeur"),
            texte(j, "contexte"),  texte(j, "niveau"),        texte(j, "lien")};
}

template <typename T, typename Lecteur>
std::vector<T> liste(const Json &valeur, Lecteur lecteur)
{
    if (!valeur.is_array())
        throw Illisible();
    std::vector<T> items;
    for (const Json &element : valeur)
        items.push_back(lecteur(element));
    return items;
}

template <typename T, typename Lecteur>
std::optional<Instantane::Bloc<T>> bloc(const Json &parent, const char *cle, Lecteur lecteur)
{
    const Json *valeur = trouver(parent, cle);
    if (!valeur)
        return std::nullopt;
    objet(*valeur);
    Instantane::Bloc<T> b;
    b.total = requis(entier(*valeur, "total"));
    const Json *items = trouver(*valeur, "items");
    if (!items)
        throw Illisible();
    b.items = liste<T>(*items, lecteur);
    b.lien = texte(*valeur, "lien");
    return b;
}

void poser(Json &j, const char *cle, const std::optional<QString> &valeur)
{
    if (valeur)
        j[cle] = valeur->toStdString();
}

Json versJson(const Instantane::Ligne &l)
{
    Json j{{"titre", l.titre.toStdString()}};
    poser(j, "detail", l.detail);
    poser(j, "symbole", l.symbole);
    poser(j, "gravite", l.gravite);
    poser(j, "lien", l.lien);
    return j;
}

Json versJson(const Instantane::Rendezvous &r)
{
    Json j{{"titre", r.titre.toStdString()}};
    poser(j, "detail", r.detail);
    poser(j, "debut", r.debut);
    poser(j, "jour", r.jour);
    poser(j, "heure", r.heure);
    j["genre"] = r.genre.toStdString();
    if (r.enCours)
        j["enCours"] = *r.enCours;
    poser(j, "lien", r.lien);
    poser(j, "rejoindre", r.rejoindre);
    return j;
}

Json versJson(const Instantane::NonLu &n)
{
    Json j{{"nom", n.nom.toStdString()}};
    poser(j, "quand", n.quand);
    if (n.nombre)
        j["nombre"] = *n.nombre;
    poser(j, "lien", n.lien);
    return j;
}

Json versJson(const Instantane::Chiffre &c)
{
    Json j{{"cle", c.cle.toStdString()},
           {"libelle", c.libelle.toStdString()},
           {"valeur", c.valeur.toStdString()}};
    poser(j, "contexte", c.contexte);
    poser(j, "niveau", c.niveau);
    poser(j, "lien", c.lien);
    return j;
}

template <typename T>
void poserBloc(Json &j, const char *cle, const std::optional<Instantane::Bloc<T>> &b)
{
    if (!b)
        return;
    Json items = Json::array();
    for (const T &item : b->items)
        items.push_back(versJson(item));
    Json sortie{{"total", b->total}, {"items", std::move(items)}};
    poser(sortie, "lien", b->lien);
    j[cle] = std::move(sortie);
}

}  // namespace

std::optional<BrivoInstantane> BrivoInstantane::lire()
{
    const QVariant valeur = QSettings().value(kCle);
    if (valeur.typeId() != QMetaType::QString)
        return std::nullopt;
    return depuisTexte(valeur.toString());
}

std::optional<BrivoInstantane> BrivoInstantane::depuisTexte(const QString &json)
{
    const Json j = parseJson(json.toUtf8()).value_or(Json());
    if (!j.is_object())
        return std::nullopt;
    try {
        BrivoInstantane s;
        s.v = requis(entier(j, "v"));
        s.hote = texteRequis(j, "hote");
        s.espace = texte(j, "espace");
        s.projet = texte(j, "projet");
        s.maj = texteRequis(j, "maj");
        s.prenom = texte(j, "prenom");
        s.gerant = requis(booleen(j, "gerant"));
        s.journee = bloc<Ligne>(j, "journee", lireLigne);
        s.agenda = bloc<Rendezvous>(j, "agenda", lireRendezvous);
        s.conversations = bloc<NonLu>(j, "conversations", lireNonLu);
        s.courriels = bloc<NonLu>(j, "courriels", lireNonLu);
        if (const Json *chiffres = trouver(j, "chiffres"))
            s.chiffres = liste<Chiffre>(*chiffres, lireChiffre);
        return s;
    } catch (const Illisible &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {  // an integer out of range
        return std::nullopt;
    }
}

nlohmann::ordered_json BrivoInstantane::versJson() const
{
    Json j{{"v", v}, {"hote", hote.toStdString()}};
    poser(j, "espace", espace);
    poser(j, "projet", projet);
    j["maj"] = maj.toStdString();
    poser(j, "prenom", prenom);
    j["gerant"] = gerant;
    poserBloc(j, "journee", journee);
    poserBloc(j, "agenda", agenda);
    poserBloc(j, "conversations", conversations);
    poserBloc(j, "courriels", courriels);
    if (chiffres) {
        Json liste = Json::array();
        for (const Chiffre &c : *chiffres)
            liste.push_back(runner::versJson(c));
        j["chiffres"] = std::move(liste);
    }
    return j;
}

std::optional<QDateTime> BrivoInstantane::lireDate(const QString &texte)
{
    static const QRegularExpression avecZone(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (avecZone.match(texte).hasMatch()) {
        const QDateTime date = QDateTime::fromString(texte, Qt::ISODateWithMs);
        if (date.isValid())
            return date;
    }
    const QDateTime locale =
        QDateTime::fromString(texte.left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (locale.isValid())
        return locale;
    return std::nullopt;
}

std::vector<BrivoInstantane::Rendezvous> BrivoInstantane::prochains(const QDateTime &apres) const
{
    std::vector<Rendezvous> gardes;
    if (!agenda)
        return gardes;
    for (const Rendezvous &r : agenda->items) {
        if (r.enCours.value_or(false)) {
            gardes.push_back(r);
            continue;
        }
        const std::optional<QDateTime> debut = r.debut ? lireDate(*r.debut) : std::nullopt;
        const qint64 duree = r.genre == QStringLiteral("visio") ? 3600 : 1800;
        if (!debut || debut->addSecs(duree) > apres)
            gardes.push_back(r);
    }
    return gardes;
}

}  // namespace brivo::runner
