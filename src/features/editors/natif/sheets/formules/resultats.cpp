#include "features/editors/natif/sheets/formules/resultats.h"

#include "core/crdt/y_doc.h"

namespace brivo::editors::sheets {

namespace {
bool memeCle(const Json &a, const Json &b, const char *cle)
{
    const auto x = a.find(cle), y = b.find(cle);
    if (x == a.end() || y == b.end())
        return x == a.end() && y == b.end();
    return *x == *y;
}
}  // namespace

std::vector<ResultatEcrit> resultatsChanges(
    const Grille &grille, const std::vector<std::pair<CleCellule, Valeur>> &calcules,
    const std::unordered_set<CleCellule, HashCle> &inconnues)
{
    std::vector<ResultatEcrit> out;
    for (const auto &[k, v] : calcules) {
        if (inconnues.count(k))
            continue;
        const CelluleGrille *c = grille.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
        if (!c || !c->aFormule)
            continue;
        Json cellule = c->json ? avecResultat(*c->json, v)
                               : avecResultat(Json{{"f", c->formule.toStdString()}}, v);
        if (c->json && memeCle(*c->json, cellule, "v") && memeCle(*c->json, cellule, "m")
            && memeCle(*c->json, cellule, "ct"))
            continue;
        out.push_back(ResultatEcrit{k, std::move(cellule)});
    }
    return out;
}

void ecrireResultats(YDoc &document, Grille &grille, const std::vector<ResultatEcrit> &ecrites,
                     const std::vector<ResultatEcrit> &resultats)
{
    if (ecrites.empty() && resultats.empty())
        return;
    std::vector<Json> operations;
    operations.reserve(ecrites.size() + resultats.size());
    for (const auto *liste : {&ecrites, &resultats})
        for (const ResultatEcrit &r : *liste) {
            const QString cle = cleCellule(grille.idDeFeuille(feuilleDeCle(r.cle)),
                                           ligneDeCle(r.cle), colDeCle(r.cle));
            operations.push_back(r.cellule.empty()
                                     ? YOp::mapDelete(QStringLiteral("cells"), cle)
                                     : YOp::mapSet(QStringLiteral("cells"), cle, r.cellule));
        }
    document.transact(operations);
    for (const ResultatEcrit &r : resultats)
        grille.poser(feuilleDeCle(r.cle), ligneDeCle(r.cle), colDeCle(r.cle), r.cellule);
}

}  // namespace brivo::editors::sheets
