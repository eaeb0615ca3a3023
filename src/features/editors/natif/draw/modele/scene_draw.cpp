#include "features/editors/natif/draw/modele/scene_draw.h"

#include <unordered_map>
#include <unordered_set>

#include "core/crdt/y_doc.h"
#include "features/editors/natif/draw/modele/indices_fractionnaires.h"

namespace brivo::draw {

namespace {

const char *const kCleAppState[] = {
    "viewBackgroundColor", "gridSize", "gridModeEnabled", "scrollX", "scrollY", "zoom", "theme"};

std::vector<ElementExcalidraw> elementsDe(const Json &liste)
{
    std::vector<ElementExcalidraw> out;
    if (!liste.is_array())
        return out;
    out.reserve(liste.size());
    for (const Json &e : liste) {
        if (!e.is_object())
            continue;
        auto d = e.find("isDeleted");
        if (d != e.end() && d->is_boolean() && d->get<bool>())
            continue;
        out.emplace_back(std::make_shared<Json>(e));
    }
    return out;
}

Json carteOuVide(const Json *v) { return v && v->is_object() ? *v : Json::object(); }

Indice indiceValide(const ElementExcalidraw &e)
{
    Indice k = e.index();
    return estIndiceValide(k) ? k : std::nullopt;
}

}  // namespace

ContenuScene SceneDraw::lireBlob(const Json &blob)
{
    ContenuScene c;
    if (!blob.is_object())
        return c;
    c.elements = elementsDe(blob.contains("elements") ? blob["elements"] : Json());
    c.fichiers = carteOuVide(blob.contains("files") ? &blob["files"] : nullptr);
    c.appState = carteOuVide(blob.contains("appState") ? &blob["appState"] : nullptr);
    return c;
}

ContenuScene SceneDraw::lireDoc(YDoc &document)
{
    const Json valeur = document.lireValeur(QStringLiteral("scene"), QStringLiteral("data"));
    if (valeur.is_object())
        return lireBlob(valeur);
    ContenuScene c;
    c.elements = elementsDe(document.lireArray(QStringLiteral("elements")));
    c.fichiers = carteOuVide(&static_cast<const Json &>(document.lireMap(QStringLiteral("files"))));
    const Json etat = document.lireValeur(QStringLiteral("appState"), QStringLiteral("state"));
    c.appState = carteOuVide(&etat);
    return c;
}

Json SceneDraw::blob() const
{
    Json liste = Json::array();
    for (const ElementExcalidraw &e : elements)
        if (!e.isDeleted())
            liste.push_back(e.donnees());
    Json etat = Json::object();
    for (const char *cle : kCleAppState) {
        auto it = appState.find(cle);
        if (it != appState.end() && !it->is_null())
            etat[cle] = *it;
    }
    Json b = Json::object();
    b["elements"] = std::move(liste);
    b["files"] = fichiers;
    b["appState"] = std::move(etat);
    return b;
}

bool SceneDraw::aEcrire() const
{
    return !modifies.empty() || appStateModifie || fichiersModifies || suppressionsAEcrire;
}

bool SceneDraw::ecrire(YDoc &document)
{
    const std::int64_t maintenant = maintenantMs();
    Json valeur = blob();
    std::string texte = valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::set<std::string> enAttente = std::move(modifies);
    modifies.clear();
    const bool etat = appStateModifie, fichiers_ = fichiersModifies,
               suppressions = suppressionsAEcrire;
    appStateModifie = fichiersModifies = suppressionsAEcrire = false;
    if (texte == dernierEcrit)
        return false;
    try {
        document.transact(
            {YOp::mapSet(QStringLiteral("scene"), QStringLiteral("data"), std::move(valeur))});
    } catch (...) {
        // Nothing was written: the marks stay for the next write.
        modifies.merge(enAttente);
        appStateModifie = etat;
        fichiersModifies = fichiers_;
        suppressionsAEcrire = suppressions;
        throw;
    }
    dernierEcrit = std::move(texte);
    if (!enAttente.empty())
        for (const ElementExcalidraw &e : elements)
            if (enAttente.count(e.id()))
                ecrits[e.id()] = Trace{maintenant, e.version()};
    return true;
}

void SceneDraw::_purger(std::int64_t maintenant)
{
    for (auto *table : {&ecrits, &supprimes})
        for (auto it = table->begin(); it != table->end();)
            it = (maintenant - it->second.le > kGardeMs) ? table->erase(it) : std::next(it);
}

bool SceneDraw::_gardeLocal(const ElementExcalidraw &local, const ElementExcalidraw &distant) const
{
    const std::string id = local.id();
    if (!modifies.count(id) && !ecrits.count(id))
        return false;
    if (distant.version() < local.version())
        return true;
    if (distant.version() > local.version())
        return false;
    return local.versionNonce() < distant.versionNonce();
}

bool SceneDraw::recevoir(YDoc &document) { return fusionner(lireDoc(document)); }

bool SceneDraw::fusionner(ContenuScene distant)
{
    const std::int64_t maintenant = maintenantMs();
    _purger(maintenant);
    std::unordered_map<std::string, std::size_t> locaux;
    locaux.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        locaux.emplace(elements[i].id(), i);
    std::vector<ElementExcalidraw> resultat;
    resultat.reserve(distant.elements.size() + modifies.size());
    std::unordered_set<std::string> vus;
    bool besoin = false;
    for (ElementExcalidraw &d : distant.elements) {
        const std::string id = d.id();
        if (vus.count(id))
            continue;
        if (auto s = supprimes.find(id); s != supprimes.end()) {
            if (d.version() <= s->second.version) {
                vus.insert(id);
                besoin = true;
                continue;
            }
            supprimes.erase(s);
        }
        auto l = locaux.find(id);
        if (l == locaux.end() || !_gardeLocal(elements[l->second], d)) {
            auto e = ecrits.find(id);
            if (e != ecrits.end() && d.version() >= e->second.version)
                ecrits.erase(e);
            resultat.push_back(d);
        } else {
            const ElementExcalidraw &local = elements[l->second];
            if (ecrits.count(id) && local.version() > d.version())
                besoin = true;
            resultat.push_back(local);
        }
        vus.insert(id);
    }
    for (const ElementExcalidraw &e : elements) {
        const std::string id = e.id();
        if (vus.count(id))
            continue;
        const bool ecrit = ecrits.count(id) > 0;
        if (modifies.count(id) || ecrit) {
            resultat.push_back(e);
            if (ecrit)
                besoin = true;
            vus.insert(id);
        }
    }
    _ordonner(resultat);
    elements = std::move(resultat);

    if (!fichiersModifies) {
        for (auto it = fichiers.begin(); it != fichiers.end();) {
            if (!distant.fichiers.contains(it.key()))
                it = fichiers.erase(it);
            else
                ++it;
        }
    }
    for (auto it = distant.fichiers.begin(); it != distant.fichiers.end(); ++it)
        if (it->is_object())
            fichiers[it.key()] = *it;

    Json fond = appState.contains("viewBackgroundColor") ? appState["viewBackgroundColor"] : Json();
    appState = std::move(distant.appState);
    if (appStateModifie && !fond.is_null())
        appState["viewBackgroundColor"] = fond;
    return besoin;
}

void SceneDraw::reprendreEnAttente()
{
    for (const auto &[id, trace] : ecrits)
        if (parId(id))
            modifies.insert(id);
    if (!supprimes.empty())
        suppressionsAEcrire = true;
    dernierEcrit.clear();
}

void SceneDraw::_ordonner(std::vector<ElementExcalidraw> &liste)
{
    // The comparison is not a consistent order when keyed and unkeyed elements interleave:
    // a merge sort over it stays defined and deterministic.
    struct Item {
        std::size_t position;
        Indice cle;
    };
    std::vector<Item> items(liste.size());
    for (std::size_t i = 0; i < liste.size(); ++i)
        items[i] = {i, liste[i].index()};
    std::vector<Item> travail(items.size());
    auto compare = [](const Item &a, const Item &b) -> long long {
        if (a.cle && b.cle && *a.cle != *b.cle)
            return *a.cle < *b.cle ? -1 : 1;
        return (long long)a.position - (long long)b.position;
    };
    auto fusion = [&](auto &&self, std::size_t lo, std::size_t hi) -> void {
        if (hi - lo <= 1)
            return;
        const std::size_t mid = (lo + hi) / 2;
        self(self, lo, mid);
        self(self, mid, hi);
        std::size_t i = lo, j = mid, k = lo;
        while (i < mid && j < hi)
            travail[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
        while (i < mid)
            travail[k++] = items[i++];
        while (j < hi)
            travail[k++] = items[j++];
        std::copy(travail.begin() + std::ptrdiff_t(lo), travail.begin() + std::ptrdiff_t(hi),
                  items.begin() + std::ptrdiff_t(lo));
    };
    fusion(fusion, 0, items.size());
    std::vector<ElementExcalidraw> triee;
    triee.reserve(liste.size());
    std::vector<Indice> cles;
    cles.reserve(liste.size());
    for (const Item &it : items) {
        triee.push_back(liste[it.position]);
        cles.push_back(it.cle);
    }
    try {
        for (std::size_t p : reparerIndices(cles))
            triee[p].setIndex(cles[p]);
    } catch (const std::exception &) {
        // The key space is exhausted at the ends: the order stands, the keys wait for a move.
    }
    liste = std::move(triee);
}

void SceneDraw::_ordonnerSiInvalide()
{
    std::vector<Indice> cles;
    cles.reserve(elements.size());
    for (const ElementExcalidraw &e : elements)
        cles.push_back(e.index());
    try {
        for (std::size_t p : reparerIndices(cles)) {
            elements[p].setIndex(cles[p]);
            elements[p].marquerModifie();
            modifies.insert(elements[p].id());
        }
    } catch (const std::exception &) {
    }
}

void SceneDraw::ajouter(ElementExcalidraw element)
{
    Indice prev = elements.empty() ? std::nullopt : indiceValide(elements.back());
    try {
        element.setIndex(indiceEntre(prev, std::nullopt));
    } catch (const std::exception &) {
        element.donnees().erase("index");
    }
    const std::string id = element.id();
    elements.push_back(std::move(element));
    _ordonnerSiInvalide();
    modifies.insert(id);
}

void SceneDraw::supprimer(const std::vector<std::string> &ids)
{
    const std::int64_t maintenant = maintenantMs();
    std::set<std::string> faits;
    for (const std::string &id : ids) {
        if (!faits.insert(id).second)
            continue;
        for (auto it = elements.begin(); it != elements.end(); ++it) {
            if (it->id() != id)
                continue;
            Json &d = it->donnees();
            d["isDeleted"] = true;
            d["version"] = it->version() + 1;
            d["versionNonce"] = ElementExcalidraw::entierAleatoire();
            d["updated"] = maintenant;
            supprimes[id] = Trace{maintenant, it->version()};
            elements.erase(it);
            modifies.erase(id);
            ecrits.erase(id);
            suppressionsAEcrire = true;
            break;
        }
    }
}

void SceneDraw::reordonner(const std::vector<std::string> &ids, bool jusquAuBout, bool avant)
{
    const std::set<std::string> voulus(ids.begin(), ids.end());
    std::vector<ElementExcalidraw> deplaces;
    std::vector<bool> estDeplace(elements.size(), false);
    std::size_t premier = elements.size(), dernier = 0;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (voulus.count(elements[i].id())) {
            deplaces.push_back(elements[i]);
            estDeplace[i] = true;
            premier = std::min(premier, i);
            dernier = i;
        }
    if (deplaces.empty())
        return;
    std::optional<ElementExcalidraw> ancre;
    if (!jusquAuBout) {
        if (avant) {
            if (dernier + 1 >= elements.size())
                return;
            ancre = elements[dernier + 1];
        } else {
            if (premier == 0)
                return;
            ancre = elements[premier - 1];
        }
    }
    std::vector<ElementExcalidraw> reste;
    reste.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!estDeplace[i])
            reste.push_back(elements[i]);
    std::size_t cible = 0;
    if (jusquAuBout) {
        cible = avant ? reste.size() : 0;
    } else {
        for (std::size_t i = 0; i < reste.size(); ++i)
            if (reste[i].carte() == ancre->carte())
                cible = avant ? i + 1 : i;
    }
    reste.insert(reste.begin() + std::ptrdiff_t(cible), deplaces.begin(), deplaces.end());
    elements = std::move(reste);
    Indice bas = cible == 0 ? std::nullopt : indiceValide(elements[cible - 1]);
    const std::size_t apres = cible + deplaces.size();
    const Indice haut = apres < elements.size() ? indiceValide(elements[apres]) : std::nullopt;
    for (std::size_t i = cible; i < apres; ++i) {
        ElementExcalidraw &e = elements[i];
        try {
            e.setIndex(indiceEntre(bas, haut));
        } catch (const std::exception &) {
            e.donnees().erase("index");
        }
        bas = e.index();
        e.marquerModifie();
        modifies.insert(e.id());
    }
    _ordonnerSiInvalide();
}

void SceneDraw::modifie(ElementExcalidraw &element, bool incrementer)
{
    if (incrementer)
        element.marquerModifie();
    modifies.insert(element.id());
}

std::optional<ElementExcalidraw> SceneDraw::parId(const std::string &id) const
{
    for (const ElementExcalidraw &e : elements)
        if (e.id() == id)
            return e;
    return std::nullopt;
}

void SceneDraw::changerFond(const std::string &couleur)
{
    appState["viewBackgroundColor"] = couleur;
    appStateModifie = true;
}

void SceneDraw::ajouterFichier(const std::string &id, Json entree)
{
    fichiers[id] = std::move(entree);
    fichiersModifies = true;
}

}  // namespace brivo::draw
