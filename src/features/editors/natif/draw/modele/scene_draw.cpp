#include "features/editors/natif/draw/modele/scene_draw.h"

#include <string_view>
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

bool estSupprime(const Json &e)
{
    auto d = e.find("isDeleted");
    return d != e.end() && d->is_boolean() && d->get<bool>();
}

// The id of an element without a copy; empty when it has none.
std::string_view idVue(const ElementExcalidraw &e)
{
    const Json &d = e.donnees();
    if (!d.is_object())
        return {};
    auto i = d.find("id");
    return i != d.end() && i->is_string() ? std::string_view(i->get_ref<const std::string &>())
                                          : std::string_view();
}

// The local element holds the same map as the remote one: the merge keeps the local map (and
// what is cached for it).
bool memeElement(const ElementExcalidraw &local, const Json &distant)
{
    return &local.donnees() == &distant || local.donnees() == distant;
}

Json etatFiltre(const Json &appState)
{
    Json etat = Json::object();
    for (const char *cle : kCleAppState) {
        auto it = appState.find(cle);
        if (it != appState.end() && !it->is_null())
            etat[cle] = *it;
    }
    return etat;
}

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
    Json b = Json::object();
    b["elements"] = std::move(liste);
    b["files"] = fichiers;
    b["appState"] = etatFiltre(appState);
    return b;
}

YEcrituresMap SceneDraw::encoderBlob()
{
    // The blob of blob(), its element maps and files lent for the encoding instead of copied:
    // each goes back to its place, unchanged, whatever happens.
    Json b = Json::object();
    b["elements"] = Json::array();
    b["files"] = Json::object();
    b["appState"] = etatFiltre(appState);
    Json::array_t &liste = b["elements"].get_ref<Json::array_t &>();
    liste.reserve(elements.size());
    struct Pret {
        Json *source;
        Json *place;
    };
    std::vector<Pret> prets;
    prets.reserve(elements.size() + 1);
    struct Retour {
        std::vector<Pret> &prets;
        ~Retour()
        {
            for (const Pret &p : prets)
                std::swap(*p.source, *p.place);
        }
    } retour{prets};
    // A map held by two elements is lent once and copied for the second.
    std::unordered_map<const Json *, std::size_t> pretes;
    pretes.reserve(elements.size());
    for (const ElementExcalidraw &e : elements) {
        if (e.isDeleted())
            continue;
        Json *source = e.carte().get();
        auto [it, nouvelle] = pretes.emplace(source, liste.size());
        if (!nouvelle) {
            liste.push_back(liste[it->second]);
            continue;
        }
        liste.emplace_back();
        std::swap(*source, liste.back());
        prets.push_back(Pret{source, &liste.back()});
    }
    std::swap(fichiers, b["files"]);
    prets.push_back(Pret{&fichiers, &b["files"]});
    YEcrituresMap ecritures;
    ecritures.poser("data", b);
    return ecritures;
}

bool SceneDraw::aEcrire() const
{
    return !modifies.empty() || appStateModifie || fichiersModifies || suppressionsAEcrire;
}

bool SceneDraw::ecrire(YDoc &document)
{
    const std::int64_t maintenant = maintenantMs();
    // The blob goes to the engine as a binary value; its encoding is what is compared.
    const YEcrituresMap ecritures = encoderBlob();
    const std::vector<std::uint8_t> octets = ecritures.encoder();
    std::set<std::string, std::less<>> enAttente = std::move(modifies);
    modifies.clear();
    const bool etat = appStateModifie, fichiers_ = fichiersModifies,
               suppressions = suppressionsAEcrire;
    appStateModifie = fichiersModifies = suppressionsAEcrire = false;
    const std::string_view encode(reinterpret_cast<const char *>(octets.data()), octets.size());
    if (encode == dernierEcrit)
        return false;
    try {
        document.ecrireMap(QStringLiteral("scene"), ecritures);
    } catch (...) {
        // Nothing was written: the marks stay for the next write.
        modifies.merge(enAttente);
        appStateModifie = etat;
        fichiersModifies = fichiers_;
        suppressionsAEcrire = suppressions;
        throw;
    }
    dernierEcrit.assign(encode);
    if (!enAttente.empty())
        for (const ElementExcalidraw &e : elements)
            if (auto id = idVue(e); enAttente.count(id))
                ecrits[std::string(id)] = Trace{maintenant, e.version()};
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

bool SceneDraw::recevoir(YDoc &document)
{
    if (relire(document))
        return fusionnerBlob(lu_.blob);
    return fusionner(lireDoc(document));
}

bool SceneDraw::relire(YDoc &document)
{
    static const QString kRacine = QStringLiteral("scene");
    if (lu_.document == &document && !lu_.vecteur.isEmpty()) {
        // Only what was written since the last read: the value again when it changed. A
        // deletion leaves the state vector as it was and shows in the count of entries.
        QByteArray vecteur = document.vecteurEtat();
        YDoc::LectureMap depuis = document.lireMapDepuis(kRacine, lu_.vecteur);
        auto data = depuis.entrees.find("data");
        if (data != depuis.entrees.end() && data->is_object()) {
            lu_.blob = std::move(*data);
            lu_.taille = depuis.taille;
            lu_.vecteur = std::move(vecteur);
            return true;
        }
        // Another entry written or one deleted: the value may be gone, read everything.
        if (data == depuis.entrees.end() && depuis.entrees.empty() && depuis.taille == lu_.taille) {
            lu_.vecteur = std::move(vecteur);
            return true;
        }
    }
    lu_ = Lu{};
    QByteArray vecteur = document.vecteurEtat();
    Json valeur = document.lireValeur(kRacine, QStringLiteral("data"));
    if (!valeur.is_object())
        return false;
    lu_.document = &document;
    lu_.vecteur = std::move(vecteur);
    lu_.taille = std::size_t(document.cles(kRacine).size());
    lu_.blob = std::move(valeur);
    return true;
}

bool SceneDraw::fusionner(ContenuScene distant)
{
    std::vector<Distant> distants;
    distants.reserve(distant.elements.size());
    for (const ElementExcalidraw &e : distant.elements)
        distants.push_back(Distant{&e.donnees(), e.carte()});
    return fusionnerDistants(distants, distant.fichiers, std::move(distant.appState));
}

bool SceneDraw::fusionnerBlob(const Json &blob)
{
    std::vector<Distant> distants;
    const Json *fichiersDistants = nullptr, *etat = nullptr;
    if (blob.is_object()) {
        if (auto l = blob.find("elements"); l != blob.end() && l->is_array()) {
            distants.reserve(l->size());
            for (const Json &e : *l)
                if (e.is_object() && !estSupprime(e))
                    distants.push_back(Distant{&e, nullptr});
        }
        if (auto f = blob.find("files"); f != blob.end() && f->is_object())
            fichiersDistants = &*f;
        if (auto a = blob.find("appState"); a != blob.end() && a->is_object())
            etat = &*a;
    }
    static const Json vide = Json::object();
    return fusionnerDistants(distants, fichiersDistants ? *fichiersDistants : vide,
                             etat ? *etat : Json::object());
}

bool SceneDraw::fusionnerDistants(const std::vector<Distant> &distants,
                                  const Json &fichiersDistants, Json appStateDistant)
{
    const std::int64_t maintenant = maintenantMs();
    _purger(maintenant);
    std::unordered_map<std::string_view, std::size_t> locaux;
    locaux.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        locaux.emplace(idVue(elements[i]), i);
    std::vector<ElementExcalidraw> resultat;
    resultat.reserve(distants.size() + modifies.size());
    std::unordered_set<std::string_view> vus;
    vus.reserve(distants.size());
    bool besoin = false;
    for (const Distant &source : distants) {
        // A view of the remote map, copied only when taken and different from the local one.
        const ElementExcalidraw d(CarteElement(CarteElement(), const_cast<Json *>(source.carte)));
        const std::string_view id = idVue(d);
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
            if (l != locaux.end() && memeElement(elements[l->second], *source.carte))
                resultat.push_back(elements[l->second]);
            else if (source.propre)
                resultat.emplace_back(source.propre);
            else
                resultat.emplace_back(std::make_shared<Json>(*source.carte));
        } else {
            const ElementExcalidraw &local = elements[l->second];
            if (ecrits.count(id) && local.version() > d.version())
                besoin = true;
            resultat.push_back(local);
        }
        vus.insert(id);
    }
    for (const ElementExcalidraw &e : elements) {
        const std::string_view id = idVue(e);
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
            if (!fichiersDistants.contains(it.key()))
                it = fichiers.erase(it);
            else
                ++it;
        }
    }
    for (auto it = fichiersDistants.begin(); it != fichiersDistants.end(); ++it) {
        if (!it->is_object())
            continue;
        auto local = fichiers.find(it.key());
        if (local == fichiers.end())
            fichiers[it.key()] = *it;
        else if (*local != *it)
            *local = *it;
    }

    Json fond = appState.contains("viewBackgroundColor") ? appState["viewBackgroundColor"] : Json();
    appState = std::move(appStateDistant);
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
