// The document written here read by y-prosemirror (with the docs schema of node and mark types)
// gives the ProseMirror document meant, and the same document written by y-prosemirror reads
// here as the model of ours: headings, marks and links, nested lists, tasks, a table, code.

#include "core/crdt/y_doc.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "features/editors/natif/docs/modele_docs.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

Json texte(const char *t, Json marques = Json::array())
{
    Json n = {{"type", "text"}, {"text", t}};
    if (!marques.empty())
        n["marks"] = marques;
    return n;
}
Json noeud(const char *type, Json contenu = Json::array(), Json attrs = Json())
{
    Json n = {{"type", type}};
    if (!attrs.is_null())
        n["attrs"] = attrs;
    if (!contenu.empty())
        n["content"] = contenu;
    return n;
}
Json para(Json contenu) { return noeud("paragraph", std::move(contenu)); }

TEST(ProseMirrorTest, YProseMirrorReadsOurDocumentsAndWritesDocumentsWeRead)
{
    brivo::test::runTask(YDoc::initialiser());
    const Json gras = {{"bold", Json::object()}};
    const Json lien = {{"link", {{"href", "https://brivo.fr/aide"}}}};
    const Json italiqueSouligne = {{"italic", Json::object()}, {"underline", Json::object()}};
    const Json couleur = {{"textStyle", {{"color", "#C2479C"}}}};
    const Json nous = Json::array(
        {bloc("heading", "Réunion d’équipe", {{"level", 2}}),
         el("paragraph", Json::array({runs({{"Du ", nullptr},
                                            {"gras", gras},
                                            {", ", nullptr},
                                            {"un lien", lien},
                                            {" et ", nullptr},
                                            {"les deux", italiqueSouligne},
                                            {" 😀 ", nullptr},
                                            {"rose", couleur}})})),
         el("bulletList",
            Json::array({el("listItem", Json::array({p("un")})),
                         el("listItem",
                            Json::array({p("deux"), el("orderedList",
                                                       Json::array({el("listItem",
                                                                       Json::array({p("trois")}))}),
                                                       {{"start", 3}})}))})),
         el("taskList", Json::array({el("taskItem", Json::array({p("fait")}), {{"checked", true}}),
                                     el("taskItem", Json::array({p("à faire")}))})),
         el("table",
            Json::array({el("tableRow", Json::array({el("tableHeader", Json::array({p("A")})),
                                                     el("tableHeader", Json::array({p("B")}))})),
                         el("tableRow", Json::array({el("tableCell", Json::array({p("1")})),
                                                     el("tableCell", Json::array({p("2")}))}))})),
         bloc("codeBlock", "let x = 1;\nx++", {{"language", "javascript"}}),
         el("blockquote", Json::array({p("cité")})), el("horizontalRule"), p("Fin.")});
    const Json pm = noeud(
        "doc",
        Json::array(
            {noeud("heading", Json::array({texte("Réunion d’équipe")}), {{"level", 2}}),
             para(Json::array(
                 {texte("Du "), texte("gras", Json::array({{{"type", "bold"}}})), texte(", "),
                  texte("un lien", Json::array({{{"type", "link"},
                                                 {"attrs", {{"href", "https://brivo.fr/aide"}}}}})),
                  texte(" et "),
                  texte("les deux", Json::array({{{"type", "italic"}}, {{"type", "underline"}}})),
                  texte(" 😀 "),
                  texte("rose", Json::array({{{"type", "textStyle"},
                                              {"attrs", {{"color", "#C2479C"}}}}}))})),
             noeud("bulletList",
                   Json::array(
                       {noeud("listItem", Json::array({para(Json::array({texte("un")}))})),
                        noeud("listItem",
                              Json::array({para(Json::array({texte("deux")})),
                                           noeud("orderedList",
                                                 Json::array({noeud("listItem",
                                                                    Json::array({para(Json::array(
                                                                        {texte("trois")}))}))}),
                                                 {{"start", 3}})}))})),
             noeud("taskList",
                   Json::array(
                       {noeud("taskItem", Json::array({para(Json::array({texte("fait")}))}),
                              {{"checked", true}}),
                        noeud("taskItem", Json::array({para(Json::array({texte("à faire")}))}))})),
             noeud(
                 "table",
                 Json::array(
                     {noeud("tableRow",
                            Json::array({noeud("tableHeader",
                                               Json::array({para(Json::array({texte("A")}))})),
                                         noeud("tableHeader",
                                               Json::array({para(Json::array({texte("B")}))}))})),
                      noeud("tableRow",
                            Json::array(
                                {noeud("tableCell", Json::array({para(Json::array({texte("1")}))})),
                                 noeud("tableCell",
                                       Json::array({para(Json::array({texte("2")}))}))}))})),
             noeud("codeBlock", Json::array({texte("let x = 1;\nx++")}),
                   {{"language", "javascript"}}),
             noeud("blockquote", Json::array({para(Json::array({texte("cité")}))})),
             noeud("horizontalRule"), para(Json::array({texte("Fin.")}))}));

    YDoc doc;
    doc.transact({YOp::xmlInsert({}, 0, nous)});
    const QByteArray sortie = brivo::test::runNodePeer(
        QStringLiteral(BRIVO_PEERS_DIR "/docs_peer.js"),
        QByteArray::fromStdString(Json({{"cmd", "prosemirror"},
                                        {"update", doc.etatComplet().toBase64().toStdString()},
                                        {"pm", pm}})
                                      .dump()),
        QStringLiteral(BRIVO_PEERS_DIR "/node_modules"));
    const Json r = Json::parse(sortie.toStdString(), nullptr, false);
    ASSERT_TRUE(r.is_object()) << sortie.toStdString();
    EXPECT_EQ(r["lu"], r["attendu"]);

    // The document y-prosemirror wrote reads here as ours.
    YDoc leur;
    leur.appliquerDistante(QByteArray::fromBase64(QByteArray::fromStdString(r["ecrit"])));
    const DocModele a = DocModele::depuisY(doc.lireXml());
    const DocModele b = DocModele::depuisY(leur.lireXml());
    EXPECT_EQ(resume(b), resume(a));
    for (const Chemin &chemin : std::vector<Chemin>{{0}, {2, 1, 1}, {3, 0}, {3, 1}, {5}})
        for (const char *attr : {"level", "start", "checked", "language"}) {
            const Noeud *x = a.noeud(chemin);
            const Noeud *y = b.noeud(chemin);
            ASSERT_TRUE(x && y);
            EXPECT_EQ(y->attr(QString::fromLatin1(attr)), x->attr(QString::fromLatin1(attr)))
                << chemin.size() << " " << attr;
        }
    const Noeud *paragraphe = b.noeud({1});
    ASSERT_TRUE(paragraphe && paragraphe->segments.size() == 8u);
    EXPECT_EQ(paragraphe->segments[3].marques["link"]["href"], "https://brivo.fr/aide");
    EXPECT_EQ(paragraphe->segments[7].marques["textStyle"]["color"], "#C2479C");
    doc.fermer();
    leur.fermer();
}

}  // namespace
}  // namespace brivo::docs
