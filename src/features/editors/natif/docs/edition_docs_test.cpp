// Editing gestures played on a real engine document, each checked for the tree and the caret
// it gives, and played again by yjs (the editors' Node peer) from the same state: both
// documents must read the same.

#include "features/editors/natif/docs/edition_docs.h"

#include "core/crdt/y_doc.h"
#include "features/editors/editors_peer_test_support.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

const Json kGras = {{"bold", Json::object()}};
const Json kCommentaire = {{"comment", {{"id", "c1"}}}};

using Faire = std::function<Geste(const EditionDocs &, const SelectionDoc &)>;

struct Cas {
    const char *nom;
    Json noeuds;
    SelectionDoc sel;
    Faire faire;
    const char *attendu;
    std::optional<SelectionDoc> selection;  // expected; nullopt: not checked
};

Json b64(const QByteArray &b) { return b.toBase64().toStdString(); }

class EditionDocsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivo::test::runTask(YDoc::initialiser()); }

    // Plays the case here and in yjs; returns the model after it.
    DocModele jouer(const Cas &c, editors::test::EditorsPeer *peer, Geste *geste = nullptr)
    {
        YDoc doc;
        doc.transact({YOp::xmlInsert({}, 0, c.noeuds)});
        if (peer)
            peer->call({{"cmd", "charger"}, {"update", b64(doc.etatComplet())}});
        const DocModele avant = DocModele::depuisY(doc.lireXml());
        const Geste g = c.faire(EditionDocs(avant), c.sel);
        if (geste)
            *geste = g;
        doc.transact(g.ops);
        DocModele apres = DocModele::depuisY(doc.lireXml());
        if (peer) {
            Json ops = Json::array();
            for (const Json &op : g.ops)
                ops.push_back(op);
            peer->call({{"cmd", "jouer"}, {"ops", ops}});
            const Json cmp = peer->call({{"cmd", "comparer"}, {"update", b64(doc.etatComplet())}});
            EXPECT_TRUE(cmp["lectures"].get<bool>()) << c.nom << ": yjs reads " << cmp["lu"].dump();
        }
        doc.fermer();
        return apres;
    }
};

TEST_F(EditionDocsTest, WorkedExamplesGiveTheseExactOperations)
{
    struct Exemple {
        const char *nom;
        Json noeuds;
        SelectionDoc sel;
        Faire faire;
        Json ops;
        SelectionDoc selection;
    };
    const Exemple exemples[] = {
        {"typing", Json::array({p("abc")}), caret({0}, 3),
         [](const EditionDocs &e, const SelectionDoc &s) { return e.taper(s, "d"); },
         Json::array({{{"op", "text_insert"},
                       {"root", "default"},
                       {"path", {0, 0}},
                       {"index", 3},
                       {"text", "d"},
                       {"attrs", Json::object()}}}),
         caret({0}, 4)},
        {"enter", Json::array({p("abcd")}), caret({0}, 2),
         [](const EditionDocs &e, const SelectionDoc &s) { return e.entree(s); },
         Json::array({{{"op", "xml_insert"},
                       {"root", "default"},
                       {"path", Json::array()},
                       {"index", 1},
                       {"nodes", Json::array({p("cd")})}},
                      {{"op", "text_delete"},
                       {"root", "default"},
                       {"path", {0, 0}},
                       {"index", 2},
                       {"len", 2}}}),
         caret({1}, 0)},
        {"backspace joins", Json::array({p("ab"), p("cd")}), caret({1}, 0),
         [](const EditionDocs &e, const SelectionDoc &s) { return e.retourArriere(s); },
         Json::array({{{"op", "xml_remove"},
                       {"root", "default"},
                       {"path", Json::array()},
                       {"index", 1},
                       {"len", 1}},
                      {{"op", "text_insert"},
                       {"root", "default"},
                       {"path", {0, 0}},
                       {"index", 2},
                       {"text", "cd"},
                       {"attrs", Json::object()}}}),
         caret({0}, 2)},
        {"typing into an empty paragraph", Json::array({p("")}), caret({0}, 0),
         [](const EditionDocs &e, const SelectionDoc &s) { return e.taper(s, "x"); },
         Json::array({{{"op", "xml_insert"},
                       {"root", "default"},
                       {"path", {0}},
                       {"index", 0},
                       {"nodes", Json::array({runs({{"x", nullptr}})})}}}),
         caret({0}, 1)},
        {"typing before bold text",
         Json::array({el("paragraph", Json::array({runs({{"ab", kGras}})}))}), caret({0}, 0),
         [](const EditionDocs &e, const SelectionDoc &s) { return e.taper(s, "x"); },
         Json::array({{{"op", "text_insert"},
                       {"root", "default"},
                       {"path", {0, 0}},
                       {"index", 0},
                       {"text", "x"},
                       {"attrs", {{"bold", nullptr}}}}}),
         caret({0}, 1)},
    };
    for (const Exemple &x : exemples) {
        Geste g;
        jouer({x.nom, x.noeuds, x.sel, x.faire, "", std::nullopt}, nullptr, &g);
        Json ops = Json::array();
        for (const Json &op : g.ops)
            ops.push_back(op);
        EXPECT_EQ(ops, x.ops) << x.nom;
        EXPECT_EQ(g.selection, x.selection) << x.nom;
    }
}

TEST_F(EditionDocsTest, GesturesGiveTheTreeAndCaretAndYjsReadsTheSame)
{
    editors::test::EditorsPeer peer;
    const Json image = el("image", Json::array(), {{"src", "a.png"}});
    const auto liste = [](const char *tag, Json items) { return el(tag, std::move(items)); };
    const auto item = [](Json enfants) { return el("listItem", std::move(enfants)); };
    const auto rangee = [](const char *cellule, int n) {
        Json cells = Json::array();
        for (int i = 0; i < n; ++i)
            cells.push_back(el(cellule, Json::array({p("")})));
        return el("tableRow", cells);
    };
    const std::vector<Cas> cas = {
        {"backspace after a flag", Json::array({p("a\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7")}),
         caret({0}, 5), [](auto &e, auto &s) { return e.retourArriere(s); }, "paragraph:a",
         caret({0}, 1)},
        {"backspace at the start of the document", Json::array({p("ab")}), caret({0}, 0),
         [](auto &e, auto &s) { return e.retourArriere(s); }, "paragraph:ab", std::nullopt},
        {"backspace at the start of a heading",
         Json::array({bloc("heading", "Ti", {{"level", 2}, {"textAlign", "center"}})}),
         caret({0}, 0), [](auto &e, auto &s) { return e.retourArriere(s); }, "paragraph:Ti",
         caret({0}, 0)},
        {"backspace after an image", Json::array({p("a"), image, p("b")}), caret({2}, 0),
         [](auto &e, auto &s) { return e.retourArriere(s); }, "paragraph:a|paragraph:b",
         caret({1}, 0)},
        {"backspace into a code block", Json::array({bloc("codeBlock", "x"), p("b")}),
         caret({1}, 0), [](auto &e, auto &s) { return e.retourArriere(s); },
         "codeBlock:x|paragraph:b", std::nullopt},
        {"backspace out of a quote",
         Json::array({p("ab"), el("blockquote", Json::array({p("cd")}))}), caret({1, 0}, 0),
         [](auto &e, auto &s) { return e.retourArriere(s); }, "paragraph:abcd", caret({0}, 2)},
        {"backspace in the first cell",
         Json::array(
             {p("ab"), el("table", Json::array({el(
                                       "tableRow",
                                       Json::array({el("tableCell", Json::array({p("cd")}))}))}))}),
         caret({1, 0, 0, 0}, 0), [](auto &e, auto &s) { return e.retourArriere(s); },
         "paragraph:abcd", caret({0}, 2)},
        {"backspace at the start of a list item",
         Json::array({liste("bulletList", Json::array({item(Json::array({p("a")})),
                                                       item(Json::array({p("b")}))}))}),
         caret({0, 1, 0}, 0), [](auto &e, auto &s) { return e.retourArriere(s); },
         "bulletList(listItem(paragraph:a))|paragraph:b", caret({1}, 0)},
        {"delete across a list",
         Json::array(
             {p("abcd"),
              liste("bulletList",
                    Json::array(
                        {item(Json::array({p("x")})),
                         item(Json::array({el(
                             "paragraph", Json::array({runs({{"y", nullptr}, {"z", kGras}})}))})),
                         item(Json::array({p("w")}))}))}),
         {{{0}, 2}, {{1, 1, 0}, 1}},
         [](auto &e, auto &s) { return e.supprimer(s); },
         "paragraph:ab{bold:z}|bulletList(listItem(paragraph:w))",
         caret({0}, 2)},
        {"typing over a range across blocks",
         Json::array({p("abc"), p("def")}),
         {{{0}, 1}, {{1}, 2}},
         [](auto &e, auto &s) { return e.taper(s, "X"); },
         "paragraph:aXf",
         caret({0}, 2)},
        {"delete at the end before an image", Json::array({p("a"), image}), caret({0}, 1),
         [](auto &e, auto &s) { return e.supprimerAvant(s); }, "paragraph:a", std::nullopt},
        {"delete joins the next block", Json::array({p("a"), p("b")}), caret({0}, 1),
         [](auto &e, auto &s) { return e.supprimerAvant(s); }, "paragraph:ab", caret({0}, 1)},
        {"enter in the middle of a heading", Json::array({bloc("heading", "abcd", {{"level", 2}})}),
         caret({0}, 2), [](auto &e, auto &s) { return e.entree(s); }, "heading:ab|heading:cd",
         caret({1}, 0)},
        {"enter at the end of a heading", Json::array({bloc("heading", "ab")}), caret({0}, 2),
         [](auto &e, auto &s) { return e.entree(s); }, "heading:ab|paragraph:", caret({1}, 0)},
        {"enter in a task item",
         Json::array({liste("taskList", Json::array({el("taskItem", Json::array({p("ab")}),
                                                        {{"checked", true}})}))}),
         caret({0, 0, 0}, 1), [](auto &e, auto &s) { return e.entree(s); },
         "taskList(taskItem[x](paragraph:a),taskItem[ ](paragraph:b))", caret({0, 1, 0}, 0)},
        {"enter on an empty item",
         Json::array({liste("bulletList", Json::array({item(Json::array({p("a")})),
                                                       item(Json::array({p("")}))}))}),
         caret({0, 1, 0}, 0), [](auto &e, auto &s) { return e.entree(s); },
         "bulletList(listItem(paragraph:a))|paragraph:", caret({1}, 0)},
        {"enter in a code block", Json::array({bloc("codeBlock", "ab")}), caret({0}, 1),
         [](auto &e, auto &s) { return e.entree(s); }, "codeBlock:a\nb", caret({0}, 2)},
        {"lifting the middle of an ordered list",
         Json::array({el("orderedList",
                         Json::array({item(Json::array({p("a")})), item(Json::array({p("b")})),
                                      item(Json::array({p("c")}))}),
                         {{"start", 5}})}),
         caret({0, 1, 0}, 0), [](auto &e, auto &s) { return e.sortirDeListe(s); },
         "orderedList(listItem(paragraph:a))|paragraph:b|orderedList(listItem(paragraph:c))",
         caret({1}, 0)},
        {"bold paragraph into code",
         Json::array({el("paragraph", Json::array({runs({{"ab", kGras}})}))}), caret({0}, 1),
         [](auto &e, auto &s) { return e.changerType(s, "codeBlock"); }, "codeBlock:ab",
         caret({0}, 1)},
        {"three paragraphs into a bullet list",
         Json::array({p("a"), p("b"), p("c")}),
         {{{0}, 0}, {{2}, 1}},
         [](auto &e, auto &s) { return e.basculerListe(s, "bulletList"); },
         "bulletList(listItem(paragraph:a),listItem(paragraph:b),listItem(paragraph:c))",
         caret({0, 2, 0}, 1)},
        {"paragraphs around an image into a list",
         Json::array({p("a"), image, p("b")}),
         {{{0}, 0}, {{2}, 1}},
         [](auto &e, auto &s) { return e.basculerListe(s, "bulletList"); },
         "bulletList(listItem(paragraph:a),listItem(paragraph:b))|image",
         caret({0, 1, 0}, 1)},
        {"bullet list into a task list",
         Json::array({liste("bulletList", Json::array({item(Json::array({p("a")}))}))}),
         caret({0, 0, 0}, 0), [](auto &e, auto &s) { return e.basculerListe(s, "taskList"); },
         "taskList(taskItem[ ](paragraph:a))", caret({0, 0, 0}, 0)},
        {"tab on the first item",
         Json::array({liste("bulletList", Json::array({item(Json::array({p("a")}))}))}),
         caret({0, 0, 0}, 0), [](auto &e, auto &s) { return e.indenter(s); },
         "bulletList(listItem(paragraph:a))", std::nullopt},
        {"tab joins the nested list before",
         Json::array({liste(
             "bulletList",
             Json::array(
                 {item(Json::array({p("a")})),
                  item(Json::array(
                      {p("b"), liste("orderedList", Json::array({item(Json::array({p("n")}))}))})),
                  item(Json::array({p("c")}))}))}),
         caret({0, 2, 0}, 1), [](auto &e, auto &s) { return e.indenter(s); },
         "bulletList(listItem(paragraph:a),listItem(paragraph:b,orderedList(listItem(paragraph:n),"
         "listItem(paragraph:c))))",
         caret({0, 1, 1, 1, 0}, 1)},
        {"tab makes a nested list",
         Json::array({liste("bulletList", Json::array({item(Json::array({p("a")})),
                                                       item(Json::array({p("b")}))}))}),
         caret({0, 1, 0}, 0), [](auto &e, auto &s) { return e.indenter(s); },
         "bulletList(listItem(paragraph:a,bulletList(listItem(paragraph:b))))",
         caret({0, 0, 1, 0, 0}, 0)},
        {"shift-tab on the second of three nested items",
         Json::array({liste(
             "bulletList",
             Json::array({item(Json::array(
                 {p("a"), liste("bulletList", Json::array({item(Json::array({p("x")})),
                                                           item(Json::array({p("y")})),
                                                           item(Json::array({p("z")}))}))}))}))}),
         caret({0, 0, 1, 1, 0}, 0), [](auto &e, auto &s) { return e.desindenter(s); },
         "bulletList(listItem(paragraph:a,bulletList(listItem(paragraph:x))),listItem(paragraph:y,"
         "bulletList(listItem(paragraph:z))))",
         caret({0, 1, 0}, 0)},
        {"a column in a table with a header row",
         Json::array(
             {el("table", Json::array({rangee("tableHeader", 1), rangee("tableCell", 1)}))}),
         caret({0, 1, 0, 0}, 0), [](auto &e, auto &s) { return e.ajouterColonne(s); },
         "table(tableRow(tableHeader(paragraph:),tableHeader(paragraph:)),tableRow(tableCell("
         "paragraph:),tableCell(paragraph:)))",
         std::nullopt},
        {"a row after the header row",
         Json::array({el("table", Json::array({rangee("tableHeader", 2)}))}),
         caret({0, 0, 1, 0}, 0), [](auto &e, auto &s) { return e.ajouterLigne(s); },
         "table(tableRow(tableHeader(paragraph:),tableHeader(paragraph:)),tableRow(tableCell("
         "paragraph:),tableCell(paragraph:)))",
         caret({0, 1, 0, 0}, 0)},
        {"deleting the only row of the only node",
         Json::array({el("table", Json::array({rangee("tableCell", 2)}))}), caret({0, 0, 0, 0}, 0),
         [](auto &e, auto &s) { return e.supprimerLigne(s); }, "paragraph:", caret({0}, 0)},
        {"deleting a column of one-cell rows in a quote",
         Json::array(
             {el("blockquote", Json::array({el("table", Json::array({rangee("tableCell", 1)}))}))}),
         caret({0, 0, 0, 0, 0}, 0), [](auto &e, auto &s) { return e.supprimerColonne(s); },
         "blockquote(paragraph:)", caret({0, 0}, 0)},
        {"bold over partly bold text",
         Json::array({el("paragraph", Json::array({runs({{"ab", kGras}, {"cd", nullptr}})}))}),
         {{{0}, 0}, {{0}, 4}},
         [](auto &e, auto &s) { return e.basculerMarque(s, "bold"); },
         "paragraph:{bold:abcd}",
         std::nullopt},
        {"bold over bold text",
         Json::array({el("paragraph", Json::array({runs({{"ab", kGras}})}))}),
         {{{0}, 0}, {{0}, 2}},
         [](auto &e, auto &s) { return e.basculerMarque(s, "bold"); },
         "paragraph:ab",
         std::nullopt},
        {"bold across a code block",
         Json::array({p("ab"), bloc("codeBlock", "cd"), p("ef")}),
         {{{0}, 0}, {{2}, 2}},
         [](auto &e, auto &s) { return e.basculerMarque(s, "bold"); },
         "paragraph:{bold:ab}|codeBlock:cd|paragraph:{bold:ef}",
         std::nullopt},
        {"removing the only text style value",
         Json::array({el(
             "paragraph",
             Json::array(
                 {runs({{"ab", {{"textStyle", {{"fontSize", "12px"}}}}},
                        {"cd", {{"textStyle", {{"fontSize", "12px"}, {"color", "#f00"}}}}}})}))}),
         {{{0}, 0}, {{0}, 4}},
         [](auto &e, auto &s) {
             return e.styleTexte(s, {{"fontSize", nullptr}});
         },
         "paragraph:ab{textStyle:cd}",
         std::nullopt},
        {"clearing formats keeps comments",
         Json::array({el("paragraph", Json::array({runs({{"ab",
                                                          {{"bold", Json::object()},
                                                           {"italic--x", Json::object()},
                                                           {"comment", {{"id", "c1"}}}}}})}))}),
         {{{0}, 0}, {{0}, 2}},
         [](auto &e, auto &s) { return e.effacerFormat(s); },
         "paragraph:{comment:ab}",
         std::nullopt},
        {"an image after the last paragraph", Json::array({p("ab")}), caret({0}, 2),
         [](auto &e, auto &s) {
             return e.insererBlocs(s, {nouveauNoeud("image", {{"src", "i.png"}})});
         },
         "paragraph:ab|image|paragraph:", caret({2}, 0)},
        {"a table in the middle of a paragraph", Json::array({p("abcd")}), caret({0}, 2),
         [](auto &e, auto &s) { return e.insererBlocs(s, {EditionDocs::nouveauTableau(2, 1)}); },
         "paragraph:ab|table(tableRow(tableHeader(paragraph:)),tableRow(tableCell(paragraph:)))|"
         "paragraph:cd",
         caret({1, 0, 0, 0}, 0)},
        {"a rule replaces an empty paragraph", Json::array({p("a"), p(""), p("b")}), caret({1}, 0),
         [](auto &e, auto &s) { return e.insererBlocs(s, {nouveauNoeud("horizontalRule")}); },
         "paragraph:a|horizontalRule|paragraph:b", caret({1}, 0)},
        {"alignment on paragraphs only",
         Json::array({p("a"), bloc("codeBlock", "b")}),
         {{{0}, 0}, {{1}, 1}},
         [](auto &e, auto &s) { return e.attrBlocs(s, "textAlign", QStringLiteral("center")); },
         "paragraph:a|codeBlock:b",
         std::nullopt},
    };
    for (const Cas &c : cas) {
        Geste g;
        const DocModele m = jouer(c, &peer, &g);
        EXPECT_EQ(resume(m), QString::fromUtf8(c.attendu)) << c.nom;
        if (c.selection) {
            EXPECT_EQ(g.selection, c.selection) << c.nom;
        }
    }
}

TEST_F(EditionDocsTest, MarksTypedTextTakes)
{
    const Json lien = {{"link", {{"href", "https://a"}}}};
    const DocModele m = DocModele::depuisY(Json::array(
        {el("paragraph", Json::array({runs({{"ab", lien}, {"cd", kCommentaire}, {"e", kGras}})})),
         bloc("codeBlock", "x")}));
    const EditionDocs e(m);
    struct Row {
        PosDoc pos;
        Json attendu;
    };
    const Row rows[] = {
        {{{0}, 1}, lien},            // inside a link: extended
        {{{0}, 2}, Json::object()},  // right after it: not
        {{{0}, 3}, Json::object()},  // a comment is never extended
        {{{0}, 5}, kGras},           // after the last character
        {{{0}, 0}, Json::object()},  // at the start
        {{{1}, 1}, Json::object()},  // code
        {{{9}, 1}, Json::object()},  // no block
    };
    for (const Row &r : rows)
        EXPECT_EQ(e.marquesHeritees(r.pos), r.attendu) << r.pos.texte().toStdString();
    // Active marks: the intersection over a range; the character before a caret.
    EXPECT_EQ(e.marquesActives({{{0}, 0}, {{0}, 2}}), QSet<QString>{QStringLiteral("link")});
    EXPECT_TRUE(e.marquesActives({{{0}, 0}, {{0}, 5}}).isEmpty());
    EXPECT_EQ(e.marquesActives(caret({0}, 5)), QSet<QString>{QStringLiteral("bold")});
}

TEST_F(EditionDocsTest, GraphemesMatchIntlSegmenter)
{
    editors::test::EditorsPeer peer;
    const QStringList textes = {
        QStringLiteral("a\U0001F1EB\U0001F1F7b"),      QStringLiteral("e\u0301te\u0301"),
        QStringLiteral("\U0001F469\u200D\U0001F4BB!"), QStringLiteral("\r\nx"),
        QStringLiteral("\U0001F44D\U0001F3FD"),        QString()};
    for (const QString &t : textes) {
        const Json longueurs = peer.call({{"cmd", "graphemes"}, {"texte", ss(t)}});
        std::vector<int> frontieres = {0};
        for (const Json &l : longueurs)
            frontieres.push_back(frontieres.back() + l.get<int>());
        // Forward from every offset reaches the next boundary; backward from a boundary the
        // one before.
        for (std::size_t i = 1; i < frontieres.size(); ++i) {
            EXPECT_EQ(EditionDocs::_finGraphemeSuivant(t, frontieres[i - 1]), frontieres[i])
                << t.toStdString();
            EXPECT_EQ(EditionDocs::_debutGraphemePrecedent(t, frontieres[i]), frontieres[i - 1])
                << t.toStdString();
        }
        EXPECT_EQ(EditionDocs::_finGraphemeSuivant(t, int(t.size())), int(t.size()));
        EXPECT_EQ(EditionDocs::_debutGraphemePrecedent(t, 0), 0);
    }
}

}  // namespace
}  // namespace brivo::docs
