// Text styles of docs pages (values read from marks, block styles, spacing, page numbers) and
// comment threads on a real engine document, undo included.

#include "features/editors/natif/docs/commentaires_docs.h"
#include "features/editors/natif/docs/styles_docs.h"
#include "features/editors/natif/docs/vue_docs.h"

#include "core/crdt/y_doc.h"
#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

NoeudPtr lire(const Json &noeud) { return DocModele::depuisY(Json::array({noeud})).racine()[0]; }

TEST(StyleDocsTest, ValuesReadFromMarks)
{
    struct Couleur {
        Json valeur;
        std::optional<QColor> attendue;
    };
    const Couleur couleurs[] = {
        {"rgba(10, 20, 30, 0.5)", QColor(10, 20, 30)},
        {"rgb(266,0,1)", QColor(10, 0, 1)},
        {"#abc", QColor(0xAA, 0xBB, 0xCC)},
        {" #1A73E8 ", QColor(0x1A, 0x73, 0xE8)},
        {"#aabbccdd", std::nullopt},
        {"red", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Couleur &c : couleurs)
        EXPECT_EQ(StyleDocs::couleur(c.valeur), c.attendue) << c.valeur.dump();

    const StyleDocs s(1.0);
    const StyleTexte base = s.base(*lire(p("x")));
    struct Taille {
        Json valeur;
        double px;
    };
    for (const Taille &t :
         {Taille{"12px", 12}, Taille{"12", 12}, Taille{"12pt", 16}, Taille{"grand", base.taille}})
        EXPECT_NEAR(s.marques(base, {{"textStyle", {{"fontSize", t.valeur}}}}).taille, t.px, 1e-3)
            << t.valeur.dump();
    const StyleTexte famille =
        s.marques(base, {{"textStyle", {{"fontFamily", "'Open Sans', sans-serif"}}}});
    EXPECT_EQ(famille.famille, QStringLiteral("Open Sans"));
    for (const auto &[v, g] :
         std::vector<std::pair<Json, std::optional<int>>>{{"bold", 700},
                                                          {"normal", 400},
                                                          {"650", 700},
                                                          {"30", 100},
                                                          {"1200", 900},
                                                          {"gras", std::nullopt}})
        EXPECT_EQ(StyleDocs::_graisse(v), g) << v.dump();

    // A link struck through: blue, both decorations in blue.
    const StyleTexte lien =
        s.marques(base, {{"link", {{"href", "x"}}}, {"strike--a", Json::object()}});
    EXPECT_EQ(lien.couleur, QColor(0x1A, 0x73, 0xE8));
    EXPECT_TRUE(lien.souligne && lien.barre);
    EXPECT_EQ(lien.couleurDecoration, lien.couleur);
    EXPECT_EQ(s.marques(base, {{"highlight", {{"color", "zz"}}}}).fond, QColor(0xFE, 0xF0, 0x8A));
    EXPECT_EQ(s.marques(base, {{"comment", {{"id", "c"}}}}).fond->alpha(), 0x4D);
}

TEST(StyleDocsTest, BlocksSpacingAndPageNumbers)
{
    const StyleDocs s(1.0);
    const NoeudPtr titre = lire(bloc("heading", "T"));
    const StyleTexte h1 = s.base(*titre);
    EXPECT_NEAR(h1.taille, 26.667, 1e-3);
    EXPECT_EQ(h1.interligne, 1.2);
    EXPECT_NEAR(h1.espacement, -0.267, 1e-3);
    struct Interligne {
        Json valeur;
        double attendu;
    };
    for (const Interligne &i :
         {Interligne{"1.5", 1.5}, Interligne{"150%", 150}, Interligne{"normal", 1.6}})
        EXPECT_EQ(s.base(*lire(bloc("paragraph", "x", {{"lineHeight", i.valeur}}))).interligne,
                  i.attendu);
    // A code mark in a level-2 heading.
    const StyleTexte code =
        s.marques(s.base(*lire(bloc("heading", "T", {{"level", 2}}))), {{"code", Json::object()}});
    EXPECT_EQ(code.famille, QStringLiteral("Menlo"));
    EXPECT_NEAR(code.taille, 21.333 * 0.86, 1e-3);
    EXPECT_EQ(code.police().family(), QStringLiteral("DejaVu Sans Mono"));

    const DocModele m = DocModele::depuisY(
        Json::array({bloc("heading", "a", {{"level", 3}}),
                     el("bulletList", Json::array({el("listItem", Json::array({p("b")}))})), p("c"),
                     el("table")}));
    EXPECT_NEAR(s.margeAvant(*m.noeud({0})), 13.867, 1e-3);
    EXPECT_NEAR(s.margeApres(*m.noeud({0})), 8.533, 1e-3);
    EXPECT_NEAR(s.margeApres(*m.noeud({1, 0, 0})), 2.933, 1e-3);
    EXPECT_NEAR(s.margeApres(*m.noeud({2})), 10.267, 1e-3);
    EXPECT_NEAR(s.margeApres(*m.noeud({3})), 11.733, 1e-3);
    EXPECT_NEAR(StyleDocs(2.0).margeApres(*m.noeud({1})), 2 * 10.267, 1e-3);
    EXPECT_EQ(StyleDocs::alignement(*lire(bloc("paragraph", "x", {{"textAlign", "justify"}}))),
              Alignement::justifie);

    EXPECT_EQ(StyleDocs::numeroDePage(2, 5, {{"formatNum", "page"}}), QStringLiteral("Page 2"));
    EXPECT_EQ(StyleDocs::numeroDePage(2, 5, {{"formatNum", "page-sur"}}),
              QStringLiteral("Page 2 sur 5"));
    EXPECT_EQ(StyleDocs::numeroDePage(2, 5, Json::object()), QStringLiteral("2 / 5"));
    EXPECT_EQ(StyleDocs::numeroDePage(2, 5, {{"numeros", false}}), QString());
}

TEST(StyleDocsTest, CodeSpansFallBackToPlainCode)
{
    struct Surligneur final : SurligneurCode {
        int pertinence = 0;
        bool fausser = false;
        std::optional<Resultat> surligner(const QString &code,
                                          const std::optional<QString> &) override
        {
            Resultat r;
            r.pertinence = pertinence;
            r.arbre = {{QStringLiteral("keyword"), code.left(3), {}},
                       {QString(), fausser ? QStringLiteral("?") : code.mid(3), {}}};
            return r;
        }
    };
    const auto surligneur = std::make_shared<Surligneur>();
    const StyleDocs s(1.0);
    const StyleTexte base = s.base(*lire(bloc("codeBlock", "x")));
    EXPECT_EQ(s.spansCode(QStringLiteral("let x"), QStringLiteral("js"), base).size(),
              1u);  // none set
    StyleDocs::setSurligneur(surligneur);
    const auto spans = s.spansCode(QStringLiteral("let x"), QStringLiteral("js"), base);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].style.couleur, QColor(0xC7, 0x92, 0xEA));
    EXPECT_EQ(spans[1].style.couleur, base.couleur);
    // Detected with a low relevance, or texts that do not add up: plain.
    EXPECT_EQ(s.spansCode(QStringLiteral("let x"), QStringLiteral("plaintext"), base).size(), 1u);
    surligneur->fausser = true;
    EXPECT_EQ(s.spansCode(QStringLiteral("let x"), QStringLiteral("js"), base).size(), 1u);
    EXPECT_TRUE(s.spansCode(QString(), std::nullopt, base).empty());
    StyleDocs::setSurligneur(nullptr);
}

class CommentairesDocsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivo::test::runTask(YDoc::initialiser()); }
    void SetUp() override { Clock::setInstance(&horloge); }
    void ouvrir(const Json &noeuds, bool editable = true)
    {
        doc = std::make_unique<YDoc>();
        doc->transact({YOp::xmlInsert({}, 0, noeuds)});
        doc->initialiserAnnulation({QStringLiteral("xml:default"), QStringLiteral("map:meta"),
                                    QStringLiteral("map:comments")});
        c = std::make_unique<ControleurDocs>(doc.get(), editable);
        com = std::make_unique<CommentairesDocs>(
            c.get(), Json{{"name", "Camille"}, {"email", "camille@brivo.fr"}});
    }
    void TearDown() override
    {
        com.reset();
        c.reset();
        doc->fermer();
        Clock::setInstance(nullptr);
    }
    FakeClock horloge;
    std::unique_ptr<YDoc> doc;
    std::unique_ptr<ControleurDocs> c;
    std::unique_ptr<CommentairesDocs> com;
};

TEST_F(CommentairesDocsTest, ThreadsLiveInTheMapAndTheMarks)
{
    ouvrir(Json::array({p("abc"), bloc("codeBlock", "co"), p("def")}));
    c->selectionner(SelectionDoc{{{0}, 1}, {{2}, 2}});
    EXPECT_FALSE(com->commenter(QStringLiteral("   ")));
    ASSERT_TRUE(com->commenter(QStringLiteral("  À revoir ")));
    ASSERT_EQ(com->fils().size(), 1u);
    const Json r = com->fils()[0];
    const QString id = qs(r["id"].get<std::string>());
    EXPECT_TRUE(id.startsWith(QStringLiteral("c")
                              + QString::number(horloge.now().toMSecsSinceEpoch(), 36)));
    EXPECT_EQ(id.size(), 1 + QString::number(horloge.now().toMSecsSinceEpoch(), 36).size() + 5);
    EXPECT_EQ(r["quote"], "bc\nco\nde");
    EXPECT_EQ(r["text"], "À revoir");
    EXPECT_EQ(r["author"], "Camille");
    EXPECT_EQ(r["authorEmail"], "camille@brivo.fr");
    EXPECT_EQ(com->ouverts(), 1);
    // Paragraphs marked, the code block not.
    EXPECT_EQ(resume(c->modele()),
              QStringLiteral("paragraph:a{comment:bc}|codeBlock:co|paragraph:{comment:de}f"));

    // A second comment over marked text takes the highlight; the first keeps its record.
    horloge.advance(1000);
    c->selectionner(SelectionDoc{{{0}, 1}, {{0}, 2}});
    ASSERT_TRUE(com->commenter(QStringLiteral("Second")));
    const QString id2 = qs(com->fils()[1]["id"].get<std::string>());
    EXPECT_EQ(c->modele().noeud({0})->segments[1].marque(QStringLiteral("comment"))->at("id"),
              ss(id2));
    com->repondre(id, QStringLiteral(" D’accord "));
    com->repondre(id, QStringLiteral(" "));
    EXPECT_EQ(com->fils()[0]["replies"].size(), 1u);
    EXPECT_EQ(com->fils()[0]["replies"][0]["text"], "D’accord");

    com->allerA(id);
    EXPECT_EQ(c->selection(), (SelectionDoc{{{0}, 2}, {{0}, 3}}));

    // Resolving removes only this thread's marks.
    com->resoudre(id);
    EXPECT_EQ(com->ouverts(), 1);
    EXPECT_EQ(com->fils()[0]["resolvedBy"], "Camille");
    EXPECT_EQ(resume(c->modele()),
              QStringLiteral("paragraph:a{comment:b}c|codeBlock:co|paragraph:def"));

    // Deleting, then one undo brings record and highlight back.
    doc->couperAnnulation();
    com->supprimer(id2);
    EXPECT_EQ(com->fils().size(), 1u);
    EXPECT_EQ(resume(c->modele()), QStringLiteral("paragraph:abc|codeBlock:co|paragraph:def"));
    ASSERT_TRUE(doc->annuler());
    EXPECT_EQ(com->fils().size(), 2u);
    EXPECT_EQ(resume(c->modele()),
              QStringLiteral("paragraph:a{comment:b}c|codeBlock:co|paragraph:def"));
}

TEST_F(CommentairesDocsTest, QuotesAreCutAndReadersWriteNothing)
{
    const QString long250(250, QLatin1Char('x'));
    ouvrir(Json::array({p(long250.toUtf8().constData())}));
    c->selectionner(SelectionDoc{{{0}, 0}, {{0}, 250}});
    ASSERT_TRUE(com->commenter(QStringLiteral("long")));
    EXPECT_EQ(qs(com->fils()[0]["quote"].get<std::string>()),
              QString(200, QLatin1Char('x')) + QStringLiteral("…"));
    c->selectionner(SelectionDoc{{{0}, 0}, {{0}, 200}});
    horloge.advance(5);
    ASSERT_TRUE(com->commenter(QStringLiteral("juste")));
    EXPECT_EQ(qs(com->fils()[1]["quote"].get<std::string>()), QString(200, QLatin1Char('x')));
    // Created missing: first, empty date.
    EXPECT_EQ(CommentairesDocs::_quand(Json()), QString());
    EXPECT_EQ(CommentairesDocs::_quand(Json(0)).size(), 11);

    TearDown();
    Clock::setInstance(&horloge);
    ouvrir(Json::array({p("abc")}), false);
    c->selectionner(SelectionDoc{{{0}, 0}, {{0}, 2}});
    EXPECT_FALSE(com->commenter(QStringLiteral("lecteur")));
    EXPECT_TRUE(com->fils().empty());
}

}  // namespace
}  // namespace brivo::docs

namespace brivo::docs {
namespace {

TEST_F(CommentairesDocsTest, PanelShowsThreadsAndHidesEditingFromReaders)
{
    using namespace brivo::docs::test;
    EXPECT_EQ(PanneauCommentaires::libelleResolus(1), QStringLiteral("1 commentaire résolu"));
    EXPECT_EQ(PanneauCommentaires::libelleResolus(3), QStringLiteral("3 commentaires résolus"));
    ouvrir(Json::array({p("abcdef")}));
    c->selectionner(SelectionDoc{{{0}, 0}, {{0}, 3}});
    ASSERT_TRUE(com->commenter(QStringLiteral("Un")));
    c->selectionner(SelectionDoc{{{0}, 3}, {{0}, 6}});
    ASSERT_TRUE(com->commenter(QStringLiteral("Deux")));
    com->resoudre(qs(com->fils()[0]["id"].get<std::string>()));
    {
        PanneauCommentaires panneau(com.get());
        panneau.resize(320, 600);
        const auto boutons = [&]() {
            QStringList out;
            for (BrivoButton *b : panneau.findChildren<BrivoButton *>())
                if (b->isVisibleTo(&panneau))
                    out << b->state().label;
            return out;
        };
        EXPECT_TRUE(boutons().contains(QStringLiteral("1 commentaire résolu")));
        EXPECT_TRUE(boutons().contains(QStringLiteral("Résoudre")));
        EXPECT_TRUE(boutons().contains(QStringLiteral("Commenter")));  // a range is selected
        brivo::test::saveScreenshot(&panneau, QStringLiteral("docs_commentaires"));
    }
    // A reader: the threads, no field and no button but the resolved toggle.
    auto lecteur = std::make_unique<ControleurDocs>(doc.get(), false);
    CommentairesDocs lus(lecteur.get(), Json::object());
    lecteur->selectionner(SelectionDoc{{{0}, 0}, {{0}, 2}});
    PanneauCommentaires panneau(&lus);
    EXPECT_TRUE(std::none_of(panneau.findChildren<BrivoField *>().begin(),
                             panneau.findChildren<BrivoField *>().end(),
                             [&](BrivoField *f) { return f->isVisibleTo(&panneau); }));
    QStringList labels;
    for (BrivoButton *b : panneau.findChildren<BrivoButton *>())
        if (b->isVisibleTo(&panneau))
            labels << b->state().label;
    EXPECT_EQ(labels, QStringList{QStringLiteral("1 commentaire résolu")});
    lecteur->dispose();
}

}  // namespace
}  // namespace brivo::docs
