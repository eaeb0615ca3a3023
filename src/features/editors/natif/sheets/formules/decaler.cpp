#include "features/editors/natif/sheets/formules/decaler.h"

#include "features/editors/natif/sheets/formules/analyseur.h"
#include "features/editors/natif/sheets/formules/noms_fr.h"

#include <functional>
#include <optional>

namespace brivo::editors::sheets {

namespace {

using Transformation = std::function<NoeudPtr(const NoeudPtr &)>;

NoeudPtr essai(const QString &texte)
{
    try {
        return analyser(texte);
    } catch (...) {
        return nullptr;
    }
}

NoeudPtr transformer(const NoeudPtr &n, const Transformation &f)
{
    if (n->genre == Genre::Unaire || n->genre == Genre::Binaire || n->genre == Genre::Appel) {
        auto copie = std::make_shared<Noeud>(*n);
        copie->fonction = nullptr;
        for (auto &a : copie->args)
            a = transformer(a, f);
        return f(copie);
    }
    return f(n);
}

QString appliquer(const QString &texte, const Transformation &f)
{
    const NoeudPtr arbre = essai(texte);
    if (!arbre)
        return texte;
    return '=' + ecrire(*transformer(arbre, f));
}

std::optional<NRef> bouge(const NRef &r, int dl, int dc)
{
    NRef n = r;
    if (r.ligne >= 0 && !r.ligneAbsolue)
        n.ligne += dl;
    if (r.col >= 0 && !r.colAbsolue)
        n.col += dc;
    if ((r.ligne >= 0 && n.ligne < 0) || (r.col >= 0 && n.col < 0))
        return std::nullopt;
    return n;
}

}  // namespace

QString deplacerFormule(const QString &texte, int dl, int dc)
{
    return appliquer(texte, [dl, dc](const NoeudPtr &n) -> NoeudPtr {
        if (n->genre == Genre::Ref) {
            const auto r = bouge(n->ref, dl, dc);
            return r ? Noeud::refDe(*r) : Noeud::refPerdue();
        }
        if (n->genre == Genre::Plage) {
            const auto a = bouge(n->ref, dl, dc), b = bouge(n->fin, dl, dc);
            return a && b ? Noeud::plage(*a, *b) : Noeud::refPerdue();
        }
        return n;
    });
}

QString decalerFormule(const QString &texte, int index, bool surLignes, bool memeFeuille,
                       const QString &feuilleChangee, int decalage)
{
    const QString cible = feuilleChangee.toLower();
    auto vise = [&](const NRef &r) {
        return r.nomFeuille ? r.nomFeuille->toLower() == cible : memeFeuille;
    };
    auto axe = [&](int v) -> std::optional<int> {
        if (v < 0)
            return v;
        if (decalage > 0)
            return v < index ? v : v + decalage;
        if (v >= index - decalage)
            return v + decalage;
        if (v >= index)
            return std::nullopt;
        return v;
    };
    auto coord = [surLignes](const NRef &r) { return surLignes ? r.ligne : r.col; };
    auto avec = [surLignes](const NRef &r, int v) {
        return surLignes ? r.avec(std::nullopt, v) : r.avec(v, std::nullopt);
    };
    return appliquer(texte, [&](const NoeudPtr &n) -> NoeudPtr {
        if (n->genre == Genre::Ref) {
            if (!vise(n->ref))
                return n;
            const auto v = axe(coord(n->ref));
            return v ? Noeud::refDe(avec(n->ref, *v)) : Noeud::refPerdue();
        }
        if (n->genre == Genre::Plage) {
            if (!vise(n->ref))
                return n;
            const int a = coord(n->ref), b = coord(n->fin);
            if (a < 0 || b < 0)
                return n;
            const int lo = std::min(a, b), hi = std::max(a, b);
            if (decalage < 0 && lo >= index && hi < index - decalage)
                return Noeud::refPerdue();
            int nlo, nhi;
            if (decalage > 0) {
                nlo = lo < index ? lo : lo + decalage;
                nhi = hi >= index ? hi + decalage : hi;
            } else {
                nlo = lo >= index - decalage ? lo + decalage : lo < index ? lo : index;
                nhi = hi >= index - decalage ? hi + decalage : hi >= index ? index - 1 : hi;
            }
            return Noeud::plage(avec(n->ref, nlo), avec(n->fin, nhi));
        }
        return n;
    });
}

QString renommerFeuilleDansFormule(const QString &texte, const QString &ancien,
                                   const QString &nouveau)
{
    const QString bas = ancien.toLower();
    auto renomme = [&](const NRef &r) {
        NRef n = r;
        if (r.nomFeuille && r.nomFeuille->toLower() == bas)
            n.nomFeuille = nouveau;
        return n;
    };
    return appliquer(texte, [&](const NoeudPtr &n) -> NoeudPtr {
        if (n->genre == Genre::Ref)
            return Noeud::refDe(renomme(n->ref));
        if (n->genre == Genre::Plage)
            return Noeud::plage(renomme(n->ref), renomme(n->fin));
        return n;
    });
}

}  // namespace brivo::editors::sheets
