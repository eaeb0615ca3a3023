// The grid's reverse index of formula reads, and the dependants search over it.

#include "features/editors/natif/sheets/formules/calcul.h"

#include <algorithm>
#include <tuple>

namespace brivo::editors::sheets {

namespace {

// Ranges wider than this many columns are checked against every key of their sheet.
constexpr int kColonnesParGroupe = 64;
// Stale entries tolerated beyond the live ones before the index is rebuilt.
constexpr std::size_t kPerimeesMax = 4096;

std::uint64_t colonneDe(int feuille, int col)
{
    return (std::uint64_t(std::uint32_t(feuille)) << 32) | std::uint32_t(col);
}

bool avantParCle(const std::pair<CleCellule, IndexLectures::Lecteur> &a, CleCellule k)
{
    return a.first < k;
}

}  // namespace

void Grille::oublierLectures(const CelluleGrille &c)
{
    if (!c.indexee)
        return;
    --index_.vivantes;
    if (++index_.perimees > index_.vivantes + kPerimeesMax) {
        index_.pret = false;
        index_.reconstruire = true;
    }
}

void Grille::indexer(CleCellule k, const CelluleGrille &c) const
{
    c.indexee = 0;
    const NoeudPtr &arbre = arbreDeCellule(c, ligneDeCle(k), colDeCle(k));
    if (!arbre)
        return;
    IndexLectures &ix = index_;
    const IndexLectures::Lecteur lecteur{k, ++ix.numero};
    c.indexee = lecteur.numero;
    ++ix.vivantes;
    Lectures &l = ix.tampon;
    l.cellules.clear();
    l.plages.clear();
    ajouterLectures(*arbre, feuilleDeCle(k), *this, l);
    for (CleCellule r : l.cellules) {
        if (ix.pret)
            ix.ajouts[r].push_back(lecteur);
        else
            ix.parCellule.emplace_back(r, lecteur);
    }
    for (const auto &p : l.plages) {
        const auto cleG = std::make_tuple(p.feuille, p.r1, p.c1, p.r2, p.c2);
        auto it = ix.groupeDe.find(cleG);
        if (it == ix.groupeDe.end()) {
            const int g = int(ix.groupes.size());
            ix.groupes.push_back(IndexLectures::Groupe{p, {}, 0});
            it = ix.groupeDe.emplace(cleG, g).first;
            if (p.c1 < 0 || p.c2 - p.c1 > kColonnesParGroupe)
                ix.larges[p.feuille].push_back(g);
            else
                for (int col = p.c1; col <= p.c2; ++col)
                    ix.parColonne[colonneDe(p.feuille, col)].push_back(g);
        }
        ix.groupes[it->second].lecteurs.push_back(lecteur);
    }
}

void Grille::construireIndex() const
{
    IndexLectures &ix = index_;
    const bool tout = ix.reconstruire;
    if (tout) {
        const std::uint32_t numero = ix.numero, recherche = ix.recherche;
        ix = IndexLectures{};
        ix.numero = numero;  // numbers keep growing, so no old entry can match again
        ix.recherche = recherche;
    }
    // Cells indexed while they were computed are kept; the others are indexed now.
    if (tout || ix.vivantes != nbFormules_) {
        std::size_t n = 0;
        for (const Feuille &f : feuilles_)
            n += f.cellules.size();
        ix.parCellule.reserve(n);
        for (std::size_t i = 0; i < feuilles_.size(); ++i)
            for (const auto &[p, c] : feuilles_[i].cellules)
                if (c.aFormule && (tout || !c.indexee))
                    indexer(cle(int(i), ligneDePosition(p), colDePosition(p)), c);
    }
    std::sort(ix.parCellule.begin(), ix.parCellule.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    ix.pret = true;
}

bool Grille::indexerCalculee(CleCellule k, const CelluleGrille &c) const
{
    if (c.indexee || index_.reconstruire || index_.pret || !c.aFormule)
        return false;
    indexer(k, c);
    return true;
}

void Grille::finirIndex() const
{
    if (!index_.pret)
        construireIndex();
}

std::vector<CleCellule> Grille::lecteursEntiers(int feuille, bool colonnes, bool lignes) const
{
    if (!index_.pret)
        construireIndex();
    std::vector<CleCellule> out;
    for (const IndexLectures::Groupe &g : index_.groupes) {
        if (g.p.feuille != feuille || !((colonnes && g.p.r1 < 0) || (lignes && g.p.c1 < 0)))
            continue;
        for (const auto &l : g.lecteurs) {
            const CelluleGrille *c = at(feuilleDeCle(l.cle), ligneDeCle(l.cle), colDeCle(l.cle));
            if (c && c->indexee == l.numero)
                out.push_back(l.cle);
        }
    }
    return out;
}

std::vector<CleCellule> Grille::dependants(const std::vector<CleCellule> &cles) const
{
    if (!index_.pret)
        construireIndex();
    IndexLectures &ix = index_;
    const std::uint32_t recherche = ++ix.recherche;
    struct Trouve {
        std::uint64_t ordre;
        CleCellule cle;
        const CelluleGrille *cellule;
    };
    std::vector<Trouve> nouveaux;
    auto prendre = [&](const IndexLectures::Lecteur &l) {
        const CelluleGrille *c = at(feuilleDeCle(l.cle), ligneDeCle(l.cle), colDeCle(l.cle));
        if (c && c->indexee == l.numero && c->marque != recherche)
            nouveaux.push_back({c->ordre, l.cle, c});
    };
    auto verifierGroupe = [&](int g, int ligne) {
        IndexLectures::Groupe &gr = ix.groupes[std::size_t(g)];
        if (gr.vu == recherche)
            return;
        if (gr.p.r1 >= 0 && (ligne < gr.p.r1 || ligne > gr.p.r2))
            return;
        gr.vu = recherche;  // every reader is taken now; later keys need not look again
        for (const auto &l : gr.lecteurs)
            prendre(l);
    };

    std::vector<CleCellule> resultat;
    std::vector<CleCellule> travail = cles;
    while (!travail.empty()) {
        const CleCellule k = travail.back();
        travail.pop_back();
        nouveaux.clear();
        for (auto it = std::lower_bound(ix.parCellule.begin(), ix.parCellule.end(), k, avantParCle);
             it != ix.parCellule.end() && it->first == k; ++it)
            prendre(it->second);
        if (const auto it = ix.ajouts.find(k); it != ix.ajouts.end())
            for (const auto &l : it->second)
                prendre(l);
        const int f = feuilleDeCle(k), ligne = ligneDeCle(k), col = colDeCle(k);
        if (const auto it = ix.parColonne.find(colonneDe(f, col)); it != ix.parColonne.end())
            for (int g : it->second)
                verifierGroupe(g, ligne);
        if (const auto it = ix.larges.find(f); it != ix.larges.end())
            for (int g : it->second) {
                const Lectures::Plage &p = ix.groupes[std::size_t(g)].p;
                if (p.c1 < 0 || (col >= p.c1 && col <= p.c2))
                    verifierGroupe(g, ligne);
            }
        // New readers in snapshot order.
        std::sort(nouveaux.begin(), nouveaux.end(),
                  [](const Trouve &a, const Trouve &b) { return a.ordre < b.ordre; });
        for (const Trouve &t : nouveaux) {
            if (t.cellule->marque == recherche)
                continue;
            t.cellule->marque = recherche;
            resultat.push_back(t.cle);
            travail.push_back(t.cle);
        }
    }
    return resultat;
}

}  // namespace brivo::editors::sheets
