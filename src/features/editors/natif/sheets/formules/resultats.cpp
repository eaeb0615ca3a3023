#include "features/editors/natif/sheets/formules/resultats.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>

#include "core/crdt/y_doc.h"
#include "features/editors/natif/sheets/formules/tranches.h"

namespace brivo::editors::sheets {

namespace {
bool memeCle(const Json &a, const Json &b, const char *cle)
{
    const auto x = a.find(cle), y = b.find(cle);
    if (x == a.end() || y == b.end())
        return x == a.end() && y == b.end();
    return *x == *y;
}

// The document key of a cell, as cleCellule writes it, from the sheet id in UTF-8.
void cleDocument(std::string &out, const std::string &feuille, int ligne, int col)
{
    out.assign("c:");
    out += feuille;
    char chiffres[24];
    out += ':';
    out.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, ligne).ptr);
    out += ':';
    out.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, col).ptr);
}

// The changed cell map of one computed cell, or nothing when the cell keeps what it holds.
std::optional<Json> carteChangee(const Grille &grille, CleCellule k, const Valeur &v)
{
    const CelluleGrille *c = grille.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
    if (!c || !c->aFormule)
        return std::nullopt;
    Json cellule = c->json ? avecResultat(*c->json, v)
                           : avecResultat(Json{{"f", c->formule.toStdString()}}, v);
    if (c->json && memeCle(*c->json, cellule, "v") && memeCle(*c->json, cellule, "m")
        && memeCle(*c->json, cellule, "ct"))
        return std::nullopt;
    return cellule;
}
}  // namespace

std::vector<ResultatEcrit> resultatsChanges(
    const Grille &grille, const std::vector<std::pair<CleCellule, Valeur>> &calcules,
    const std::unordered_set<CleCellule, HashCle> &inconnues)
{
    Tranches tranches(calcules.size());
    std::vector<std::vector<ResultatEcrit>> parTranche(tranches.nombre());
    auto travail = [&](std::size_t t) {
        std::vector<ResultatEcrit> &out = parTranche[t];
        for (std::size_t i = tranches.debut(t); i < tranches.fin(t); ++i) {
            const auto &[k, v] = calcules[i];
            if (inconnues.count(k))
                continue;
            if (auto cellule = carteChangee(grille, k, v))
                out.push_back(ResultatEcrit{k, std::move(*cellule)});
        }
    };
    tranches.executer(travail);
    std::vector<ResultatEcrit> out = std::move(parTranche[0]);
    for (std::size_t t = 1; t < parTranche.size(); ++t)
        std::move(parTranche[t].begin(), parTranche[t].end(), std::back_inserter(out));
    return out;
}

void ecrireResultats(YDoc &document, Grille &grille, const std::vector<ResultatEcrit> &ecrites,
                     const std::vector<ResultatEcrit> &resultats)
{
    if (ecrites.empty() && resultats.empty())
        return;
    std::unordered_map<int, std::string> feuilles;
    for (const auto *liste : {&ecrites, &resultats})
        for (const ResultatEcrit &r : *liste)
            if (const int f = feuilleDeCle(r.cle); !feuilles.count(f))
                feuilles.emplace(f, grille.idDeFeuille(f).toStdString());
    auto encoder = [&feuilles](YEcrituresMap &ecritures, const ResultatEcrit &r, std::string &cle) {
        cleDocument(cle, feuilles.at(feuilleDeCle(r.cle)), ligneDeCle(r.cle), colDeCle(r.cle));
        if (r.cellule.empty())
            ecritures.retirer(cle);
        else
            ecritures.poser(cle, r.cellule);
    };

    // The entries encoded by slices, in order.
    YEcrituresMap ecritures;
    {
        std::string cle;
        for (const ResultatEcrit &r : ecrites)
            encoder(ecritures, r, cle);
        Tranches tranches(resultats.size());
        std::vector<YEcrituresMap> parTranche(tranches.nombre());
        auto travail = [&](std::size_t t) {
            std::string cleTranche;
            for (std::size_t i = tranches.debut(t); i < tranches.fin(t); ++i)
                encoder(parTranche[t], resultats[i], cleTranche);
        };
        tranches.executer(travail);
        for (YEcrituresMap &tranche : parTranche)
            ecritures.ajouter(std::move(tranche));
    }

    document.ecrireMap(QStringLiteral("cells"), ecritures);
    std::vector<std::pair<CleCellule, const Json *>> cartes;
    cartes.reserve(resultats.size());
    for (const ResultatEcrit &r : resultats)
        cartes.emplace_back(r.cle, &r.cellule);
    grille.poserCartes(cartes);
}

}  // namespace brivo::editors::sheets
