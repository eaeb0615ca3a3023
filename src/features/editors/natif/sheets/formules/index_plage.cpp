#include "features/editors/natif/sheets/formules/index_plage.h"

#include <cmath>

#include "features/editors/natif/sheets/formules/fonctions.h"

namespace brivo::editors::sheets {

namespace {

// -0 and 0 are one key.
double cleNombre(double x) { return x == 0 ? 0.0 : x; }

bool motif(const QString &s) { return s.contains('*') || s.contains('?'); }

// Fills the positions of the range's non-empty values: by numeric value and boolean, or by
// lower-cased text form.
IndexPlage::Positions construire(const Plage &plage, bool parTexte)
{
    IndexPlage::Positions ix;
    plage.pourChaqueStockee([&](std::int64_t p, const Valeur &v) {
        if (estVide(v))
            return true;
        if (parTexte) {
            ix.textes[texteCandidat(v).toLower()].push_back(p);
        } else if (estBooleen(v)) {
            ix.booleens[std::get<bool>(v) ? 1 : 0].push_back(p);
        } else if (const auto x = numerique(v); x && !std::isnan(*x)) {
            ix.nombres[cleNombre(*x)].push_back(p);
        }
        return true;
    });
    return ix;
}

IndexRecherche construireRecherche(const Plage &plage, int liste)
{
    IndexRecherche ix;
    const int nc = plage.nbColonnes();
    std::int64_t attendu = 0;  // next position of the list, to find the first empty one
    auto noter = [&ix, &attendu](std::int64_t i, const Valeur &v) {
        if (ix.vide < 0 && i > attendu)
            ix.vide = attendu;
        attendu = i + 1;
        switch (v.index()) {
        case 0:
            if (ix.vide < 0)
                ix.vide = i;
            break;
        case 1:
            if (!std::isnan(std::get<double>(v)))
                ix.nombres.try_emplace(cleNombre(std::get<double>(v)), i);
            break;
        case 2: {
            const QString &t = std::get<QString>(v);
            const QString bas = t.toLower();
            if (!ix.textes.contains(bas))
                ix.textes.insert(bas, i);
            if (const auto x = numerique(v); x && !std::isnan(*x))
                ix.nombres.try_emplace(cleNombre(*x), i);
            break;
        }
        case 3: {
            auto &b = ix.booleens[std::get<bool>(v) ? 1 : 0];
            if (b < 0)
                b = i;
            break;
        }
        case 4:
            if (!ix.erreurs.contains(std::get<ErreurF>(v).code))
                ix.erreurs.insert(std::get<ErreurF>(v).code, i);
            break;
        default: break;
        }
    };
    std::int64_t longueur = 0;
    if (liste == 0) {
        longueur = plage.taille();
        plage.pourChaqueStockee([&](std::int64_t p, const Valeur &v) {
            noter(p, v);
            return true;
        });
    } else if (liste == 1) {
        longueur = plage.nbLignes();
        plage.pourChaqueStockee([&](std::int64_t p, const Valeur &v) {
            if (p % nc == 0)
                noter(p / nc, v);
            return true;
        });
    } else {
        longueur = nc;
        plage.pourChaqueStockee([&](std::int64_t p, const Valeur &v) {
            if (p >= nc)
                return false;
            noter(p, v);
            return true;
        });
    }
    if (ix.vide < 0 && attendu < longueur)
        ix.vide = attendu;
    return ix;
}

}  // namespace

std::optional<CibleCritere> cibleCritere(const Valeur &brut)
{
    const Valeur c = scalaire(brut);
    CibleCritere cible;
    if (estNombre(c)) {
        cible.nombre = std::get<double>(c);
        return cible;
    }
    if (estBooleen(c)) {
        cible.genre = CibleCritere::Genre::booleen;
        cible.booleen = std::get<bool>(c);
        return cible;
    }
    const QString texte = versTexte(c);
    QString op;
    for (const char *o : {"<=", ">=", "<>", "<", ">", "="})
        if (texte.startsWith(QLatin1String(o))) {
            op = QLatin1String(o);
            break;
        }
    if (!op.isEmpty() && op != QLatin1String("=") && op != QLatin1String("<>"))
        return std::nullopt;
    cible.negation = op == QLatin1String("<>");
    const QString operande = texte.mid(op.size());
    if (operande.isEmpty())
        return std::nullopt;
    if (const auto n = operande.trimmed().isEmpty() ? std::nullopt : lireDecimal(operande)) {
        cible.nombre = *n;
        return cible;
    }
    if (motif(operande))
        return std::nullopt;
    cible.genre = CibleCritere::Genre::texte;
    cible.texte = operande.toLower();
    return cible;
}

const std::vector<std::int64_t> *IndexPlage::positions(const Plage &plage,
                                                       const CibleCritere &cible)
{
    const bool parTexte = cible.genre == CibleCritere::Genre::texte;
    std::optional<Positions> &ix = parTexte ? textes : nombresEtBooleens;
    if (!ix)
        ix = construire(plage, parTexte);
    switch (cible.genre) {
    case CibleCritere::Genre::nombre: {
        if (std::isnan(cible.nombre))
            return nullptr;
        const auto it = ix->nombres.find(cleNombre(cible.nombre));
        return it == ix->nombres.end() ? nullptr : &it->second;
    }
    case CibleCritere::Genre::texte: {
        const auto it = ix->textes.constFind(cible.texte);
        return it == ix->textes.constEnd() ? nullptr : &it.value();
    }
    case CibleCritere::Genre::booleen: {
        const auto &v = ix->booleens[cible.booleen ? 1 : 0];
        return v.empty() ? nullptr : &v;
    }
    }
    return nullptr;
}

Agregat IndexPlage::agregat(const Plage &plage, const CibleCritere &cible, const PlagePtr &valeurs)
{
    const std::vector<std::int64_t> *ps = positions(plage, cible);
    if (!ps)
        return {};
    Positions &ix = cible.genre == CibleCritere::Genre::texte ? *textes : *nombresEtBooleens;
    Positions::Agregats *agr = nullptr;
    for (auto &a : ix.agregats)
        if (a.valeurs == valeurs)
            agr = &a;
    auto calculer = [&ps, &valeurs]() {
        Agregat a;
        for (std::int64_t p : *ps) {
            if (p >= valeurs->taille())
                break;
            const Valeur &x = valeurs->position(p);
            if (estNombre(x))
                ajouterNombre(a, std::get<double>(x));
        }
        return a;
    };
    if (!agr) {
        // A few value ranges per index; more are summed without keeping the result.
        if (ix.agregats.size() >= 16)
            return calculer();
        agr = &ix.agregats.emplace_back(Positions::Agregats{valeurs, {}, {}, {}});
    }
    switch (cible.genre) {
    case CibleCritere::Genre::nombre: {
        const double k = cleNombre(cible.nombre);
        const auto it = agr->nombres.find(k);
        if (it != agr->nombres.end())
            return it->second;
        return agr->nombres.emplace(k, calculer()).first->second;
    }
    case CibleCritere::Genre::texte: {
        const auto it = agr->textes.constFind(cible.texte);
        if (it != agr->textes.constEnd())
            return it.value();
        return agr->textes.insert(cible.texte, calculer()).value();
    }
    case CibleCritere::Genre::booleen: {
        auto &b = agr->booleens[cible.booleen ? 1 : 0];
        if (!b)
            b = calculer();
        return *b;
    }
    }
    return {};
}

std::optional<std::int64_t> IndexRecherche::chercher(const Valeur &v) const
{
    switch (v.index()) {
    case 0: return vide;
    case 1: {
        if (std::isnan(std::get<double>(v)))
            return -1;
        const auto it = nombres.find(cleNombre(std::get<double>(v)));
        return it == nombres.end() ? -1 : it->second;
    }
    case 2: {
        const QString &t = std::get<QString>(v);
        if (motif(t))
            return std::nullopt;
        return textes.value(t.toLower(), -1);
    }
    case 3: return booleens[std::get<bool>(v) ? 1 : 0];
    case 4: return erreurs.value(std::get<ErreurF>(v).code, -1);
    default: return std::nullopt;
    }
}

std::optional<std::int64_t> chercherExact(const Plage &plage, int liste, const Valeur &v)
{
    const std::int64_t longueur = liste == 0   ? plage.taille()
                                  : liste == 1 ? plage.nbLignes()
                                               : plage.nbColonnes();
    if (longueur < kIndexTailleMin)
        return std::nullopt;
    IndexPlage &ix = plage.index();
    std::optional<IndexRecherche> &r = liste == 0   ? ix.tout
                                       : liste == 1 ? ix.premiereColonne
                                                    : ix.premiereLigne;
    if (!r)
        r = construireRecherche(plage, liste);
    return r->chercher(v);
}

IndexPlage &Plage::index() const
{
    if (!index_)
        index_ = std::make_unique<IndexPlage>();
    return *index_;
}

}  // namespace brivo::editors::sheets
