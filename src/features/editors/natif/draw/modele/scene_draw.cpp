#include "features/editors/natif/draw/modele/scene_draw.h"

#include <algorithm>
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

bool estParEntrees(const Json &racine)
{
    auto f = racine.find(SceneDraw::kFormat);
    return f != racine.end() && f->is_number_integer()
           && f->get<std::int64_t>() == SceneDraw::kFormatEntrees;
}

bool commencePar(std::string_view texte, std::string_view debut)
{
    return texte.substr(0, debut.size()) == debut;
}

constexpr std::string_view kPrefixeElement = "element:";
constexpr std::string_view kPrefixeFichier = "file:";
constexpr const char *kCleEtat = "appState";

// An element entry as the reading takes it: a map, not deleted, whose id is the entry's.
bool elementValide(const Json &valeur, std::string_view id)
{
    if (!valeur.is_object())
        return false;
    auto d = valeur.find("isDeleted");
    if (d != valeur.end() && d->is_boolean() && d->get<bool>())
        return false;
    auto i = valeur.find("id");
    return i != valeur.end() && i->is_string() && i->get_ref<const std::string &>() == id;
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

namespace {

// The scene of a map root "scene" in the layout by entries.
ContenuScene lireEntrees(const Json &racine)
{
    ContenuScene c;
    for (auto it = racine.begin(); it != racine.end(); ++it) {
        const std::string_view cle = it.key();
        if (commencePar(cle, kPrefixeElement)) {
            if (elementValide(*it, cle.substr(kPrefixeElement.size())))
                c.elements.emplace_back(std::make_shared<Json>(*it));
        } else if (commencePar(cle, kPrefixeFichier)) {
            if (it->is_object())
                c.fichiers[std::string(cle.substr(kPrefixeFichier.size()))] = *it;
        } else if (cle == kCleEtat && it->is_object()) {
            c.appState = *it;
        }
    }
    return c;
}

ContenuScene lireAnciennes(YDoc &document, const Json &racine)
{
    auto d = racine.find("data");
    if (d != racine.end() && d->is_object())
        return SceneDraw::lireBlob(*d);
    ContenuScene c;
    c.elements = elementsDe(document.lireArray(QStringLiteral("elements")));
    c.fichiers = carteOuVide(&static_cast<const Json &>(document.lireMap(QStringLiteral("files"))));
    const Json etat = document.lireValeur(QStringLiteral("appState"), QStringLiteral("state"));
    c.appState = carteOuVide(&etat);
    return c;
}

}  // namespace

ContenuScene SceneDraw::lireDoc(YDoc &document)
{
    const Json racine = document.lireMap(QStringLiteral("scene"));
    return estParEntrees(racine) ? lireEntrees(racine) : lireAnciennes(document, racine);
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

bool SceneDraw::aEcrire() const
{
    return !modifies.empty() || appStateModifie || fichiersModifies || suppressionsAEcrire;
}

bool SceneDraw::ecrire(YDoc &document)
{
    const std::int64_t maintenant = maintenantMs();
    std::set<std::string> enAttente = std::move(modifies);
    modifies.clear();
    const bool etat = appStateModifie, fichiers_ = fichiersModifies,
               suppressions = suppressionsAEcrire;
    appStateModifie = fichiersModifies = suppressionsAEcrire = false;
    bool ecrit = false;
    try {
        if (doc_.document != &document)
            lier(document);
        ecrit = ecrireEntrees(document, enAttente, etat, fichiers_);
    } catch (...) {
        // Nothing was written: the marks stay for the next write.
        modifies.merge(enAttente);
        appStateModifie = etat;
        fichiersModifies = fichiers_;
        suppressionsAEcrire = suppressions;
        throw;
    }
    if (!ecrit)
        return false;
    for (const auto &[id, version] : enAttenteTrouves_)
        ecrits[id] = Trace{maintenant, version};
    return true;
}

void SceneDraw::lier(YDoc &document)
{
    doc_ = EtatDocument{};
    doc_.document = &document;
    doc_.parEntrees = estParEntrees(Json{
        {kFormat, document.lireValeur(QStringLiteral("scene"), QString::fromLatin1(kFormat))}});
    for (const QString &cle : document.cles(QStringLiteral("scene")))
        doc_.cles.insert(cle.toStdString());
}

bool SceneDraw::ecrireEntrees(YDoc &document, const std::set<std::string> &enAttente, bool etat,
                              bool fichiers_)
{
    YEcrituresMap w;
    std::vector<std::pair<std::string, const Json *>> elementsEcrits;
    std::vector<std::string> retires;
    std::vector<std::string> fichiersEcrits;
    Json etatEcrit;
    const bool migration = !doc_.parEntrees;
    auto poserElement = [&](const ElementExcalidraw &e, std::string_view id) {
        w.poser(cleElement(id), e.donnees());
        elementsEcrits.emplace_back(std::string(id), &e.donnees());
    };
    // The elements waiting to be written, as found here, for the guards of the written ones.
    const std::unordered_set<std::string_view> voulus(enAttente.begin(), enAttente.end());
    enAttenteTrouves_.clear();
    auto trouve = [&](const ElementExcalidraw &e, std::string_view id) {
        if (!voulus.empty() && voulus.count(id))
            enAttenteTrouves_.emplace_back(std::string(id), e.version());
    };
    if (migration) {
        // The whole scene, once: the value "data" goes, its elements become entries.
        w.poser(kFormat, kFormatEntrees);
        for (const ElementExcalidraw &e : elements) {
            const std::string_view id = idVue(e);
            trouve(e, id);
            if (!e.isDeleted() && !id.empty())
                poserElement(e, id);
        }
        for (auto it = fichiers.begin(); it != fichiers.end(); ++it)
            fichiersEcrits.push_back(it.key());
        etatEcrit = etatFiltre(appState);
        if (doc_.cles.count("data"))
            w.retirer("data");
    } else {
        if (!voulus.empty())
            for (const ElementExcalidraw &e : elements) {
                const std::string_view id = idVue(e);
                if (!voulus.count(id))
                    continue;
                trouve(e, id);
                if (id.empty() || e.isDeleted())
                    continue;
                auto connu = doc_.elements.find(std::string(id));
                if (connu == doc_.elements.end() || connu->second != e.donnees())
                    poserElement(e, id);
            }
        for (const std::string &id : aRetirer)
            if (doc_.cles.count(cleElement(id))) {
                w.retirer(cleElement(id));
                retires.push_back(id);
            }
        if (etat || !doc_.cles.count(kCleEtat)) {
            Json filtre = etatFiltre(appState);
            if (filtre != doc_.appState || !doc_.cles.count(kCleEtat))
                etatEcrit = std::move(filtre);
        }
        if (fichiers_)
            for (auto it = fichiers.begin(); it != fichiers.end(); ++it) {
                auto connu = doc_.fichiers.find(it.key());
                if (connu == doc_.fichiers.end() || connu->second != *it)
                    fichiersEcrits.push_back(it.key());
            }
    }
    for (const std::string &id : fichiersEcrits)
        w.poser(cleFichier(id), fichiers[id]);
    if (!etatEcrit.is_null())
        w.poser(kCleEtat, etatEcrit);
    if (w.estVide()) {
        aRetirer.clear();
        return false;
    }
    document.ecrireMap(QStringLiteral("scene"), w);

    // The document now holds what was written.
    aRetirer.clear();
    doc_.parEntrees = true;
    doc_.cles.insert(kFormat);
    if (migration)
        doc_.cles.erase("data");
    for (const auto &[id, donnees] : elementsEcrits) {
        doc_.elements[id] = *donnees;
        doc_.cles.insert(cleElement(id));
    }
    for (const std::string &id : retires) {
        doc_.elements.erase(id);
        doc_.cles.erase(cleElement(id));
    }
    for (const std::string &id : fichiersEcrits) {
        doc_.fichiers[id] = fichiers[id];
        doc_.cles.insert(cleFichier(id));
    }
    if (!etatEcrit.is_null()) {
        doc_.appState = std::move(etatEcrit);
        doc_.cles.insert(kCleEtat);
    }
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
    if (doc_.document == &document && doc_.parEntrees && !doc_.vecteur.isEmpty())
        return recevoirEntrees(document);
    // A whole read: the first one, or a document in another layout.
    doc_ = EtatDocument{};
    doc_.document = &document;
    QByteArray vecteur = document.vecteurEtat();
    const Json racine = document.lireMap(QStringLiteral("scene"));
    for (auto it = racine.begin(); it != racine.end(); ++it)
        doc_.cles.insert(it.key());
    if (!estParEntrees(racine))
        return fusionner(lireAnciennes(document, racine));
    doc_.parEntrees = true;
    doc_.vecteur = std::move(vecteur);
    for (auto it = racine.begin(); it != racine.end(); ++it) {
        const std::string_view cle = it.key();
        if (commencePar(cle, kPrefixeElement)) {
            const std::string_view id = cle.substr(kPrefixeElement.size());
            if (elementValide(*it, id))
                doc_.elements.emplace(std::string(id), *it);
        } else if (commencePar(cle, kPrefixeFichier) && it->is_object()) {
            doc_.fichiers.emplace(std::string(cle.substr(kPrefixeFichier.size())), *it);
        } else if (cle == kCleEtat && it->is_object()) {
            doc_.appState = *it;
        }
    }
    return fusionner(lireEntrees(racine));
}

bool SceneDraw::recevoirEntrees(YDoc &document)
{
    const std::int64_t maintenant = maintenantMs();
    QByteArray vecteur = document.vecteurEtat();
    YDoc::LectureMap lu = document.lireMapDepuis(QStringLiteral("scene"), doc_.vecteur);

    // The entries written since the last read; a key gone shows in the count only.
    std::unordered_map<std::string, Json> changes;  // element id: its map, or null when gone
    auto prendre = [&](const std::string &cle, const Json *valeur) {
        const std::string_view vue = cle;
        if (commencePar(vue, kPrefixeElement)) {
            std::string id(vue.substr(kPrefixeElement.size()));
            if (valeur && elementValide(*valeur, id)) {
                doc_.elements[id] = *valeur;
                changes[id] = *valeur;
            } else {
                doc_.elements.erase(id);
                changes[id] = nullptr;
            }
        } else if (commencePar(vue, kPrefixeFichier)) {
            std::string id(vue.substr(kPrefixeFichier.size()));
            if (valeur && valeur->is_object()) {
                doc_.fichiers[id] = *valeur;
                fichiers[id] = *valeur;
            } else {
                doc_.fichiers.erase(id);
                if (!fichiersModifies)
                    fichiers.erase(id);
            }
        } else if (cle == kCleEtat) {
            doc_.appState = valeur && valeur->is_object() ? *valeur : Json::object();
        }
    };
    for (auto it = lu.entrees.begin(); it != lu.entrees.end(); ++it) {
        doc_.cles.insert(it.key());
        prendre(it.key(), &*it);
    }
    if (lu.taille != doc_.cles.size()) {
        // Entries were deleted: the keys tell which.
        std::unordered_set<std::string> presentes;
        for (const QString &cle : document.cles(QStringLiteral("scene")))
            presentes.insert(cle.toStdString());
        for (auto it = doc_.cles.begin(); it != doc_.cles.end();) {
            if (presentes.count(*it)) {
                ++it;
                continue;
            }
            prendre(*it, nullptr);
            it = doc_.cles.erase(it);
        }
    }
    doc_.vecteur = std::move(vecteur);

    // Only the elements that changed there, or that this client holds marks or guards for,
    // can come out of the merge other than they are.
    std::unordered_set<std::string> revoir;
    for (auto *table : {&ecrits, &supprimes})
        for (const auto &[id, trace] : *table)
            revoir.insert(id);
    _purger(maintenant);
    for (const auto &[id, _] : changes)
        revoir.insert(id);
    revoir.insert(modifies.begin(), modifies.end());

    bool besoin = false;
    if (!revoir.empty()) {
        // Positions of those elements here, the first of an id counting.
        std::unordered_map<std::string_view, std::size_t> locaux;
        for (const std::string &id : revoir)
            locaux.emplace(id, elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto l = locaux.find(idVue(elements[i]));
            if (l != locaux.end() && l->second == elements.size())
                l->second = i;
        }
        std::vector<char> retirer(elements.size(), 0);
        std::vector<ElementExcalidraw> ajouts;
        std::vector<std::pair<std::size_t, ElementExcalidraw>> remplacements;
        bool ordre = false;
        for (const std::string &id : revoir) {
            const Json *distant = nullptr;
            if (auto c = changes.find(id); c != changes.end())
                distant = c->second.is_null() ? nullptr : &c->second;
            else if (auto d = doc_.elements.find(id); d != doc_.elements.end())
                distant = &d->second;
            const std::size_t position = locaux.at(id);
            const bool marque = modifies.count(id) || ecrits.count(id);
            if (!distant) {
                // Gone there: kept while marked or guarded, else deleted by another client.
                if (position < elements.size()) {
                    if (!marque)
                        retirer[position] = 1;
                    else if (ecrits.count(id))
                        besoin = true;
                }
                continue;
            }
            ElementExcalidraw d(std::make_shared<Json>(*distant));
            if (auto s = supprimes.find(id); s != supprimes.end()) {
                if (d.version() <= s->second.version) {
                    besoin = true;
                    if (position < elements.size())
                        retirer[position] = 1;
                    continue;
                }
                supprimes.erase(s);
            }
            if (position == elements.size()) {
                auto e = ecrits.find(id);
                if (e != ecrits.end() && d.version() >= e->second.version)
                    ecrits.erase(e);
                ajouts.push_back(std::move(d));
                continue;
            }
            const ElementExcalidraw &local = elements[position];
            if (!_gardeLocal(local, d)) {
                auto e = ecrits.find(id);
                if (e != ecrits.end() && d.version() >= e->second.version)
                    ecrits.erase(e);
                // The same content keeps the local map (and what is cached for it).
                if (local.donnees() != d.donnees()) {
                    ordre = ordre || local.index() != d.index();
                    remplacements.emplace_back(position, std::move(d));
                }
            } else if (ecrits.count(id) && local.version() > d.version()) {
                besoin = true;
            }
        }
        for (auto &[position, e] : remplacements)
            elements[position] = std::move(e);
        if (std::count(retirer.begin(), retirer.end(), 1)) {
            std::size_t k = 0;
            for (std::size_t i = 0; i < elements.size(); ++i)
                if (!retirer[i])
                    elements[k++] = std::move(elements[i]);
            elements.erase(elements.begin() + std::ptrdiff_t(k), elements.end());
        }
        if (!ajouts.empty()) {
            ordre = true;
            for (ElementExcalidraw &e : ajouts)
                elements.push_back(std::move(e));
        }
        if (ordre)
            _ordonner(elements);
    }
    if (!fichiersModifies)
        for (auto it = fichiers.begin(); it != fichiers.end();)
            it = doc_.fichiers.count(it.key()) ? std::next(it) : fichiers.erase(it);
    appliquerAppState(doc_.appState);
    return besoin;
}

void SceneDraw::appliquerAppState(const Json &duDocument)
{
    Json fond = appState.contains("viewBackgroundColor") ? appState["viewBackgroundColor"] : Json();
    appState = duDocument;
    if (appStateModifie && !fond.is_null())
        appState["viewBackgroundColor"] = fond;
}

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

    appliquerAppState(distant.appState);
    return besoin;
}

void SceneDraw::reprendreEnAttente()
{
    for (const auto &[id, trace] : ecrits)
        if (parId(id))
            modifies.insert(id);
    if (!supprimes.empty())
        suppressionsAEcrire = true;
    for (const auto &[id, trace] : supprimes)
        aRetirer.insert(id);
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
            aRetirer.insert(id);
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
