// The workbook snapshot: reading the layout, sheet getters, zones, and documents written by
// two of our documents and by a yjs peer.

#include "features/editors/natif/sheets/modele/classeur.h"

#include "core/crdt/y_doc.h"
#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/resultats.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <unordered_set>

namespace brivo::editors::sheets {
namespace {

using brivo::test::runTask;

Json racineMeta(Json meta) { return Json{{"__meta__", std::move(meta)}}; }

// Everything a reader sees of a snapshot, comparable as one value.
Json vue(const Classeur &c)
{
    Json feuilles = Json::array();
    for (const Feuille &f : c.listeFeuilles())
        feuilles.push_back(f.json());
    Json cellules = Json::object();
    for (const auto &[id, parCase] : c.cellules())
        for (const auto &[rc, cellule] : parCase)
            cellules[cleCellule(id, rc.first, rc.second).toStdString()] = cellule;
    return Json{{"meta", c.meta()}, {"feuilles", feuilles}, {"cellules", cellules}};
}

TEST(ClasseurModele, CellKeysParseOnlyWithTwoTrailingIntegers)
{
    struct Cas {
        const char *cle;
        std::optional<std::tuple<QString, int, int>> attendu;
    };
    const Cas cas[] = {
        {"c:sheet1:0:0", std::make_tuple(QStringLiteral("sheet1"), 0, 0)},
        {"c:a:b:3:4", std::make_tuple(QStringLiteral("a:b"), 3, 4)},
        {"c:s1:x:4", std::nullopt},
        {"c:s1:4", std::nullopt},
        {"d:s1:1:1", std::nullopt},
        {"c:s1:1:", std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(lireCleCellule(QString::fromLatin1(c.cle)), c.attendu) << c.cle;
    EXPECT_EQ(lireCleCellule(cleCellule("a:b", 12, 3)),
              std::make_tuple(QStringLiteral("a:b"), 12, 3));
}

TEST(ClasseurModele, AddressesAndZones)
{
    EXPECT_EQ(lettresColonne(701), "ZZ");
    EXPECT_EQ(lettresColonne(702), "AAA");
    EXPECT_EQ(lettresColonne(-1), "");
    EXPECT_EQ(indexColonne("aa"), 26);
    EXPECT_EQ(adresse(9, 2), "C10");
    EXPECT_EQ(lireAdresse(" $B$3 "), std::make_pair(2, 1));
    EXPECT_EQ(lireAdresse("B"), std::nullopt);
    EXPECT_EQ(lireAdresse("A0"), std::nullopt);

    const Zone z = Zone::de(5, 4, 2, 1);
    EXPECT_EQ(z, (Zone{2, 1, 5, 4}));
    EXPECT_EQ(z.libelle(), "B3:E6");
    EXPECT_EQ(Zone::de(2, 1, 2, 1).libelle(), "B3");
    std::vector<std::pair<int, int>> cases(z.cases().begin(), z.cases().end());
    ASSERT_EQ(cases.size(), 16u);
    EXPECT_EQ(cases[0], std::make_pair(2, 1));
    EXPECT_EQ(cases[1], std::make_pair(2, 2));
    EXPECT_EQ(cases[4], std::make_pair(3, 1));
    EXPECT_EQ(cases.back(), std::make_pair(5, 4));
    const std::unordered_set<Zone> zones{z, Zone::de(2, 1, 5, 4), Zone::de(2, 1, 5, 3)};
    EXPECT_EQ(zones.size(), 2u);
}

TEST(ClasseurModele, EmptyOrMalformedMetaReadsAsTheDefaultSheets)
{
    const Json metas[] = {nullptr, Json("texte"), Json::array({1}),
                          Json{{"sheets", "pas une liste"}}};
    for (const Json &meta : metas) {
        const Classeur c = Classeur::depuisJson(racineMeta(meta), Json::object());
        ASSERT_EQ(c.listeFeuilles().size(), 2u) << meta.dump();
        EXPECT_EQ(c.listeFeuilles()[0].nom(), "Feuille 1");
        EXPECT_EQ(c.listeFeuilles()[1].nom(), "Feuille 2");
        EXPECT_EQ(c.feuilleActive(), "sheet1");
        EXPECT_EQ(c.etendue("sheet1"), std::make_pair(0, 0));
        EXPECT_EQ(c.cellules().size(), 2u);
    }
    // Fresh entries each call: changing one list leaves the next alone.
    Json d = feuillesParDefaut();
    d[0]["config"]["x"] = 1;
    EXPECT_EQ(feuillesParDefaut()[0]["config"], Json::object());
}

TEST(ClasseurModele, SheetsAndCellsAreReadFromTheRoots)
{
    const Json meta = {
        {"sheets",
         Json::array({
             Json{{"id", "c"}, {"name", "Trois"}, {"order", 2}},
             "pas une feuille",
             Json{{"id", "a"}, {"name", "Feuille 1"}, {"order", 0}},
             Json{{"id", "b"}, {"order", 1.7}, {"status", 1}, {"row", "beaucoup"}, {"config", "x"}},
         })},
        {"autre", true}};
    const Json cells = {
        {"c:a:0:0", {{"v", 1}}},        {"c:a:4:2", {{"v", "x"}}}, {"c:perdue:7:1", {{"v", 3}}},
        {"c:a:1:1", "pas une cellule"}, {"d:a:1:1", {{"v", 9}}},
    };
    const Classeur c = Classeur::depuisJson(racineMeta(meta), cells);
    ASSERT_EQ(c.listeFeuilles().size(), 3u);
    EXPECT_EQ(c.listeFeuilles()[0].id(), "a");
    EXPECT_EQ(c.listeFeuilles()[1].id(), "b");
    EXPECT_EQ(c.listeFeuilles()[2].id(), "c");
    EXPECT_EQ(c.meta()["autre"], true);

    const Feuille &b = *c.feuille("b");
    EXPECT_EQ(b.nom(), "Feuille");
    EXPECT_EQ(b.lignes(), 1000);
    EXPECT_EQ(b.colonnes(), 26);
    EXPECT_EQ(b.config(), Json::object());
    EXPECT_EQ(c.feuilleActive(), "b");
    EXPECT_EQ(c.feuilleNommee("feuille 1"), c.feuille("a"));
    EXPECT_EQ(c.feuilleNommee("inconnue"), nullptr);

    EXPECT_EQ(*c.cellule("a", 4, 2), (Json{{"v", "x"}}));
    EXPECT_EQ(c.cellule("a", 1, 1), nullptr);
    EXPECT_EQ(c.cellule("perdue", 7, 1)->at("v"), 3);
    EXPECT_EQ(c.etendue("a"), std::make_pair(5, 3));
    EXPECT_EQ(c.etendue("c"), std::make_pair(0, 0));

    // The engine sees the listed sheets first, then the cells of sheets missing from the meta.
    std::vector<QString> vus;
    c.pourChaqueCellule([&vus](const QString &f, int l, int col, const Json &) {
        vus.push_back(cleCellule(f, l, col));
    });
    EXPECT_EQ(vus, (std::vector<QString>{"c:a:0:0", "c:a:4:2", "c:perdue:7:1"}));
    const Classeur sansId =
        Classeur::depuisJson(racineMeta({{"sheets", Json::array({Json::object()})}}), {});
    EXPECT_EQ(sansId.listeFeuilles()[0].id(), "null");
}

TEST(ClasseurModele, SheetGettersReadConfigAndHandOutCopies)
{
    Feuille f(Json{{"config",
                    {{"rowhidden", {{"3", 0}}},
                     {"rowlen", {{"2", 40}}},
                     {"columnlen", {{"1", 120.5}}},
                     {"borderInfo", Json::array({Json{{"rangeType", "range"}}})}}},
                   {"filter_select", {{"row", {0, 4}}, {"column", {0, 1}}}}});
    EXPECT_TRUE(f.ligneCachee(3));
    EXPECT_FALSE(f.ligneCachee(2));
    EXPECT_FALSE(f.colonneCachee(3));
    EXPECT_EQ(f.hauteurLigne(2), 40);
    EXPECT_EQ(f.hauteurLigne(0), 19);
    EXPECT_EQ(f.largeurColonne(1), 120.5);
    EXPECT_EQ(f.largeurColonne(0), 73);
    EXPECT_EQ(f.bordures().size(), 1u);
    EXPECT_EQ(f.fusions(), Json::object());
    EXPECT_EQ(f.validations(), Json::object());
    EXPECT_EQ(f.graphiques(), Json::array());
    ASSERT_TRUE(f.filtre().has_value());
    EXPECT_EQ(f.filtre()->at("row"), Json({0, 4}));

    Json lignes = f.lignesCachees();
    lignes["9"] = 0;
    EXPECT_FALSE(f.ligneCachee(9));

    struct Cas {
        Json frozen;
        std::pair<int, int> attendu;
    };
    const Cas cas[] = {
        {{{"type", "row"}}, {1, 0}},
        {{{"type", "column"}}, {0, 1}},
        {{{"type", "both"}}, {1, 1}},
        {{{"type", "rangeRow"}, {"range", {{"row_focus", 4}, {"column_focus", 2}}}}, {5, 0}},
        {{{"type", "rangeColumn"}, {"range", {{"row_focus", 4}, {"column_focus", 2}}}}, {0, 3}},
        {{{"type", "rangeBoth"}, {"range", {{"row_focus", 4}}}}, {5, 1}},
        {{{"type", "cancel"}}, {0, 0}},
        {"row", {0, 0}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(Feuille(Json{{"frozen", c.frozen}}).fige(), c.attendu) << c.frozen.dump();
}

class ClasseurDocument : public ::testing::Test {
protected:
    void SetUp() override { runTask(YDoc::initialiser()); }

    static void echanger(YDoc &de, YDoc &vers)
    {
        for (const QByteArray &u : de.prendreLocales())
            vers.appliquerDistante(u);
    }
};

TEST_F(ClasseurDocument, TwoDocumentsExchangingUpdatesConverge)
{
    YDoc a, b;
    a.transact({YOp::mapSet("meta", "__meta__", Json{{"sheets", feuillesParDefaut()}}),
                YOp::mapSet("cells", cleCellule("sheet1", 0, 0), Json{{"v", 4}, {"m", "4"}}),
                YOp::mapSet("cells", cleCellule("sheet1", 0, 1), Json{{"v", 1}})});
    echanger(a, b);
    // Concurrent writes: one cell each, and both on B1.
    a.transact({YOp::mapSet("cells", cleCellule("sheet1", 0, 1), Json{{"v", 10}}),
                YOp::mapSet("cells", cleCellule("sheet2", 2, 0), Json{{"v", "a"}})});
    b.transact({YOp::mapSet("cells", cleCellule("sheet1", 0, 1), Json{{"v", 20}}),
                YOp::mapSet("cells", cleCellule("sheet1", 1, 0), Json{{"f", "=A1+B1"}}),
                YOp::mapDelete("cells", cleCellule("sheet1", 0, 0))});
    echanger(a, b);
    echanger(b, a);

    const Classeur ca = Classeur::lire(a);
    const Classeur cb = Classeur::lire(b);
    EXPECT_EQ(vue(ca), vue(cb));
    EXPECT_EQ(ca.listeFeuilles().size(), 2u);
    EXPECT_EQ(ca.cellule("sheet1", 0, 0), nullptr);
    ASSERT_NE(ca.cellule("sheet1", 0, 1), nullptr);
    const Json b1 = ca.cellule("sheet1", 0, 1)->at("v");
    EXPECT_TRUE(b1 == 10 || b1 == 20) << b1.dump();
    EXPECT_EQ(ca.cellule("sheet2", 2, 0)->at("v"), "a");

    // The snapshot feeds the engine.
    Grille g(cb);
    Calcul calcul(g);
    const int s1 = *g.indexFeuille("sheet1");
    const Valeur v = calcul.calculer(cle(s1, 1, 0));
    ASSERT_TRUE(estNombre(v));
    EXPECT_EQ(std::get<double>(v), b1.get<double>());
}

TEST_F(ClasseurDocument, AnEditWritesOnlyChangedResultsInOneTransaction)
{
    YDoc doc;
    doc.transact(
        {YOp::mapSet("meta", "__meta__", Json{{"sheets", feuillesParDefaut()}}),
         YOp::mapSet("cells", cleCellule("sheet1", 0, 0), Json{{"v", 1}}),
         YOp::mapSet("cells", cleCellule("sheet1", 0, 1), Json{{"f", "=A1*0"}}),
         YOp::mapSet("cells", cleCellule("sheet1", 0, 2), Json{{"f", "=A1*2"}}),
         YOp::mapSet("cells", cleCellule("sheet1", 0, 3), Json{{"f", "=TEXT(A1,\"0.0\")"}})});
    Grille g(Classeur::lire(doc));
    const int f = *g.indexFeuille("sheet1");
    {
        // Formulas without a stored value: all three are written.
        Calcul calcul(g);
        std::vector<std::pair<CleCellule, Valeur>> calcules;
        for (CleCellule k : g.cellulesFormules())
            calcules.emplace_back(k, calcul.calculer(k));
        ecrireResultats(doc, g, {}, resultatsChanges(g, calcules, calcul.inconnues()));
    }
    (void)doc.prendreLocales();

    g.poserValeur(f, 0, 0, 5.0);
    Calcul calcul(g);
    const auto calcules = calcul.recalculer({cle(f, 0, 0)});
    ASSERT_EQ(calcules.size(), 3u);
    const auto changes = resultatsChanges(g, calcules, calcul.inconnues());
    std::vector<int> colonnes;
    for (const ResultatEcrit &r : changes)
        colonnes.push_back(colDeCle(r.cle));
    EXPECT_EQ(colonnes, (std::vector<int>{2, 3}));  // B1 still 0
    ecrireResultats(doc, g, {ResultatEcrit{cle(f, 0, 0), Json{{"v", 5}}}}, changes);
    EXPECT_EQ(doc.prendreLocales().size(), 1);
    const Classeur c = Classeur::lire(doc);
    EXPECT_EQ(c.cellule("sheet1", 0, 0)->at("v"), 5);
    EXPECT_EQ(c.cellule("sheet1", 0, 1)->at("v"), 0);
    EXPECT_EQ(c.cellule("sheet1", 0, 2)->at("v"), 10);
    EXPECT_EQ(c.cellule("sheet1", 0, 3)->at("m"), "5.0");
    EXPECT_EQ(std::get<double>(g.at(f, 0, 2)->stockee), 10);
    // Nothing changed: nothing to write.
    Calcul encore(g);
    EXPECT_TRUE(resultatsChanges(g, encore.recalculer({cle(f, 0, 0)}), encore.inconnues()).empty());
}

// A long column of results, written by slices: a document that refuses them leaves the grid as
// it was; one that takes them holds every cell map the grid holds.
TEST_F(ClasseurDocument, ManyResultsGoInWholeOrNotAtAll)
{
    constexpr int kLignes = 18000;
    Grille g;
    const int f = g.ajouterFeuille("sheet1", "Feuille 1");
    for (int r = 0; r < kLignes; ++r) {
        g.poserValeur(f, r, 0, double(r));
        g.poserFormule(f, r, 1, QStringLiteral("=A%1*2").arg(r + 1));
    }
    std::vector<std::pair<CleCellule, Valeur>> calcules;
    {
        Calcul calcul(g);
        for (CleCellule k : g.cellulesFormules())
            calcules.emplace_back(k, calcul.calculer(k));
    }
    const std::unordered_set<CleCellule, HashCle> aucune;
    ASSERT_EQ(resultatsChanges(g, calcules, aucune).size(), std::size_t(kLignes));

    YDoc refuse;  // "cells" is a list there
    refuse.transact({Json{
        {"op", "array_insert"}, {"root", "cells"}, {"index", 0}, {"values", Json::array({1})}}});
    EXPECT_THROW(ecrireResultats(refuse, g, {}, resultatsChanges(g, calcules, aucune)),
                 CrdtEngineError);
    for (int r : {0, 1, kLignes / 2, kLignes - 1}) {
        const CelluleGrille *c = g.at(f, r, 1);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->aFormule);
        EXPECT_EQ(c->formule, QStringLiteral("=A%1*2").arg(r + 1));
        EXPECT_EQ(c->json, nullptr) << r;
    }
    EXPECT_EQ(resultatsChanges(g, calcules, aucune).size(), std::size_t(kLignes));

    YDoc doc;
    ecrireResultats(doc, g, {}, resultatsChanges(g, calcules, aucune));
    EXPECT_EQ(doc.prendreLocales().size(), 1);
    const Json cells = doc.lireMap("cells");
    EXPECT_EQ(cells.size(), std::size_t(kLignes));
    for (int r : {0, 1, kLignes / 2, kLignes - 1}) {
        const CelluleGrille *c = g.at(f, r, 1);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->json, nullptr);
        EXPECT_EQ(std::get<double>(c->stockee), 2.0 * r);
        EXPECT_EQ(nlohmann::json::parse(cells.at(cleCellule("sheet1", r, 1).toStdString()).dump()),
                  nlohmann::json::parse(c->json->dump()));
    }
    EXPECT_TRUE(resultatsChanges(g, calcules, aucune).empty());
}

TEST_F(ClasseurDocument, ReadsTheWorkbookWrittenByAYjsPeer)
{
    YDoc doc;
    doc.transact({YOp::mapSet("meta", "__meta__", Json{{"sheets", feuillesParDefaut()}}),
                  YOp::mapSet("cells", cleCellule("sheet1", 0, 0), Json{{"v", 1}}),
                  YOp::mapSet("cells", cleCellule("sheet1", 0, 1),
                              Json{{"v", 5}, {"ct", {{"fa", "General"}, {"t", "n"}}}})});

    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {QStringLiteral(BRIVO_SHEETS_MODELE_DIR "/classeur_test_peer.js")});
    ASSERT_TRUE(node.waitForStarted(10000)) << "node introuvable";
    node.write(doc.etatComplet().toBase64());
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const Json sortie = Json::parse(node.readAllStandardOutput().toStdString());

    // What yjs reads of our layout.
    EXPECT_EQ(sortie["read"]["meta"]["__meta__"]["sheets"], feuillesParDefaut());
    EXPECT_EQ(sortie["read"]["cells"]["c:sheet1:0:1"]["ct"]["t"], "n");

    doc.appliquerDistante(
        QByteArray::fromBase64(QByteArray::fromStdString(sortie["reply"].get<std::string>())));
    const Classeur c = Classeur::lire(doc);
    ASSERT_EQ(c.listeFeuilles().size(), 2u);
    EXPECT_EQ(c.listeFeuilles()[0].nom(), "Achats");
    EXPECT_EQ(c.listeFeuilles()[1].nom(), "Ventes");
    EXPECT_EQ(c.feuilleActive(), "v:2");
    const Feuille &ventes = *c.feuille("v:2");
    EXPECT_EQ(ventes.lignes(), 200);
    EXPECT_TRUE(ventes.ligneCachee(3));
    EXPECT_EQ(c.cellule("sheet1", 0, 0), nullptr);
    EXPECT_EQ(c.cellule("v:2", 0, 0)->at("v"), 2);
    EXPECT_EQ(c.etendue("v:2"), std::make_pair(2, 1));

    Grille g(c);
    Calcul calcul(g);
    const Valeur v = calcul.calculer(cle(*g.indexFeuille("v:2"), 1, 0));
    ASSERT_TRUE(estNombre(v));
    EXPECT_EQ(std::get<double>(v), 11);  // 2 * 3 + Achats!B1
}

}  // namespace
}  // namespace brivo::editors::sheets
