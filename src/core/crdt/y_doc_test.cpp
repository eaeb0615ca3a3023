#include "core/crdt/y_doc.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <functional>
#include <limits>

namespace brivo {
namespace {

using brivo::test::runTask;

TEST(YOpTest, BuildersWriteTheirKeysInOrder)
{
    struct Row {
        Json op;
        const char *json;
    };
    const Row rows[] = {
        {YOp::mapSet("meta", "titre", "Devis"),
         R"({"op":"map_set","root":"meta","key":"titre","value":"Devis"})"},
        {YOp::mapDelete("cells", "A1"), R"({"op":"map_delete","root":"cells","key":"A1"})"},
        {YOp::arrayInsert(2, Json::array({1, "b"})),
         R"({"op":"array_insert","root":"slides","index":2,"values":[1,"b"]})"},
        {YOp::arrayDelete(1, 3), R"({"op":"array_delete","root":"slides","index":1,"len":3})"},
        {YOp::xmlInsert({0, 2}, 1, Json::array()),
         R"({"op":"xml_insert","root":"default","path":[0,2],"index":1,"nodes":[]})"},
        {YOp::xmlRemove({}, 0, 2),
         R"({"op":"xml_remove","root":"default","path":[],"index":0,"len":2})"},
        {YOp::textInsert({0, 0}, 4, "été"),
         R"({"op":"text_insert","root":"default","path":[0,0],"index":4,"text":"été","attrs":null})"},
        {YOp::textInsert({1}, 0, "x", Json{{"bold", true}}),
         R"({"op":"text_insert","root":"default","path":[1],"index":0,"text":"x","attrs":{"bold":true}})"},
        {YOp::xmlSetAttr({0}, "level", 2),
         R"({"op":"xml_set_attr","root":"default","path":[0],"key":"level","value":2})"},
        {YOp::xmlRemoveAttr({0}, "level"),
         R"({"op":"xml_remove_attr","root":"default","path":[0],"key":"level"})"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.op.dump(), row.json);
}

// Runs in a process of its own under CTest, before anything initialised the documents.
TEST(YDocSansMoteur, RefusesDocumentsBeforeInitialisation)
{
    ASSERT_FALSE(YDoc::estInitialise());
    try {
        YDoc doc;
        FAIL() << "a document was created before initialisation";
    } catch (const CrdtStateError &e) {
        EXPECT_STREQ(e.what(), "YDoc.initialiser() doit être appelé avant tout document");
    }
}

// Records the change stream of one document.
struct Journal {
    explicit Journal(YDoc &doc)
    {
        QObject::connect(&doc, &YDoc::changement,
                         [this](YChangement change) { origines.push_back(change.origine); });
        QObject::connect(&doc, &YDoc::fermeture, [this] { ++fermetures; });
    }
    std::vector<YOrigine> origines;
    int fermetures = 0;
};

class YDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(YDoc::initialiser());
        runTask(YDoc::initialiser());  // a second call does nothing
        ASSERT_TRUE(YDoc::estInitialise());
    }

    // A paragraph holding "Bonjour" in "default", a title in "meta" and two slides.
    static void remplir(YDoc &doc)
    {
        const Json paragraph = Json::array(
            {Json{{"t", "el"}, {"tag", "p"}, {"children", Json::array({Json{{"t", "text"}}})}}});
        // Operations are checked against the state before their transaction: the paragraph
        // must exist before text goes into it.
        doc.transact({YOp::xmlInsert({}, 0, paragraph)});
        doc.transact({YOp::textInsert({0, 0}, 0, "Bonjour"),
                      YOp::xmlSetAttr({0}, "align", "centre"),
                      YOp::mapSet("meta", "titre", "Réunion « lundi »"),
                      YOp::arrayInsert(0, Json::array({"s1", "s2"}))});
    }
};

TEST_F(YDocTest, TransactEmitsOneLocalChangeAndTheReadersSeeIt)
{
    YDoc doc;
    Journal journal(doc);
    EXPECT_NE(doc.clientId(), 0u);
    EXPECT_EQ(doc.clientId(), doc.clientId());

    doc.transact({});
    EXPECT_TRUE(journal.origines.empty());
    EXPECT_TRUE(doc.prendreLocales().isEmpty());

    remplir(doc);
    EXPECT_EQ(journal.origines, (std::vector{YOrigine::locale, YOrigine::locale}));
    EXPECT_EQ(doc.lireMap("meta").dump(), R"({"titre":"Réunion « lundi »"})");
    EXPECT_EQ(doc.lireArray("slides").dump(), R"(["s1","s2"])");
    EXPECT_EQ(doc.cles("meta"), QStringList{"titre"});
    EXPECT_EQ(doc.lireValeur("meta", "titre"), Json("Réunion « lundi »"));
    const Json xml = doc.lireXml();
    ASSERT_EQ(xml.size(), 1u) << xml.dump();
    EXPECT_NE(xml.dump().find("Bonjour"), std::string::npos) << xml.dump();
    EXPECT_NE(xml.dump().find("centre"), std::string::npos) << xml.dump();

    // Absent things read as empty values.
    EXPECT_TRUE(doc.lireValeur("meta", "absente").is_null());
    EXPECT_TRUE(doc.lireValeur("jamais", "x").is_null());
    EXPECT_EQ(doc.lireMap("jamais"), Json::object());
    EXPECT_EQ(doc.lireArray("jamais"), Json::array());
    EXPECT_TRUE(doc.cles("jamais").isEmpty());

    EXPECT_EQ(doc.prendreLocales().size(), 2);
    EXPECT_TRUE(doc.prendreLocales().isEmpty());
}

TEST_F(YDocTest, ARefusedTransactionCarriesTheEngineMessageAndChangesNothing)
{
    YDoc doc;
    remplir(doc);
    (void)doc.prendreLocales();
    const QByteArray before = doc.etatComplet();
    Journal journal(doc);
    try {
        doc.transact({YOp::mapSet("meta", "autre", 1), YOp::textInsert({7}, 0, "x")});
        FAIL() << "the engine accepted a missing node";
    } catch (const CrdtEngineError &e) {
        EXPECT_STREQ(e.what(), "nœud introuvable au niveau 0 (index 7)");
    }
    EXPECT_TRUE(journal.origines.empty());
    EXPECT_TRUE(doc.prendreLocales().isEmpty());
    EXPECT_EQ(doc.etatComplet(), before);
    EXPECT_TRUE(doc.lireValeur("meta", "autre").is_null());
}

// A value `depth` arrays deep, built without recursion.
Json nestedArrays(int depth)
{
    Json value = 1;
    for (int i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

// One map_set of such a value, moved all the way: a copy would recurse as deep.
std::vector<Json> setDeep(int depth)
{
    std::vector<Json> ops;
    ops.push_back(YOp::mapSet("meta", "k", nestedArrays(depth)));
    return ops;
}

// An update of client 5 holding `depth` maps, each the entry "k" of the one before, the first
// in the root map "m".
QByteArray nestedMapsUpdate(int depth)
{
    QByteArray out;
    auto varUint = [&out](std::uint64_t v) {
        for (; v > 0x7F; v >>= 7)
            out.append(static_cast<char>(0x80 | (v & 0x7F)));
        out.append(static_cast<char>(v));
    };
    auto string = [&](const char *s) {
        varUint(std::strlen(s));
        out.append(s);
    };
    varUint(1);
    varUint(static_cast<std::uint64_t>(depth));
    varUint(5);
    varUint(0);
    for (int i = 0; i < depth; ++i) {
        out.append(static_cast<char>(7 | 0x20));
        if (i == 0) {
            varUint(1);
            string("m");
        } else {
            varUint(0);
            varUint(5);
            varUint(static_cast<std::uint64_t>(i - 1));
        }
        string("k");
        varUint(1);
    }
    varUint(0);
    return out;
}

TEST_F(YDocTest, DeepValuesAndDocumentsAnswerAClearError)
{
    struct Row {
        const char *name;
        std::function<void(YDoc &)> call;
        const char *error;  // start of the engine error
    };
    const Row rows[] = {
        {"value 100,000 deep", [](YDoc &d) { d.transact(setDeep(100000)); },
         "opérations illisibles"},
        {"value 201 deep", [](YDoc &d) { d.transact(setDeep(201)); }, "valeur trop imbriquée"},
        {"10,000 nested maps read",
         [](YDoc &d) {
             d.appliquerDistante(nestedMapsUpdate(10000));
             (void)d.lireMap("m");
         },
         "document trop imbriqué pour être lu"},
        {"10,000 nested maps, one value read",
         [](YDoc &d) {
             d.appliquerDistante(nestedMapsUpdate(10000));
             (void)d.lireValeur("m", "k");
         },
         "document trop imbriqué pour être lu"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        YDoc doc;
        try {
            row.call(doc);
            ADD_FAILURE() << "accepted";
        } catch (const CrdtEngineError &e) {
            EXPECT_EQ(std::string(e.what()).rfind(row.error, 0), 0u) << e.what();
        }
        EXPECT_TRUE(doc.lireMap("meta").empty());
    }
    // Within the bounds, the value is kept whole.
    YDoc doc;
    doc.transact(setDeep(200));
    EXPECT_EQ(doc.lireValeur("meta", "k"), nestedArrays(200));
}

// Numbers in a list of entries carry the bytes lib0 writes for the same JSON value, across its
// boundaries (varint within 31 bits, float32 when exact, else float64).
TEST_F(YDocTest, MapWriteListsWriteNumbersAsYjs)
{
    const double nombres[] = {0,
                              -0.0,
                              -1,
                              64,
                              2147483647,
                              -2147483647,
                              2147483648,
                              -2147483648,
                              4294967296,
                              9007199254740991,
                              9007199254740992,
                              0.5,
                              0.1,
                              -1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {"-e", R"(const e = require('lib0/encoding'); let s = '';
process.stdin.on('data', (c) => { s += c });
process.stdin.on('end', () => process.stdout.write(JSON.stringify(JSON.parse(s).map((v) => {
  const x = e.createEncoder(); e.writeAny(x, v); return Buffer.from(e.toUint8Array(x)).toString('hex') }))))
)"});
    ASSERT_TRUE(node.waitForStarted()) << "node is required for this test";
    Json liste = Json::array();
    for (double x : nombres)
        liste.push_back(x);
    node.write(QByteArray::fromStdString(liste.dump()));
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const auto leurs = parseJson(node.readAllStandardOutput());
    ASSERT_TRUE(leurs.has_value() && leurs->size() == std::size(nombres));
    for (std::size_t i = 0; i < std::size(nombres); ++i) {
        YEcrituresMap ecritures;
        ecritures.poser("k", nombres[i]);
        // The count, the key "k" and the mark of a value come before it.
        const std::vector<std::uint8_t> octets = ecritures.encoder();
        const QByteArray valeur(reinterpret_cast<const char *>(octets.data()) + 4,
                                qsizetype(octets.size()) - 4);
        EXPECT_EQ(valeur.toHex().toStdString(), (*leurs)[i].get<std::string>()) << liste[i].dump();
    }
}

// Entries written as one list read as the same entries written by map_set operations, with
// one change for the whole list; values that cannot be written are refused one by one.
TEST_F(YDocTest, MapWriteListsReadAsTheirOperations)
{
    const std::pair<const char *, Json> valeurs[] = {
        {"entier", 42},
        {"négatif", -7},
        {"grand", 9007199254740991LL},
        {"au-delà", 9007199254740993.0},
        {"décimal", 0.1},
        {"zéro négatif", -0.0},
        {"infini", std::numeric_limits<double>::infinity()},
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"texte", "Été « ok »"},
        {"vrai", true},
        {"nul", nullptr},
        {"carte", Json{{"f", "=A1*2"}, {"v", 3}, {"ct", Json{{"fa", "General"}, {"t", "n"}}}}},
        {"liste", Json::array({1, "b", Json::array(), Json::object()})},
    };
    YDoc parListe, parOps;
    Journal journal(parListe);
    YEcrituresMap ecritures;
    std::vector<Json> ops;
    for (const auto &[cle, valeur] : valeurs) {
        ecritures.poser(cle, valeur);
        ops.push_back(YOp::mapSet("cells", cle, valeur));
    }
    ecritures.retirer("vrai");
    ops.push_back(YOp::mapDelete("cells", "vrai"));

    // Refused values leave the list as it was.
    EXPECT_THROW(ecritures.poser("\xFF", 1), CrdtEngineError);
    EXPECT_THROW(ecritures.retirer("\xC3"), CrdtEngineError);
    EXPECT_THROW(ecritures.poser("k", Json::object({{"a", "\xC3("}})), CrdtEngineError);
    EXPECT_THROW(ecritures.poser("k", nestedArrays(100000)), CrdtEngineError);
    EXPECT_EQ(ecritures.taille(), std::size(valeurs) + 1);

    parListe.ecrireMap("cells", ecritures);
    parOps.transact(ops);
    EXPECT_EQ(parListe.lireMap("cells"), parOps.lireMap("cells"));
    EXPECT_EQ(parListe.lireValeur("cells", "grand"), Json(9007199254740991LL));
    EXPECT_TRUE(parListe.lireValeur("cells", "nan").is_null());
    EXPECT_TRUE(parListe.lireValeur("cells", "vrai").is_null());
    EXPECT_EQ(journal.origines, (std::vector{YOrigine::locale}));
    EXPECT_EQ(parListe.prendreLocales().size(), 1);

    parListe.ecrireMap("cells", YEcrituresMap());
    EXPECT_EQ(journal.origines.size(), 1u);
    EXPECT_TRUE(parListe.prendreLocales().isEmpty());
}

// A list the document refuses changes nothing and emits nothing.
TEST_F(YDocTest, ARefusedMapWriteListChangesNothing)
{
    YDoc doc;
    remplir(doc);  // "slides" is a list
    (void)doc.prendreLocales();
    const QByteArray before = doc.etatComplet();
    Journal journal(doc);
    YEcrituresMap ecritures;
    ecritures.poser("a", 1);
    try {
        doc.ecrireMap("slides", ecritures);
        ADD_FAILURE() << "accepted";
    } catch (const CrdtEngineError &e) {
        EXPECT_STREQ(e.what(), "racine d’un autre type : slides");
    }
    EXPECT_TRUE(journal.origines.empty());
    EXPECT_TRUE(doc.prendreLocales().isEmpty());
    EXPECT_EQ(doc.etatComplet(), before);
    doc.ecrireMap("meta", ecritures);
    EXPECT_EQ(doc.lireValeur("meta", "a"), Json(1));
    EXPECT_EQ(journal.origines, (std::vector{YOrigine::locale}));
}

TEST_F(YDocTest, ExchangesUpdatesAndSkipsUnreadableOnes)
{
    YDoc a;
    YDoc b;
    Journal journal(b);
    remplir(a);
    b.appliquerDistante(a.etatComplet());
    EXPECT_EQ(journal.origines, std::vector{YOrigine::distante});
    EXPECT_EQ(b.lireMap("meta"), a.lireMap("meta"));
    EXPECT_EQ(b.lireXml(), a.lireXml());
    EXPECT_TRUE(b.prendreLocales().isEmpty()) << "remote changes are not local updates";

    // Only what b lacks travels.
    (void)a.prendreLocales();
    a.transact({YOp::mapSet("meta", "n", 1)});
    const QByteArray missing = a.etatComplet(b.vecteurEtat());
    EXPECT_LT(missing.size(), a.etatComplet().size());
    const QList<QByteArray> first = a.prendreLocales();
    a.transact({YOp::mapSet("meta", "n", 2)});
    const QList<QByteArray> second = a.prendreLocales();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);

    journal.origines.clear();
    const QByteArray garbage("\x01\x05\xff", 3);
    EXPECT_EQ(b.appliquerDistantes({first[0], garbage, second[0]}), 2);
    EXPECT_EQ(journal.origines, std::vector{YOrigine::distante});
    EXPECT_EQ(b.lireValeur("meta", "n"), Json(2));
    EXPECT_EQ(b.vecteurEtat(), a.vecteurEtat());

    journal.origines.clear();
    EXPECT_EQ(b.appliquerDistantes({}), 0);
    EXPECT_EQ(journal.origines, std::vector{YOrigine::distante});

    journal.origines.clear();
    EXPECT_THROW(b.appliquerDistante(garbage), CrdtEngineError);
    EXPECT_TRUE(journal.origines.empty());
}

TEST_F(YDocTest, YjsReadsOurUpdatesAndWeReadItsUpdates)
{
    YDoc doc;
    remplir(doc);
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {QStringLiteral(BRIVO_YDOC_PEER_SCRIPT)});
    ASSERT_TRUE(node.waitForStarted()) << "node is required for this test";
    node.write(doc.etatComplet().toBase64());
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const auto answer = parseJson(node.readAllStandardOutput());
    ASSERT_TRUE(answer.has_value());

    const Json &read = (*answer)["read"];
    EXPECT_EQ(read["meta"].dump(), R"({"titre":"Réunion « lundi »"})");
    EXPECT_EQ(read["slides"].dump(), R"(["s1","s2"])");
    EXPECT_EQ(read["xml"], "<p align=\"centre\">Bonjour</p>");

    Journal journal(doc);
    doc.appliquerDistante(
        QByteArray::fromBase64(QByteArray::fromStdString((*answer)["reply"].get<std::string>())));
    EXPECT_EQ(journal.origines, std::vector{YOrigine::distante});
    EXPECT_EQ(doc.lireValeur("meta", "depuis"), Json("yjs"));
    EXPECT_EQ(doc.lireArray("slides").dump(), R"(["premiere","s1","s2"])");
}

TEST_F(YDocTest, ListenersRunInsideTheCallAndNestedChangesArriveFirst)
{
    YDoc doc;
    std::vector<std::string> seen;
    QObject::connect(&doc, &YDoc::changement, [&doc, &seen](YChangement) {
        const Json n = doc.lireValeur("meta", "n");
        seen.push_back(n.dump());
        if (n == Json(1))
            doc.transact({YOp::mapSet("meta", "n", 2)});
    });
    doc.transact({YOp::mapSet("meta", "n", 1)});
    // The outer listener saw 1 and wrote 2, whose event ran before transact returned.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

TEST_F(YDocTest, UndoAndRedoAreLocalChangesThatOthersReceive)
{
    YDoc ici;
    YDoc ailleurs;
    Journal journal(ici);
    EXPECT_FALSE(ici.annuler());
    EXPECT_FALSE(ici.peutAnnuler());
    try {
        ici.initialiserAnnulation({"xml:default", "meta"});
        FAIL() << "a scope without kind was accepted";
    } catch (const CrdtEngineError &e) {
        EXPECT_STREQ(e.what(), "portée invalide : meta");
    }
    ici.initialiserAnnulation({"xml:default", "map:meta", "map:comments"});

    // Remote content is never a step.
    ailleurs.transact({YOp::mapSet("meta", "depuis", "ailleurs")});
    ici.appliquerDistante(ailleurs.etatComplet());
    EXPECT_FALSE(ici.peutAnnuler());

    remplir(ici);
    ici.couperAnnulation();
    ici.transact({YOp::mapSet("meta", "titre", "Mardi")});
    ailleurs.appliquerDistantes(ici.prendreLocales());
    journal.origines.clear();

    EXPECT_TRUE(ici.annuler());
    EXPECT_EQ(journal.origines, std::vector{YOrigine::annulation});
    EXPECT_EQ(ici.lireValeur("meta", "titre"), Json("Réunion « lundi »"));
    EXPECT_TRUE(ici.peutRetablir());
    const QList<QByteArray> annulation = ici.prendreLocales();
    ASSERT_EQ(annulation.size(), 1);
    ailleurs.appliquerDistante(annulation.front());
    EXPECT_EQ(ailleurs.lireMap("meta"), ici.lireMap("meta"));

    EXPECT_TRUE(ici.retablir());
    EXPECT_EQ(ici.lireValeur("meta", "titre"), Json("Mardi"));
    ici.transact({YOp::mapSet("meta", "titre", "Mercredi")});
    EXPECT_FALSE(ici.peutRetablir());
    EXPECT_FALSE(ici.retablir());
    EXPECT_EQ(journal.origines,
              (std::vector{YOrigine::annulation, YOrigine::annulation, YOrigine::locale}));
    EXPECT_EQ(ici.lireValeur("meta", "depuis"), Json("ailleurs"));
}

TEST_F(YDocTest, FermerClosesTheStreamOnceAndTheDocumentRefusesCalls)
{
    YDoc doc;
    Journal journal(doc);
    doc.fermer();
    doc.fermer();
    EXPECT_EQ(journal.fermetures, 1);
    EXPECT_TRUE(doc.estFerme());
    EXPECT_THROW(doc.transact({YOp::mapSet("meta", "a", 1)}), CrdtStateError);
    EXPECT_THROW((void)doc.vecteurEtat(), CrdtStateError);
    EXPECT_TRUE(doc.positionCollante({0, 0}, 0).is_null());
    EXPECT_TRUE(journal.origines.empty());
}

TEST_F(YDocTest, StickyPositionsOfMissingTextNodesAreNull)
{
    YDoc doc;
    remplir(doc);
    EXPECT_TRUE(doc.positionCollante({5, 0}, 0).is_null());
    EXPECT_TRUE(doc.positionCollante({0}, 0).is_null());  // an element, not a text
    EXPECT_TRUE(doc.positionCollante({}, 0).is_null());   // the root itself
    EXPECT_FALSE(doc.positionCollante({0, 0}, 0).is_null());
    EXPECT_TRUE(doc.positionCollante({-1}, 0).is_null());
    EXPECT_TRUE(doc.positionCollante({0, 0}, -3).is_null());
}

TEST_F(YDocTest, StickyPositionsFollowTheTextAcrossDevices)
{
    YDoc ici;
    remplir(ici);
    YDoc ailleurs;
    ailleurs.appliquerDistante(ici.etatComplet());
    (void)ici.prendreLocales();

    // "Bon|jour", then the end of "Bonjour"; the second device places them the same way.
    const Json milieu = ici.positionCollante({0, 0}, 3);
    const Json fin = ici.positionCollante({0, 0}, 7);
    ASSERT_TRUE(milieu.is_object()) << milieu.dump();
    EXPECT_EQ(milieu.value("assoc", 0), -1) << milieu.dump();
    EXPECT_EQ(ailleurs.resoudre(milieu), (PositionResolue{"default", {0, 0}, 3}));
    EXPECT_EQ(ici.resoudre(fin), (PositionResolue{"default", {0, 0}, 7}));
    EXPECT_TRUE(ici.positionCollante({0, 0}, 8).is_null());

    // The other device types before the position and exactly at it.
    ailleurs.transact({YOp::textInsert({0, 0}, 0, "« "), YOp::textInsert({0, 0}, 5, "-")});
    ici.appliquerDistantes(ailleurs.prendreLocales());
    for (YDoc *doc : {&ici, &ailleurs}) {
        EXPECT_EQ(doc->resoudre(milieu), (PositionResolue{"default", {0, 0}, 5}));
        EXPECT_EQ(doc->resoudre(fin), (PositionResolue{"default", {0, 0}, 10}));
    }

    // Unreadable positions and a removed paragraph resolve to nothing.
    Json faux = milieu;
    faux["assoc"] = 1;
    EXPECT_EQ(ici.resoudre(faux), std::nullopt);
    EXPECT_EQ(ici.resoudre(Json{{"item", {{"client", 1}, {"clock", 0}}}}), std::nullopt);
    ici.transact({YOp::xmlRemove({}, 0, 1)});
    EXPECT_EQ(ici.resoudre(milieu), std::nullopt);
}

}  // namespace
}  // namespace brivo
