// The scene's write and merge with the board's document, on the fake clock.

#include <gtest/gtest.h>

#include <random>

#include "core/crdt/y_doc.h"
#include "core/services/clock.h"
#include "features/editors/natif/draw/modele/scene_draw.h"
#include "testing/brivo_test.h"

using namespace brivo;
using namespace brivo::draw;

namespace {

Json el(const std::string &id, std::int64_t version, std::int64_t nonce = 0,
        std::optional<std::string> index = std::nullopt)
{
    Json e = {{"id", id}, {"type", "rectangle"}, {"version", version}, {"versionNonce", nonce}};
    e["index"] = index ? Json(*index) : Json();
    return e;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::runTask(YDoc::initialiser());
        Clock::setInstance(&horloge);
        doc = std::make_unique<YDoc>();
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Another client's scene, as the document now holds it.
    void distant(Json elements, Json fichiers = Json::object(), Json etat = Json::object())
    {
        doc->transact({YOp::mapSet("scene", "data",
                                   {{"elements", std::move(elements)},
                                    {"files", std::move(fichiers)},
                                    {"appState", std::move(etat)}})});
    }
    std::vector<std::string> ids(const SceneDraw &s)
    {
        std::vector<std::string> out;
        for (const auto &e : s.elements)
            out.push_back(e.id());
        return out;
    }

    FakeClock horloge;
    std::unique_ptr<YDoc> doc;
};

}  // namespace

TEST_F(SceneTest, WrittenElementIsDefendedFifteenSeconds)
{
    SceneDraw s;
    s.ajouter(ElementExcalidraw::copieDe(el("a", 1)));
    EXPECT_TRUE(s.ecrire(*doc));
    horloge.advance(5000);
    distant(Json::array());
    EXPECT_TRUE(s.recevoir(*doc));
    EXPECT_EQ(ids(s), std::vector<std::string>{"a"});
    horloge.advance(15000);
    distant(Json::array());
    EXPECT_FALSE(s.recevoir(*doc));
    EXPECT_TRUE(s.elements.empty());
}

TEST_F(SceneTest, LocalDeletionStandsAgainstOlderCopies)
{
    SceneDraw s;
    distant(Json::array({el("a", 3)}));
    s.recevoir(*doc);
    s.supprimer({"a", "a", "inconnu"});
    EXPECT_TRUE(s.elements.empty());
    EXPECT_TRUE(s.suppressionsAEcrire);
    distant(Json::array({el("a", 3)}));
    EXPECT_TRUE(s.recevoir(*doc));
    EXPECT_TRUE(s.elements.empty());
    distant(Json::array({el("a", 5)}));
    s.recevoir(*doc);
    EXPECT_EQ(ids(s), std::vector<std::string>{"a"});
}

TEST_F(SceneTest, MergeTable)
{
    struct Rangee {
        const char *nom;
        Json local;
        bool marque;
        Json distant;
        std::int64_t versionAttendue;
        std::int64_t nonceAttendu;
    };
    const std::vector<Rangee> table = {
        {"marked, equal versions, lower local nonce", el("a", 4, 10), true, el("a", 4, 20), 4, 10},
        {"marked, equal versions, lower remote nonce", el("a", 4, 30), true, el("a", 4, 20), 4, 20},
        {"marked, equal nonces: remote", el("a", 4, 20), true,
         [] {
             Json e = el("a", 4, 20);
             e["x"] = 9;
             return e;
         }(),
         4, 20},
        {"marked, newer local", el("a", 6, 0), true, el("a", 4, 0), 6, 0},
        {"marked, newer remote", el("a", 4, 0), true, el("a", 6, 0), 6, 0},
        {"unmarked takes remote even older", el("a", 9, 0), false, el("a", 2, 5), 2, 5},
    };
    for (const Rangee &r : table) {
        SceneDraw s;
        s.elements.push_back(ElementExcalidraw::copieDe(r.local));
        if (r.marque)
            s.modifies.insert("a");
        distant(Json::array({r.distant}));
        s.recevoir(*doc);
        ASSERT_EQ(s.elements.size(), 1u) << r.nom;
        EXPECT_EQ(s.elements[0].version(), r.versionAttendue) << r.nom;
        EXPECT_EQ(s.elements[0].versionNonce(), r.nonceAttendu) << r.nom;
        if (std::string(r.nom) == "marked, equal nonces: remote") {
            EXPECT_EQ(s.elements[0].x(), 9) << r.nom;
        }
    }
}

TEST_F(SceneTest, DuplicatesFilesAppStateAndReordering)
{
    SceneDraw s;
    distant(Json::array({el("a", 2, 0, "a1"), el("a", 9, 0, "a2"), 5, el("b", 1, 0, "a0")}),
            {{"f1", {{"dataURL", "data:image/png;base64,AA=="}}}, {"bad", 3}},
            {{"viewBackgroundColor", "#fff"}});
    s.recevoir(*doc);
    EXPECT_EQ(ids(s), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(s.parId("a")->version(), 2);
    EXPECT_TRUE(s.fichiers.contains("f1"));
    EXPECT_FALSE(s.fichiers.contains("bad"));

    // A local file survives while unwritten; a colour too, a grid does not.
    s.ajouterFichier("f2", {{"id", "f2"}});
    s.changerFond("#000");
    s.appState["gridModeEnabled"] = true;
    distant(Json::array({el("a", 2), el("b", 1)}), {{"f1", Json::object()}},
            {{"viewBackgroundColor", "#fff"}});
    s.recevoir(*doc);
    EXPECT_TRUE(s.fichiers.contains("f2"));
    EXPECT_EQ(s.appState["viewBackgroundColor"], "#000");
    EXPECT_FALSE(s.appState.contains("gridModeEnabled"));
    s.fichiersModifies = false;
    s.recevoir(*doc);
    EXPECT_FALSE(s.fichiers.contains("f2"));

    // Writing twice the same blob writes once and still clears the marks.
    EXPECT_TRUE(s.ecrire(*doc));
    s.modifies.insert("a");
    EXPECT_FALSE(s.ecrire(*doc));
    EXPECT_FALSE(s.aEcrire());
    const Json blob = doc->lireValeur("scene", "data");
    EXPECT_EQ(blob["appState"].begin().key(), "viewBackgroundColor");
}

TEST_F(SceneTest, RefusedWriteKeepsTheMarks)
{
    SceneDraw s;
    Json e = el("u", 1);
    e["text"] = "\xff\xfe";
    s.ajouter(ElementExcalidraw::copieDe(e));
    s.changerFond("#123456");
    EXPECT_ANY_THROW(s.ecrire(*doc));
    EXPECT_TRUE(s.aEcrire());
    EXPECT_TRUE(s.modifies.count("u"));
    EXPECT_TRUE(s.appStateModifie);
    EXPECT_TRUE(s.ecrits.empty());
    EXPECT_EQ(s.blob()["elements"][0]["text"], "\xff\xfe");
    s.elements[0].setText("ok");
    EXPECT_TRUE(s.ecrire(*doc));
}

TEST_F(SceneTest, KeysOnAddAndMove)
{
    SceneDraw s;
    for (const char *id : {"0", "1", "2", "3", "4"})
        s.ajouter(ElementExcalidraw::copieDe(el(id, 1)));
    EXPECT_EQ(s.elements[0].index(), "a0");
    EXPECT_EQ(s.elements[1].index(), "a1");
    s.modifies.clear();
    s.reordonner({"4"}, false, true);
    s.reordonner({"0"}, false, false);
    EXPECT_TRUE(s.modifies.empty());
    s.reordonner({"1", "3"}, false, true);
    EXPECT_EQ(ids(s), (std::vector<std::string>{"0", "2", "4", "1", "3"}));
    for (std::size_t i = 1; i < s.elements.size(); ++i)
        EXPECT_LT(*s.elements[i - 1].index(), *s.elements[i].index());
    s.reordonner({"0"}, true, true);
    EXPECT_EQ(ids(s).back(), "0");
    // Keyed and unkeyed elements interleaved: the merge order stays defined.
    std::vector<ElementExcalidraw> liste;
    for (int i = 0; i < 200; ++i)
        liste.push_back(ElementExcalidraw::copieDe(
            el(std::to_string(i), 1, 0,
               i % 3 ? std::optional<std::string>("a" + std::string(1, char('0' + (199 - i) % 10)))
                     : std::nullopt)));
    SceneDraw::_ordonner(liste);
    ASSERT_EQ(liste.size(), 200u);
    for (std::size_t i = 1; i < liste.size(); ++i)
        EXPECT_LT(*liste[i - 1].index(), *liste[i].index());
}

TEST_F(SceneTest, OlderLayoutAndTwoClients)
{
    Json op = YOp::arrayInsert(0, Json::array({el("v", 1), "x"}));
    op["root"] = "elements";
    doc->transact({op, YOp::mapSet("appState", "state", {{"theme", "dark"}}),
                   YOp::mapSet("files", "f", {{"id", "f"}})});
    SceneDraw ancien;
    ancien.recevoir(*doc);
    EXPECT_EQ(ids(ancien), std::vector<std::string>{"v"});
    EXPECT_EQ(ancien.appState["theme"], "dark");
    EXPECT_TRUE(ancien.fichiers.contains("f"));

    // Two clients over real updates: an edit here reaches there, element by element.
    YDoc autre;
    SceneDraw ici, la;
    ici.ajouter(ElementExcalidraw::copieDe(el("r", 1)));
    ici.ecrire(*doc);
    autre.appliquerDistante(doc->etatComplet());
    la.recevoir(autre);
    ASSERT_EQ(ids(la), std::vector<std::string>{"r"});
    la.elements[0].donnees()["x"] = 40;
    la.modifie(la.elements[0]);
    la.ecrire(autre);
    doc->appliquerDistante(autre.etatComplet(doc->vecteurEtat()));
    EXPECT_FALSE(ici.recevoir(*doc));
    EXPECT_EQ(ici.elements[0].x(), 40);
    EXPECT_EQ(ici.elements[0].version(), 2);
}

TEST_F(SceneTest, RepeatedMergesAgreeWithAWholeRead)
{
    // Random edits on either side, synchronised both ways: each scene, merged again and again
    // over what it read before, is what a new scene reading the whole document gets, and the
    // document only ever holds the one value "scene"/"data".
    std::mt19937 r(11);
    YDoc autre;
    SceneDraw ici, la;
    auto synchroniser = [&] {
        doc->appliquerDistante(autre.etatComplet(doc->vecteurEtat()));
        ici.recevoir(*doc);
        autre.appliquerDistante(doc->etatComplet(autre.vecteurEtat()));
        la.recevoir(autre);
    };
    auto resume = [](const SceneDraw &s) {
        std::vector<std::string> out;
        for (const ElementExcalidraw &e : s.elements)
            out.push_back(e.id() + "/" + std::to_string(e.version()) + "/" + std::to_string(e.x())
                          + "/" + e.index().value_or("-"));
        return out;
    };
    int suivant = 0;
    for (int i = 0; i < 10; ++i)
        la.ajouter(ElementExcalidraw::copieDe(el("n" + std::to_string(suivant++), 1)));
    la.ecrire(autre);
    synchroniser();
    for (int tour = 0; tour < 40; ++tour) {
        SceneDraw &s = r() % 2 ? ici : la;
        YDoc &d = &s == &ici ? *doc : autre;
        if (s.elements.empty() || r() % 4 == 0) {
            s.ajouter(ElementExcalidraw::copieDe(el("n" + std::to_string(suivant++), 1)));
        } else {
            ElementExcalidraw &e = s.elements[r() % s.elements.size()];
            switch (r() % 3) {
            case 0:
                e.donnees()["x"] = int(r() % 100);
                s.modifie(e);
                break;
            case 1: s.supprimer({e.id()}); break;
            default: s.reordonner({e.id()}, true, r() % 2); break;
            }
        }
        s.ecrire(d);
        synchroniser();
        horloge.advance(16000);
        synchroniser();
        ASSERT_EQ(doc->cles("scene"), QStringList{"data"});
        ASSERT_TRUE(doc->lireValeur("scene", "data").is_object());
        SceneDraw entier;
        entier.recevoir(*doc);
        ASSERT_EQ(resume(ici), resume(entier)) << "tour " << tour;
        SceneDraw entierLa;
        entierLa.recevoir(autre);
        ASSERT_EQ(resume(la), resume(entierLa)) << "tour " << tour;
        ASSERT_EQ(resume(ici), resume(la)) << "tour " << tour;
    }
}

TEST_F(SceneTest, WriteGivesEveryMapBackAndValueChangesAreSeen)
{
    // One map held by two elements is written twice and stays the scene's own.
    SceneDraw s;
    s.ajouter(ElementExcalidraw::copieDe(el("a", 1)));
    s.elements.push_back(s.elements[0]);
    s.ajouterFichier("f", {{"id", "f"}});
    const Json avant = s.blob();
    EXPECT_TRUE(s.ecrire(*doc));
    EXPECT_EQ(s.blob(), avant);
    EXPECT_EQ(s.elements[0].carte(), s.elements[1].carte());
    // (the engine reads keys back in its own order)
    EXPECT_EQ(nlohmann::json::parse(doc->lireValeur("scene", "data").dump()),
              nlohmann::json::parse(avant.dump()));

    // What it read is merged again while the value is unchanged, read again once it changes,
    // and the older layout is read once the value is gone.
    SceneDraw ici;
    ici.recevoir(*doc);
    doc->transact({YOp::mapSet("autre", "k", 1)});
    EXPECT_FALSE(ici.recevoir(*doc));
    EXPECT_EQ(ids(ici), std::vector<std::string>{"a"});
    distant(Json::array({el("b", 1)}));
    ici.recevoir(*doc);
    EXPECT_EQ(ids(ici), std::vector<std::string>{"b"});
    Json op = YOp::arrayInsert(0, Json::array({el("v", 1)}));
    op["root"] = "elements";
    doc->transact({op});
    ici.recevoir(*doc);
    EXPECT_EQ(ids(ici), std::vector<std::string>{"b"});
    // A deletion alone leaves the state vector as it was.
    doc->transact({YOp::mapDelete("scene", "data")});
    ici.recevoir(*doc);
    EXPECT_EQ(ids(ici), std::vector<std::string>{"v"});
    distant(Json::array({el("c", 1)}));
    doc->transact({YOp::mapSet("scene", "data", "texte")});
    ici.recevoir(*doc);
    EXPECT_EQ(ids(ici), std::vector<std::string>{"v"});
}
