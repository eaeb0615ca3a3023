// The docs page driven by keys and the pointer on a real engine document: typing, Enter,
// Backspace, Tab in a list, marks by shortcut, selection by dragging and by Shift, the caret
// and other people's carets where the text is; a screenshot of the page.

#include "features/editors/natif/docs/vue_docs.h"

#include "core/crdt/y_doc.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>
#include <QTest>

#include <memory>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

class VueDocsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivo::test::runTask(YDoc::initialiser()); }
    void ouvrir(const Json &noeuds)
    {
        doc = std::make_unique<YDoc>();
        doc->transact({YOp::xmlInsert({}, 0, noeuds)});
        ControleurDocs::Liens liens;
        liens.presences = [this]() { return presences; };
        c = std::make_unique<ControleurDocs>(doc.get(), true, liens);
        vue = std::make_unique<VueDocs>(c.get());
        vue->resize(900, 700);
        vue->show();
        vue->setFocus();
    }
    void TearDown() override
    {
        vue.reset();
        c->dispose();
        c.reset();
        doc->fermer();
    }
    std::unique_ptr<YDoc> doc;
    std::unique_ptr<ControleurDocs> c;
    std::unique_ptr<VueDocs> vue;
    std::vector<PresenceDistante> presences;
};

TEST_F(VueDocsTest, KeysAndPointerEditTheDocument)
{
    ouvrir(Json::array({p("")}));
    c->selectionner(caret({0}, 0));
    QTest::keyClicks(vue.get(), QStringLiteral("Titre"));
    QTest::keyClick(vue.get(), Qt::Key_Return);
    QTest::keyClicks(vue.get(), QStringLiteral("un deux"));
    QTest::keyClick(vue.get(), Qt::Key_Backspace);
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:Titre|paragraph:un deu"));
    // Shift+Home selects back to the block start; Ctrl+B makes it bold.
    QTest::keyClick(vue.get(), Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(vue.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:Titre|paragraph:{bold:un deu}"));
    // A click puts the caret where the text is; a drag selects.
    const QRectF debut = vue->rectCaret({{0}, 0});
    const QRectF fin = vue->rectCaret({{0}, 5});
    ASSERT_FALSE(debut.isNull());
    EXPECT_LT(debut.left(), fin.left());
    QTest::mouseClick(vue.get(), Qt::LeftButton, {}, fin.center().toPoint());
    EXPECT_EQ(c->selection(), caret({0}, 5));
    QTest::mousePress(vue.get(), Qt::LeftButton, {}, debut.center().toPoint() + QPoint(1, 0));
    QMouseEvent glisse(QEvent::MouseMove, fin.center(), vue->mapToGlobal(fin.center()),
                       Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(vue.get(), &glisse);
    QTest::mouseRelease(vue.get(), Qt::LeftButton, {}, fin.center().toPoint());
    EXPECT_EQ(c->texteSelectionne(), QStringLiteral("Titre"));
    // Tab types a tab outside lists; in a list it indents.
    c->selectionner(caret({1}, 6));
    QTest::keyClick(vue.get(), Qt::Key_Tab);
    EXPECT_EQ(c->modele().noeud({1})->texte(), QStringLiteral("un deu\t"));
}

TEST_F(VueDocsTest, PageShowsBlocksMarksListsAndCarets)
{
    const Json gras = {{"bold", Json::object()}};
    ouvrir(Json::array(
        {bloc("heading", "Compte rendu", {{"level", 1}}),
         el("paragraph", Json::array({runs({{"Une phrase avec ", nullptr},
                                            {"du gras", gras},
                                            {" et un ", nullptr},
                                            {"commentaire", {{"comment", {{"id", "c1"}}}}},
                                            {".", nullptr}})})),
         el("bulletList", Json::array({el("listItem", Json::array({p("premier")})),
                                       el("listItem", Json::array({p("second")}))})),
         el("taskList",
            Json::array({el("taskItem", Json::array({p("fait")}), {{"checked", true}})})),
         bloc("codeBlock", "let x = 1;"), el("horizontalRule"), p("Fin.")}));
    YDoc autre;
    autre.appliquerDistante(doc->etatComplet());
    const Json ancre = autre.positionCollanteDirecte({6, 0}, 2);
    PresenceDistante julien;
    julien.etat = {{"cursor", {{"anchor", ancre}, {"head", ancre}}}};
    julien.utilisateur = {{"name", "Julien"}, {"color", "#C2479C"}};
    presences = {julien};
    c->majPresents();
    c->selectionner(SelectionDoc{{{1}, 4}, {{1}, 10}});
    ASSERT_EQ(c->curseurs().size(), 1u);
    EXPECT_FALSE(vue->rectCaret(c->curseurs()[0].tete).isNull());
    // A tap on the comment's text names its thread.
    QString tape;
    vue->surCommentaire = [&tape](const QString &id) { tape = id; };
    const QRectF r = vue->rectCaret({{1}, 34});
    QTest::mouseClick(vue.get(), Qt::LeftButton, {}, r.center().toPoint() + QPoint(2, 0));
    EXPECT_EQ(tape, QStringLiteral("c1"));
    c->selectionner(SelectionDoc{{{1}, 4}, {{1}, 10}});
    brivo::test::saveScreenshot(vue.get(), QStringLiteral("docs_page"));
    autre.fermer();
}

}  // namespace
}  // namespace brivo::docs
