// Running aggregates of columns kept with the grid, and their use by a computation.

#include <algorithm>

#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/index_plage.h"

namespace brivo::editors::sheets {

namespace {

// Anchors kept per column; ranges of further anchors are read cell by cell.
constexpr std::size_t kCumulsParColonne = 32;

std::uint64_t colonneDe(int feuille, int col)
{
    return (std::uint64_t(std::uint32_t(feuille)) << 32) | std::uint32_t(col);
}

}  // namespace

void Cumul::couper(int ligne)
{
    if (ligne > jusqua)
        return;
    const auto it = std::lower_bound(etats.begin(), etats.end(), ligne,
                                     [](const Etat &e, int l) { return e.ligne < l; });
    etats.erase(it, etats.end());
    jusqua = std::max(ancre, ligne) - 1;
    jusquaStable = std::min(jusquaStable, jusqua);
    if (erreur && erreur->first >= ligne)
        erreur.reset();
}

Cumul *Grille::cumul(int feuille, int col, int ancre) const
{
    auto &liste = cumuls_[colonneDe(feuille, col)];
    for (Cumul &c : liste)
        if (c.ancre == ancre)
            return &c;
    if (liste.size() >= kCumulsParColonne)
        return nullptr;
    Cumul &c = liste.emplace_back();
    c.ancre = ancre;
    c.jusqua = c.jusquaStable = ancre - 1;
    return &c;
}

void Grille::couperCumuls(int feuille, int ligne, int col) const
{
    if (cumuls_.empty())
        return;
    const auto it = cumuls_.find(colonneDe(feuille, col));
    if (it == cumuls_.end())
        return;
    for (Cumul &c : it->second)
        if (ligne >= c.ancre)
            c.couper(ligne);
}

std::optional<Calcul::EtatCumule> Calcul::cumul(int feuille, int col, int r1, int r2)
{
    if (!cumulsCoupes_) {
        // Stale cells read differently now: what was summed past them is dropped.
        cumulsCoupes_ = true;
        for (CleCellule k : aRecalculer)
            grille_.couperCumuls(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
    }
    Cumul *c = grille_.cumul(feuille, col, r1);
    if (!c)
        return std::nullopt;
    if (c->calcul != numero_) {
        // Rows after the stable ones hold results of another computation.
        c->couper(c->jusquaStable + 1);
        c->calcul = numero_;
    }
    if (c->jusqua < r2) {
        const std::size_t avant = c->etats.size();
        const int jusquaAvant = c->jusqua, stableAvant = c->jusquaStable;
        const auto erreurAvant = c->erreur;
        const std::uint64_t cycles = cycles_;
        bool stable = c->jusquaStable == c->jusqua;
        const auto &parColonne = grille_.lignesParColonne(feuille);
        if (const auto lignes = parColonne.find(col); lignes != parColonne.end()) {
            const auto &ls = lignes->second;
            for (auto l = std::upper_bound(ls.begin(), ls.end(), c->jusqua);
                 l != ls.end() && *l <= r2; ++l) {
                const CelluleGrille *cel = grille_.at(feuille, *l, col);
                if (!cel)
                    continue;
                const CleCellule k = cle(feuille, *l, col);
                if (stable && aCalculer(k, *cel)) {
                    c->jusquaStable = *l - 1;
                    stable = false;
                }
                const Valeur v = valeur(feuille, *l, col);
                if (estVide(v))
                    continue;
                Cumul::Etat e = c->etats.empty() ? Cumul::Etat{0, 0, 0, 0, 0, 0} : c->etats.back();
                e.ligne = *l;
                if (estNombre(v)) {
                    ajouterNombre(e, std::get<double>(v));
                } else if (estErreur(v) && !c->erreur) {
                    c->erreur = std::make_pair(*l, std::get<ErreurF>(v));
                }
                if (!estTexteVide(v))
                    ++e.nonVides;
                c->etats.push_back(e);
            }
        }
        c->jusqua = r2;
        if (stable)
            c->jusquaStable = r2;
        if (cycles_ != cycles) {
            // A cycle was met: the values read depend on where the computation stood.
            EtatCumule r{c->etats.empty() ? Cumul::Etat{r2, 0, 0, 0, 0, 0} : c->etats.back(),
                         std::nullopt};
            if (c->erreur && c->erreur->first <= r2)
                r.erreur = c->erreur->second;
            c->etats.resize(avant);
            c->jusqua = jusquaAvant;
            c->jusquaStable = stableAvant;
            c->erreur = erreurAvant;
            return r;
        }
    }
    EtatCumule r{Cumul::Etat{r2, 0, 0, 0, 0, 0}, std::nullopt};
    const auto it = std::upper_bound(c->etats.begin(), c->etats.end(), r2,
                                     [](int l, const Cumul::Etat &e) { return l < e.ligne; });
    if (it != c->etats.begin())
        r.etat = *std::prev(it);
    if (c->erreur && c->erreur->first <= r2)
        r.erreur = c->erreur->second;
    return r;
}

}  // namespace brivo::editors::sheets
