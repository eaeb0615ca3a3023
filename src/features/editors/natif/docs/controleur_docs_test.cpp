// The docs controller on a real engine document: typing and its patched model, pasting as one
// undo step, the slash query, pending marks, Tab, remote changes and carets, page setup.

#include "features/editors/natif/docs/controleur_docs.h"

#include "core/crdt/y_doc.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

class ControleurDocsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivo::test::runTask(YDoc::initialiser()); }

    void ouvrir(const Json &noeuds, bool editable = true)
    {
        doc = std::make_unique<YDoc>();
        if (!noeuds.empty())
            doc->transact({YOp::xmlInsert({}, 0, noeuds)});
        doc->initialiserAnnulation({QStringLiteral("xml:default"), QStringLiteral("map:comments")});
        ControleurDocs::Liens liens;
        liens.presences = [this]() { return presences; };
        liens.publierPresence = [this]() { ++publications; };
        c = std::make_unique<ControleurDocs>(doc.get(), editable, liens);
    }
    void TearDown() override
    {
        if (c)
            c->dispose();
        c.reset();
        if (doc)
            doc->fermer();
    }
    // What a full read of the engine gives now.
    QString relu() { return resume(DocModele::depuisY(doc->lireXml())); }

    std::unique_ptr<YDoc> doc;
    std::unique_ptr<ControleurDocs> c;
    std::vector<PresenceDistante> presences;
    int publications = 0;
};

TEST_F(ControleurDocsTest, TypingPatchesTheModelAsAFullReadWouldGiveIt)
{
    ouvrir(Json::array(
        {p("ab"), el("bulletList", Json::array({el("listItem", Json::array({p("cd")}))}))}));
    const int lectures = c->relectures();
    c->selectionner(caret({1, 0, 0}, 2));
    for (const char *t : {"e", "f", "g"})
        c->taper(QString::fromUtf8(t));
    c->effacer(true);
    c->selectionner(SelectionDoc{{{1, 0, 0}, 0}, {{1, 0, 0}, 2}});
    c->basculerMarque(QStringLiteral("bold"));
    // Text operations in one block patch the model; nothing was read again.
    EXPECT_EQ(c->relectures(), lectures);
    EXPECT_EQ(resume(c->modele()), relu());
    EXPECT_EQ(resume(c->modele()),
              QStringLiteral("paragraph:ab|bulletList(listItem(paragraph:{bold:cd}ef))"));
    // The patched tree keeps its links: parents, paths and blocks.
    const Noeud *b = c->modele().noeud({1, 0, 0});
    ASSERT_TRUE(b && b->parent && b->parent->parent);
    EXPECT_EQ(b->parent->tag, QStringLiteral("listItem"));
    EXPECT_EQ(c->modele().blocs()[1], b);
    // Enter changes the structure: a full read.
    c->selectionner(caret({0}, 1));
    c->entree();
    EXPECT_GT(c->relectures(), lectures);
    EXPECT_EQ(resume(c->modele()), relu());
    EXPECT_EQ(c->selection(), caret({1}, 0));
}

TEST_F(ControleurDocsTest, PasteIsOneUndoStep)
{
    ouvrir(Json::array({p("xy")}));
    c->selectionner(caret({0}, 1));
    c->coller(QStringLiteral("a\r\nb"));
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:xa|paragraph:by"));
    EXPECT_EQ(c->selection(), caret({1}, 1));
    ASSERT_TRUE(doc->annuler());
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:xy"));
}

TEST_F(ControleurDocsTest, SlashQueryOpensAndCloses)
{
    ouvrir(Json::array({p("")}));
    c->selectionner(caret({0}, 0));
    for (const char *t : {"/", "t", "a", "b"})
        c->taper(QString::fromUtf8(t));
    EXPECT_EQ(c->requeteSlash(), QStringLiteral("tab"));
    c->effacer(true);
    c->effacer(true);
    c->effacer(true);
    EXPECT_EQ(c->requeteSlash(), QString());  // the slash alone keeps it open
    c->taper(QStringLiteral("x"));
    c->consommerSlash();
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:"));
    EXPECT_FALSE(c->requeteSlash());
    c->taper(QStringLiteral("/"));
    c->taper(QStringLiteral(" "));
    EXPECT_FALSE(c->requeteSlash());
    c->taper(QStringLiteral("/"));
    for (int i = 0; i < 30; ++i)
        c->taper(QStringLiteral("a"));
    EXPECT_FALSE(c->requeteSlash());  // 31 characters with the slash
}

TEST_F(ControleurDocsTest, PendingMarksAtACaret)
{
    ouvrir(Json::array({el(
        "paragraph", Json::array({runs({{"a", nullptr}, {"b", {{"bold", Json::object()}}}})}))}));
    // Twice outside bold: off again.
    c->selectionner(caret({0}, 1));
    c->basculerMarque(QStringLiteral("bold"));
    EXPECT_TRUE(c->marquesActives().contains(QStringLiteral("bold")));
    c->basculerMarque(QStringLiteral("bold"));
    c->taper(QStringLiteral("x"));
    // Once inside bold: the next characters come without it.
    c->selectionner(caret({0}, 3));
    c->basculerMarque(QStringLiteral("bold"));
    c->taper(QStringLiteral("y"));
    c->taper(QStringLiteral("z"));
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:ax{bold:b}yz"));
}

TEST_F(ControleurDocsTest, TabInTablesListsAndText)
{
    Json rangee = el("tableRow", Json::array({el("tableCell", Json::array({p("a")})),
                                              el("tableCell", Json::array({p("b")}))}));
    ouvrir(Json::array({el("table", Json::array({rangee})), p("t")}));
    c->selectionner(caret({0, 0, 0, 0}, 0));
    c->tabulation(true);  // first block of the table: nothing
    EXPECT_EQ(c->selection(), caret({0, 0, 0, 0}, 0));
    c->tabulation(false);
    EXPECT_EQ(c->selection(), (SelectionDoc{{{0, 0, 1, 0}, 0}, {{0, 0, 1, 0}, 1}}));
    c->selectionner(caret({0, 0, 1, 0}, 1));
    c->tabulation(false);  // last block: a new row
    EXPECT_EQ(c->modele().noeud({0})->enfants.size(), 2u);
    EXPECT_EQ(c->selection(), caret({0, 1, 0, 0}, 0));
    c->selectionner(caret({1}, 1));
    c->tabulation(false);
    EXPECT_EQ(c->modele().noeud({1})->texte(), QStringLiteral("t\t"));
}

TEST_F(ControleurDocsTest, RemoteChangesKeepTheSelectionAndShowCarets)
{
    ouvrir(Json::array({p("hello")}));
    c->selectionner(caret({0}, 3));
    // A peer types before our caret: the caret follows the text.
    YDoc autre;
    autre.appliquerDistante(doc->etatComplet());
    autre.transact({YOp::textInsert({0, 0}, 0, QStringLiteral(">> "), Json::object())});
    const Json ancre = autre.positionCollanteDirecte({0, 0}, 1);
    PresenceDistante julien;
    julien.etat = {{"cursor", {{"anchor", ancre}, {"head", ancre}}}};
    julien.email = QStringLiteral("julien@brivo.fr");
    julien.couleurAvatar = QStringLiteral("#3366CC");
    presences = {julien};
    doc->appliquerDistante(autre.etatComplet(doc->vecteurEtat()));
    EXPECT_EQ(c->selection(), caret({0}, 6));
    ASSERT_EQ(c->curseurs().size(), 1u);
    EXPECT_EQ(c->curseurs()[0].nom, QStringLiteral("Quelqu’un"));
    EXPECT_EQ(c->curseurs()[0].couleur, QColor(0x33, 0x66, 0xCC));
    EXPECT_EQ(c->curseurs()[0].tete, (PosDoc{{0}, 1}));
    // The peer empties the root: no selection; making sure of a block brings one back.
    autre.transact({YOp::xmlRemove({}, 0, 1)});
    doc->appliquerDistante(autre.etatComplet(doc->vecteurEtat()));
    EXPECT_FALSE(c->selection());
    c->assurerBloc();
    EXPECT_EQ(c->selection(), caret({0}, 0));
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:"));
    autre.fermer();
}

TEST_F(ControleurDocsTest, ReadOnlyNeverWritesAndPageDefaults)
{
    ouvrir(Json::array({p("ab")}), false);
    c->selectionner(caret({0}, 1));
    c->taper(QStringLiteral("x"));
    c->effacer(true);
    EXPECT_EQ(relu(), QStringLiteral("paragraph:ab"));
    EXPECT_EQ(c->page(), Json({{"format", "a4"}, {"orientation", "portrait"}, {"margin", 19}}));
    EXPECT_EQ(ControleurDocs::_couleur(QStringLiteral("#abc")), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(ControleurDocs::_couleur(QStringLiteral("vert")), QColor(0x24, 0xB4, 0xB1));
    // The presence carries the client id and the sticky selection.
    const Json pr = c->presence({{"name", "Camille"}});
    const Json &etat = pr.begin().value();
    EXPECT_EQ(etat["user"]["cid"], doc->clientId());
    EXPECT_TRUE(etat["cursor"]["anchor"].is_object());
}

}  // namespace
}  // namespace brivo::docs
