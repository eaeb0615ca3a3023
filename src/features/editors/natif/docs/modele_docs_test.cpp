// The docs model read from the engine's JSON: runs, pairs, opaque nodes, defaults, marks,
// paths, positions, and the JSON written back, checked against a real engine document.

#include "features/editors/natif/docs/modele_docs.h"

#include "core/crdt/y_doc.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::docs {
namespace {

Json texte(std::initializer_list<std::pair<const char *, Json>> runs)
{
    Json delta = Json::array();
    for (const auto &[t, m] : runs) {
        Json d = {{"insert", t}};
        if (!m.is_null())
            d["attributes"] = m;
        delta.push_back(d);
    }
    return {{"t", "text"}, {"delta", delta}};
}

Json el(const char *tag, Json children = Json::array(), Json attrs = Json::object())
{
    return {{"t", "el"}, {"tag", tag}, {"attrs", attrs}, {"children", children}};
}

const Json kGras = {{"bold", Json::object()}};

TEST(DocModeleTest, EmptyDocumentsAndPairs)
{
    const DocModele vide = DocModele::depuisY(Json::array());
    EXPECT_TRUE(vide.vide());
    EXPECT_EQ(vide.debut(), PosDoc{});
    EXPECT_EQ(vide.fin(), PosDoc{});

    const DocModele unParagraphe = DocModele::depuisY(Json::array({el("paragraph")}));
    EXPECT_TRUE(unParagraphe.vide());
    EXPECT_TRUE(unParagraphe.blocs()[0]->segments.empty());
    EXPECT_TRUE(unParagraphe.blocs()[0]->textes.empty());

    // Three XML texts: "ab", nothing, "cd" with the same marks.
    const DocModele trois = DocModele::depuisY(Json::array({el(
        "paragraph", Json::array({texte({{"ab", kGras}}), texte({}), texte({{"cd", kGras}})}))}));
    const Noeud *p = trois.blocs()[0];
    ASSERT_EQ(p->segments.size(), 1u);
    EXPECT_EQ(p->segments[0].texte, QStringLiteral("abcd"));
    EXPECT_EQ(p->textes, (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {2, 2}}));
    EXPECT_FALSE(trois.vide());
    EXPECT_EQ(trois.fin(), (PosDoc{{0}, 4}));
}

TEST(DocModeleTest, RunsMergeOnlyOnDeeplyEqualMarks)
{
    struct Cas {
        const char *nom;
        Json a, b;
        std::size_t runs;
    };
    const std::vector<Cas> cas = {
        {"same empty bold", kGras, kGras, 1},
        {"bold with an attribute", kGras, {{"bold", {{"x", 1}}}}, 2},
        {"same keys in another order",
         {{"bold", Json::object()}, {"link", {{"href", "a"}, {"target", "b"}}}},
         {{"link", {{"target", "b"}, {"href", "a"}}}, {"bold", Json::object()}},
         1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const DocModele m = DocModele::depuisY(
            Json::array({el("paragraph", Json::array({texte({{"a", c.a}, {"b", c.b}})}))}));
        EXPECT_EQ(m.blocs()[0]->segments.size(), c.runs);
    }
}

TEST(DocModeleTest, OpaqueNodesKeepTheirPlaceAndJson)
{
    const Json image = {{"t", "embed"}, {"insert", {{"image", "x"}}}};
    const Json titreObjet =
        el("heading",
           Json::array({{{"t", "text"}, {"delta", Json::array({{{"insert", {{"x", 1}}}}})}}}),
           {{"level", 2}});
    const Json inconnu = el("video", Json::array(), {{"src", "v.mp4"}});
    const DocModele m = DocModele::depuisY(Json::array(
        {titreObjet, inconnu, el("paragraph", Json::array({texte({{"fin", nullptr}})})), image}));
    EXPECT_EQ(m.blocs().size(), 1u);
    EXPECT_EQ(m.blocs()[0]->chemin, (Chemin{2}));
    const Noeud *h = m.noeud({0});
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->opaque);
    EXPECT_FALSE(h->estTexte());
    EXPECT_EQ(h->versY(), titreObjet);
    const Noeud *v = m.noeud({1});
    EXPECT_TRUE(v->opaque);
    EXPECT_EQ(v->attrs["src"], "v.mp4");
    EXPECT_EQ(v->versY(), inconnu);
    EXPECT_EQ(m.noeud({3})->tag, QStringLiteral("#embed"));
    EXPECT_EQ(m.indexBloc({1}), -1);
    EXPECT_TRUE(m.enfantsDe({9}).empty());
}

TEST(DocModeleTest, DefaultsMarksAndPaths)
{
    const DocModele m = DocModele::depuisY(
        Json::array({el("paragraph"), el("paragraph", Json::array(), {{"textAlign", nullptr}})}));
    EXPECT_EQ(*m.noeud({0})->attr(QStringLiteral("textAlign")), "left");
    EXPECT_TRUE(m.noeud({1})->attr(QStringLiteral("textAlign"))->is_null());
    EXPECT_FALSE(attrNoeud(QStringLiteral("video"), Json::object(), QStringLiteral("textAlign")));

    EXPECT_EQ(marqueComplete(QStringLiteral("link"), {{"href", "https://a.fr"}, {"extra", 1}}),
              Json({{"href", "https://a.fr"},
                    {"target", "_blank"},
                    {"rel", "noopener noreferrer nofollow"},
                    {"class", nullptr}}));
    EXPECT_EQ(marqueComplete(QStringLiteral("autre"), {{"k", 1}}), Json({{"k", 1}}));
    EXPECT_EQ(nomDeMarque(QStringLiteral("comment--abc")), QStringLiteral("comment"));
    const Segment s{QStringLiteral("x"),
                    {{"comment--a", {{"id", "1"}}}, {"comment--b", {{"id", "2"}}}}};
    EXPECT_TRUE(s.aMarque(QStringLiteral("comment")));
    EXPECT_EQ((*s.marque(QStringLiteral("comment")))["id"], "1");

    EXPECT_LT(comparerChemins({0, 1}, {0, 1, 0}), 0);
    EXPECT_GT(comparerChemins({1}, {0, 5}), 0);
    EXPECT_LT(comparerChemins({0, 2}, {0, 10}), 0);
    EXPECT_TRUE(estAncetre({0}, {0, 3}));
    EXPECT_FALSE(estAncetre({0, 3}, {0, 3}));
    EXPECT_EQ(cleChemin({3, 1, 0}), QStringLiteral("3.1.0"));
    EXPECT_EQ((PosDoc{{0, 2}, 5}).texte(), QStringLiteral("PosDoc([0, 2], 5)"));
    const SelectionDoc sel{{{0}, 5}, {{0}, 2}};
    EXPECT_EQ(sel.ordonnee().first.offset, 2);
    EXPECT_TRUE((SelectionDoc{{{1, 0}, 3}, {Chemin{1, 0}, 3}}).vide());
}

TEST(DocModeleTest, RunsBetweenOffsetsAndMarksAt)
{
    const DocModele m = DocModele::depuisY(
        Json::array({el("paragraph", Json::array({texte({{"ab", nullptr}, {"cdef", kGras}})})),
                     el("paragraph")}));
    const Noeud *p = m.blocs()[0];
    const std::vector<Segment> entre = p->segmentsEntre(2, 5);
    ASSERT_EQ(entre.size(), 1u);
    EXPECT_EQ(entre[0].texte, QStringLiteral("cde"));
    EXPECT_EQ(entre[0].marques, kGras);
    EXPECT_FALSE(p->marquesA(6));
    EXPECT_EQ(*p->marquesA(2), kGras);
    EXPECT_FALSE(m.blocs()[1]->marquesA(0));
}

TEST(DocModeleTest, WritesBackWhatTheEngineReadsAgain)
{
    brivo::test::runTask(YDoc::initialiser());
    YDoc doc;
    const Json liste = Json::array(
        {el("heading", Json::array({texte({{"Titre", nullptr}})}), {{"level", 2}}),
         el("bulletList",
            Json::array({el(
                "listItem",
                Json::array({el("paragraph",
                                Json::array({texte({{"un ", nullptr}, {"deux", kGras}})}))}))})),
         el("paragraph", Json::array(), {{"textAlign", "center"}, {"lineHeight", nullptr}})});
    doc.transact({YOp::xmlInsert({}, 0, liste)});
    const DocModele m = DocModele::depuisY(doc.lireXml());
    ASSERT_EQ(m.blocs().size(), 3u);
    EXPECT_EQ(m.blocs()[1]->chemin, (Chemin{1, 0, 0}));
    EXPECT_EQ(m.noeud({1, 0, 0})->parent->tag, QStringLiteral("listItem"));
    EXPECT_EQ(m.texteBrut(), QStringLiteral("Titre\nun deux\n"));
    // Null attributes are dropped; an empty paragraph writes an empty children list.
    EXPECT_EQ(m.noeud({2})->versY(), Json({{"t", "el"},
                                           {"tag", "paragraph"},
                                           {"attrs", {{"textAlign", "center"}}},
                                           {"children", Json::array()}}));
    // Written back into a second document, the model reads the same.
    YDoc copie;
    Json noeuds = Json::array();
    for (const NoeudPtr &n : m.racine())
        noeuds.push_back(n->versY());
    copie.transact({YOp::xmlInsert({}, 0, noeuds)});
    EXPECT_EQ(DocModele::depuisY(copie.lireXml()).texteBrut(), m.texteBrut());
    doc.fermer();
    copie.fermer();
}

TEST(DocModeleTest, DeepTreesFromPeersStayOpaqueBelowTheBound)
{
    Json n = el("paragraph", Json::array({texte({{"fond", nullptr}})}));
    // Deeper than the bound, within what the engine's JSON reader accepts.
    for (int i = 0; i < 120; ++i) {
        Json parent = el("blockquote");
        parent["children"].push_back(std::move(n));
        n = std::move(parent);
    }
    const DocModele m = DocModele::depuisY(Json::array({std::move(n)}));
    EXPECT_TRUE(m.blocs().empty());
    EXPECT_FALSE(m.racine().empty());
}

}  // namespace
}  // namespace brivo::docs
