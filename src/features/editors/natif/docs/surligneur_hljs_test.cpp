// The vendored highlight.js run in our script engine against highlight.js from npm run by Node:
// same token texts and classes, language by language and detected; the fallbacks to plain code;
// a code block drawn with its colours.

#include "features/editors/natif/docs/surligneur_hljs.h"

#include "core/crdt/y_doc.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "features/editors/natif/docs/vue_docs.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::docs {
namespace {

using namespace brivo::docs::test;

// [[text, "outer>inner classes"]] with neighbours of the same classes merged, as the peer prints.
void jetons(const std::vector<NoeudSurlignage> &arbre, const QStringList &chemin, Json &out)
{
    for (const NoeudSurlignage &n : arbre) {
        QStringList c = chemin;
        if (!n.classe.isEmpty())
            c << n.classe;
        const std::string k = c.join(QLatin1Char('>')).toStdString();
        if (!n.texte.isEmpty()) {
            if (!out.empty() && out.back()[1] == k)
                out.back()[0] = out.back()[0].get<std::string>() + n.texte.toStdString();
            else
                out.push_back(Json::array({n.texte.toStdString(), k}));
        }
        jetons(n.enfants, c, out);
    }
}

Json peer(const Json &req)
{
    const QByteArray out = brivo::test::runNodePeer(
        QStringLiteral(BRIVO_PEERS_DIR "/docs_peer.js"), QByteArray::fromStdString(req.dump()),
        QStringLiteral(BRIVO_PEERS_DIR "/node_modules"));
    return Json::parse(out.toStdString(), nullptr, false);
}

TEST(SurligneurHljsTest, TokensMatchHighlightJsInNode)
{
    Json cas = Json::array({
        {{"code", "function f(a) {\n  return `x${a}` + 1.5 // fin\n}"}, {"langage", "javascript"}},
        {{"code", "interface P { nom: string; âge?: number }\nconst p: P = { nom: 'é' };"},
         {"langage", "typescript"}},
        {{"code", "def f(x):\n    \"\"\"Doc.\"\"\"\n    return [i ** 2 for i in range(x)]  # c"},
         {"langage", "python"}},
        {{"code", "#include <vector>\nint main() { std::vector<int> v{1, 2}; return 0; }"},
         {"langage", "cpp"}},
        {{"code", "SELECT nom, COUNT(*) FROM t WHERE id > 3 GROUP BY nom;"}, {"langage", "sql"}},
        {{"code", "<div class=\"a\"><script>let x = 1;</script><style>p{color:red}</style></div>"},
         {"langage", "xml"}},
        {{"code", "<ul class=\"a\"><li id='b'>é &amp; x</li><!-- c --></ul>"}, {"langage", "xml"}},
        {{"code", "{\"a\": [1, true, null, \"😀\"]}"}, {"langage", "json"}},
        {{"code", "void main() { final s = 'dart'; print(s); }"}, {"langage", "dart"}},
        {{"code", "- a\n+ b\n  c"}, {"langage", "diff"}},
        {{"code", "#!/bin/bash\nfor f in *.txt; do echo \"$f\"; done\nexit 0"},
         {"langage", nullptr}},
        {{"code", "for f in *.txt; do\n  echo \"$f\" | grep -c x\ndone\nexit 0"},
         {"langage", nullptr}},
        {{"code", "package main\n\nimport \"fmt\"\n\nfunc main() {\n\tfmt.Println(\"salut\")\n}"},
         {"langage", nullptr}},
    });
    // Every language of the code-block sheet on a text of many constructs.
    for (const char *langage :
         {"bash",       "c",     "cpp",        "csharp",   "css",  "diff",   "go",   "java",
          "javascript", "json",  "kotlin",     "markdown", "php",  "python", "ruby", "rust",
          "sql",        "swift", "typescript", "xml",      "yaml", "dart"})
        cas.push_back({{"code",
                        "// note \"a\\/b\" 'c' 42 0x1F 1e-3 true null\n"
                        "if (x < 10 && y >= 2) { return f(x, [1, 2]); } # fin\n"
                        "<b class=\"z\">x</b> /re+/g @decorateur $var `cmd`\n"
                        "- puce: *emphase* **fort** [lien](http://a.b/c)"},
                       {"langage", langage}});
    const Json attendu = peer({{"cmd", "surligner"}, {"cas", cas}});
    ASSERT_TRUE(attendu.is_array());
    SurligneurHljs s({.millisecondes = 10000});  // detection tries every grammar
    for (size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].dump());
        const std::optional<QString> langage =
            cas[i]["langage"].is_null() ? std::nullopt
                                        : std::optional(qs(cas[i]["langage"].get<std::string>()));
        const auto r = s.surligner(qs(cas[i]["code"].get<std::string>()), langage);
        ASSERT_TRUE(r.has_value());
        Json nos = Json::array();
        jetons(r->arbre, {}, nos);
        EXPECT_EQ(nos, attendu[i]["jetons"]);
        EXPECT_EQ(r->pertinence, attendu[i]["r"].get<int>());
    }
}

TEST(SurligneurHljsTest, StartsLazilyCachesAndFallsBackToPlainCode)
{
    const auto s = std::make_shared<SurligneurHljs>();
    const StyleDocs style(1.0);
    const StyleTexte base =
        style.base(*DocModele::depuisY(Json::array({bloc("codeBlock", "x")})).racine()[0]);
    StyleDocs::setSurligneur(s);
    EXPECT_FALSE(s->demarre());
    const QString code = QStringLiteral("let x = 'a'; // é");
    const auto spans = style.spansCode(code, QStringLiteral("javascript"), base);
    EXPECT_TRUE(s->demarre());
    ASSERT_GE(spans.size(), 4u);
    EXPECT_EQ(spans[0].texte, QStringLiteral("let"));
    EXPECT_EQ(spans[0].style.couleur, QColor(0xC7, 0x92, 0xEA));
    EXPECT_EQ(spans.back().texte, QStringLiteral("// é"));
    EXPECT_EQ(spans.back().style.couleur, QColor(0x6B, 0x7A, 0x99));
    // The same (code, language) again runs nothing; another language does.
    (void)style.spansCode(code, QStringLiteral("javascript"), base);
    EXPECT_EQ(s->executions(), 1);
    (void)style.spansCode(code, QStringLiteral("typescript"), base);
    EXPECT_EQ(s->executions(), 2);

    // Unknown language, detection too unsure: one plain span; the engine keeps working.
    for (const auto &[texte, langage] : std::vector<std::pair<QString, std::optional<QString>>>{
             {code, QStringLiteral("klingon")},
             {QStringLiteral("bonjour"), std::nullopt},
             {QStringLiteral("bonjour"), QStringLiteral("plaintext")}}) {
        const auto plain = style.spansCode(texte, langage, base);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].texte, texte);
        EXPECT_EQ(plain[0].style.couleur, base.couleur);
    }
    EXPECT_GT(style.spansCode(QStringLiteral("int n = 1;"), QStringLiteral("c"), base).size(), 1u);
    StyleDocs::setSurligneur(nullptr);
}

TEST(SurligneurHljsTest, LongOrSlowCodeIsNotHighlighted)
{
    SurligneurHljs court({.caracteres = 10});
    EXPECT_FALSE(court.surligner(QStringLiteral("let x = 1; let y = 2;"), QStringLiteral("js")));
    EXPECT_FALSE(court.demarre());  // refused before starting
    // A run past its time is interrupted; the engine still serves afterwards.
    SurligneurHljs presse({.millisecondes = 0});
    QString gros;
    for (int i = 0; i < 1000; ++i)
        gros += QStringLiteral("const v%1 = f(%1, \"%1\"); // %1\n").arg(i);
    EXPECT_FALSE(presse.surligner(gros, std::nullopt));
    EXPECT_FALSE(presse.surligner(gros, QStringLiteral("javascript")));
    EXPECT_TRUE(presse.demarre());
}

TEST(SurligneurHljsTest, CodeBlockIsDrawnInItsColours)
{
    brivo::test::runTask(YDoc::initialiser());
    StyleDocs::setSurligneur(std::make_shared<SurligneurHljs>());
    YDoc doc;
    doc.transact({YOp::xmlInsert(
        {}, 0,
        Json::array({p("Exemple :"),
                     bloc("codeBlock",
                          "// Somme des carrés\nfunction somme(n) {\n  let total = 0;\n  for "
                          "(let i = 1; i <= n; i++) total += i * i;\n  return \"total : \" + "
                          "total;\n}",
                          {{"language", "javascript"}})}))});
    ControleurDocs c(&doc, true, {});
    {
        VueDocs vue(&c);
        vue.resize(900, 500);
        vue.show();
        brivo::test::pumpEvents();
        // Each line of code on its own line.
        EXPECT_GT(vue.rectCaret({{1}, 20}).top(), vue.rectCaret({{1}, 0}).bottom() - 1);
        EXPECT_TRUE(brivo::test::paintsColour(&vue, QColor(0xC7, 0x92, 0xEA)));  // keyword
        EXPECT_TRUE(brivo::test::paintsColour(&vue, QColor(0xC3, 0xE8, 0x8D)));  // string
        brivo::test::saveScreenshot(&vue, QStringLiteral("docs_code"));
    }
    c.dispose();
    doc.fermer();
    StyleDocs::setSurligneur(nullptr);
}

}  // namespace
}  // namespace brivo::docs
