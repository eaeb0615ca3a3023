// Running aggregates, range indexes and the reverse index kept between computations: after any
// sequence of edits, every stored result equals a computation of the workbook from scratch.

#include <gtest/gtest.h>

#include <random>

#include "features/editors/natif/sheets/formules/calcul.h"

namespace brivo::editors::sheets {
namespace {

QString texte(const Valeur &v)
{
    switch (v.index()) {
    case 0: return QStringLiteral("<vide>");
    case 1: return nombreEnTexte(std::get<double>(v));
    case 2: return '"' + std::get<QString>(v) + '"';
    case 3: return std::get<bool>(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 4: return std::get<ErreurF>(v).code;
    default: return QStringLiteral("<plage>");
    }
}

// A value as the document keeps it once stored as a formula result.
QString stocke(const Valeur &v)
{
    const Json cellule = avecResultat(Json{{"f", "="}}, v);
    return texte(valeurStockee(&cellule));
}

constexpr int kLignes = 100;

// Formulas of row r (1-based) by column: running aggregates over values and over formulas,
// whole-column criteria and lookups, and a few more rarely written.
std::vector<std::pair<int, QString>> formules(int r)
{
    const QString R = QString::number(r);
    std::vector<std::pair<int, QString>> f = {
        {2, "=A" + R + "*2"},
        {3, "=SUM(A$1:A" + R + ")"},
        {4, "=COUNTIF(A:A,A" + R + ")"},
        {5, "=SUMIFS(A:A,B:B,B" + R + ")"},
        {6, "=MATCH(A" + R + ",A:A,0)"},
        {7, "=AVERAGE(A$1:A" + R + ")"},
        {8, "=MAX(C$1:C" + R + ")-MIN(C$1:C" + R + ")"},
        {9, "=INDEX(B:B,MATCH(B" + R + ",B:B,0))"},
        {10, "=VLOOKUP(A" + R + ",A$1:B$200,2,FALSE)"},
        {11, "=COUNTIFS(A:A,\">\"&A" + R + ",B:B,B" + R + ")"},
        {12,
         "=COUNTA(B$1:B" + R + ")+COUNTBLANK(A$1:A" + R + ")*1000+COUNT(A$1:A" + R + ")*1000000"},
    };
    if (r % 10 == 0) {
        f.emplace_back(13, "=SUM(A:A)");
        f.emplace_back(14, "=XLOOKUP(B" + R + ",B:B,A:A)");
        f.emplace_back(15, "=AVERAGEIF(B:B,B" + R + ",A:A)");
        f.emplace_back(16, "=MINIFS(A:A,B:B,\"<>\"&B" + R + ")+MAXIFS(C:C,B:B,B" + R + ")");
        f.emplace_back(17, "=HLOOKUP(A" + R + ",A1:ZZ2,2,FALSE)");
        f.emplace_back(18, "=SUM(D$1:D" + R + ")");
    }
    return f;
}

Valeur valeurA(std::mt19937 &g)
{
    switch (g() % 12) {
    case 0: return QStringLiteral("3");
    case 1: return QStringLiteral(" 4 ");
    case 2: return true;
    case 3: return QStringLiteral("x");
    case 4: return QStringLiteral("X");
    case 5: return erreurs::na;
    case 6: return double(g() % 7) + 0.5;
    default: return double(g() % 10);
    }
}

Valeur valeurB(std::mt19937 &g)
{
    static const char *const categories[] = {"a", "A", "b", "c", "c "};
    if (g() % 5 == 0)
        return double(g() % 3);
    return QString::fromLatin1(categories[g() % 5]);
}

struct Classeur {
    Grille g;
    int f = g.ajouterFeuille("s1", "Feuille1");

    // As the controller does: compute what the write makes stale, store the results.
    void ecrire(int ligne, int col, const std::optional<Valeur> &v, const QString &formule = {})
    {
        if (!formule.isEmpty())
            g.poserFormule(f, ligne, col, formule);
        else if (v)
            g.poserValeur(f, ligne, col, *v);
        else
            g.retirer(f, ligne, col);
        Calcul c(g);
        for (const auto &[k, valeur] : c.recalculer({cle(f, ligne, col)})) {
            const CelluleGrille *cel = g.at(f, ligneDeCle(k), colDeCle(k));
            const Json cellule = cel->json ? *cel->json : Json{{"f", cel->formule.toStdString()}};
            g.poser(f, ligneDeCle(k), colDeCle(k), avecResultat(cellule, valeur));
        }
    }
};

// Every formula of the grid against a new grid of the same contents computed from nothing.
void verifierContreZero(const Grille &g, int f, const std::string &etape)
{
    Grille zero;
    const int z = zero.ajouterFeuille("s1", "Feuille1");
    std::vector<CleCellule> formulesVues;
    for (CleCellule k : g.cellulesFormules())
        formulesVues.push_back(k);
    for (int ligne = 0; ligne < kLignes + 30; ++ligne)
        for (int col = 0; col < 20; ++col)
            if (const CelluleGrille *c = g.at(f, ligne, col)) {
                if (c->aFormule)
                    zero.poserFormule(z, ligne, col, c->formule);
                else
                    zero.poserValeur(z, ligne, col, c->stockee);
            }
    Calcul calcul(zero);
    int differences = 0;
    for (CleCellule k : formulesVues) {
        const int ligne = ligneDeCle(k), col = colDeCle(k);
        const QString attendu = stocke(calcul.calculer(cle(z, ligne, col)));
        const QString lu = texte(g.at(f, ligne, col)->stockee);
        if (attendu != lu && ++differences <= 3)
            ADD_FAILURE() << etape << ": " << adresse(ligne, col).toStdString() << " "
                          << g.at(f, ligne, col)->formule.toStdString() << " holds "
                          << lu.toStdString() << ", from scratch " << attendu.toStdString();
    }
}

// A cell map written over the cell's own map of the same shape is rewritten where it stands;
// a new formula, another shape or a map also held elsewhere gives a new map.
TEST(SheetsCaches, CellMapsRewrittenInPlaceReadAsNewOnes)
{
    Grille g;
    const int f = g.ajouterFeuille("s1", "Feuille 1");
    // Maps given by reference, as written-back results are.
    auto carte = [](const char *formule, double v, const char *m) -> const Json {
        return Json{{"f", formule}, {"v", v}, {"m", m}, {"ct", {{"fa", "General"}, {"t", "n"}}}};
    };
    g.poser(f, 0, 0, carte("=1+1", 2, "2"));
    const Json *place = g.at(f, 0, 0)->json.get();
    g.poser(f, 0, 0, carte("=1+1", 3.5, "3.5"));
    EXPECT_EQ(g.at(f, 0, 0)->json.get(), place);
    EXPECT_EQ(*g.at(f, 0, 0)->json, carte("=1+1", 3.5, "3.5"));
    EXPECT_EQ(std::get<double>(g.at(f, 0, 0)->stockee), 3.5);

    g.poser(f, 0, 0, carte("=2+2", 4, "4"));
    EXPECT_EQ(g.at(f, 0, 0)->formule, QStringLiteral("=2+2"));
    EXPECT_EQ(std::get<double>(Calcul(g).calculer(cle(f, 0, 0))), 4);

    const std::shared_ptr<const Json> gardee = g.at(f, 0, 0)->json;
    g.poser(f, 0, 0, carte("=2+2", 5, "5"));
    EXPECT_EQ(*gardee, carte("=2+2", 4, "4"));
    const Json texte{{"f", "=2+2"}, {"v", "cinq"}};
    g.poser(f, 0, 0, texte);
    EXPECT_EQ(*g.at(f, 0, 0)->json, (Json{{"f", "=2+2"}, {"v", "cinq"}}));
    EXPECT_EQ(std::get<QString>(g.at(f, 0, 0)->stockee), QStringLiteral("cinq"));
}

TEST(SheetsCaches, RandomEditsEqualAComputationFromScratch)
{
    for (const unsigned graine : {1u, 2u, 3u}) {
        std::mt19937 g(graine);
        Classeur c;
        for (int i = 0; i < kLignes; ++i) {
            if (g() % 8)
                c.g.poserValeur(c.f, i, 0, valeurA(g));
            if (g() % 8)
                c.g.poserValeur(c.f, i, 1, valeurB(g));
            for (const auto &[col, f] : formules(i + 1))
                c.g.poserFormule(c.f, i, col, f);
        }
        {
            // Cold computation, results stored.
            Calcul calcul(c.g);
            std::vector<std::pair<CleCellule, Valeur>> resultats;
            for (CleCellule k : c.g.cellulesFormules())
                resultats.emplace_back(k, calcul.calculer(k));
            for (const auto &[k, v] : resultats)
                c.g.poser(
                    c.f, ligneDeCle(k), colDeCle(k),
                    avecResultat(
                        Json{{"f", c.g.at(c.f, ligneDeCle(k), colDeCle(k))->formule.toStdString()}},
                        v));
        }
        verifierContreZero(c.g, c.f, "graine " + std::to_string(graine) + " froid");
        for (int e = 0; e < 40 && !HasFailure(); ++e) {
            // Rows inside the ranges, above the anchors' ends, past the last row.
            const int ligne = g() % 4 == 0 ? int(g() % 5) : int(g() % (kLignes + 20));
            const int sorte = int(g() % 10);
            std::string quoi;
            if (sorte < 4) {
                c.ecrire(ligne, 0, valeurA(g));
                quoi = "A";
            } else if (sorte < 7) {
                c.ecrire(ligne, 1, valeurB(g));
                quoi = "B";
            } else if (sorte < 8) {
                c.ecrire(ligne, int(g() % 2), std::nullopt);
                quoi = "effacement";
            } else if (sorte < 9) {
                c.ecrire(ligne, 2,
                         double(g() % 5));  // a value over a formula read by running aggregates
                quoi = "C";
            } else {
                c.ecrire(ligne, 2, std::nullopt, "=A" + QString::number(ligne + 1) + "*2");
                quoi = "formule C";
            }
            verifierContreZero(c.g, c.f,
                               "graine " + std::to_string(graine) + " edition " + std::to_string(e)
                                   + " (" + quoi + " ligne " + std::to_string(ligne + 1) + ")");
        }
    }
}

}  // namespace
}  // namespace brivo::editors::sheets
