#include "design/format/brivo_markdown.h"

#include "design/components/design_marks_test_support.h"
#include "testing/brivo_test.h"

#include <QVBoxLayout>

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

QString visible(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QString text = doc.toPlainText();
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.simplified();
}

std::optional<QString> membres(std::int64_t id)
{
    if (id == 12)
        return QStringLiteral("Alice Martin");
    if (id == 7)
        return QString();  // known id, empty name
    return std::nullopt;
}

}  // namespace

// Mentions, hashtags and outside markup: what is shown and what is marked.
TEST(BrivoMarkdownMentions, CasesTable)
{
    struct Row {
        const char *name;
        const char *source;
        bool hashtags;
        bool resolver;
        const char *shown;
        int mentions;
        int tags;
    };
    const Row rows[] = {
        {"known member", "Merci @[12] !", false, true, "Merci @Alice Martin !", 1, 0},
        {"no resolver", "Merci @[12] !", false, false, "Merci @quelqu’un !", 1, 0},
        {"unknown member", "Voir @[99]", false, true, "Voir @quelqu’un", 1, 0},
        {"empty name", "Voir @[7]", false, true, "Voir @quelqu’un", 1, 0},
        {"letters between brackets", "Voir @[abc]", false, true, "Voir @[abc]", 0, 0},
        {"huge id", "@[99999999999999999999999]", false, true, "@quelqu’un", 1, 0},
        {"mention in code span", "`@[12]` et @[12]", false, true, "@[12] et @Alice Martin", 1, 0},
        {"mention in fenced code", "```\n@[12] #tag\n```", true, true, "@[12] #tag", 0, 0},
        {"mention in emphasis", "**@[12]**", false, true, "@Alice Martin", 1, 0},
        {"hashtag at line start", "#projet en cours", true, false, "#projet en cours", 0, 1},
        {"hashtag after space", "on suit #Été2026 ici", true, false, "on suit #Été2026 ici", 0, 1},
        {"hashtag stops at ×", "#a×b", true, false, "#a×b", 0, 1},
        {"hash after letter", "a#b", true, false, "a#b", 0, 0},
        {"hash after digit", "1#b", true, false, "1#b", 0, 0},
        {"hash after underscore", "x_#b", true, false, "x_#b", 0, 0},
        {"hash after slash", "chemin/#ancre", true, false, "chemin/#ancre", 0, 0},
        {"entity after ampersand", "&#38;", true, false, "&#38;", 0, 0},
        {"lone hash", "# ", true, false, "", 0, 0},
        {"hashtags off", "mot #tag", false, false, "mot #tag", 0, 0},
        {"heading kept with hashtags off", "# Titre", false, false, "Titre", 0, 0},
        {"hashtag in code", "`#tag`", true, false, "#tag", 0, 0},
        {"tag as written", "<b>gras</b>", true, false, "<b>gras</b>", 0, 0},
        {"script as written", "<script>alert(1)</script>", false, false,
         "<script>alert(1)</script>", 0, 0},
        {"html block as written", "<div onclick=\"x()\">bloc</div>", false, false,
         "<div onclick=\"x()\">bloc</div>", 0, 0},
        {"image tag as written", "<img src=x onerror=alert(1)>", false, false,
         "<img src=x onerror=alert(1)>", 0, 0},
        {"mention name with markup", "@[13]", false, true, "@<i>x</i>", 1, 0},
    };
    for (const Row &r : rows) {
        BrivoMarkdownOptions o;
        o.hashtags = r.hashtags;
        if (r.resolver) {
            o.mentionName = [](std::int64_t id) -> std::optional<QString> {
                if (id == 13)
                    return QStringLiteral("<i>x</i>");
                return membres(id);
            };
        }
        const QString html = BrivoMarkdown::html(QString::fromUtf8(r.source), o,
                                                 BrivoTokens::fallback(Brightness::Light));
        EXPECT_EQ(visible(html), QString::fromUtf8(r.shown)) << r.name;
        EXPECT_EQ(html.count(QStringLiteral("class=\"brivo-mention\"")), r.mentions) << r.name;
        EXPECT_EQ(html.count(QStringLiteral("class=\"brivo-hashtag\"")), r.tags) << r.name;
        EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << r.name;
        EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << r.name;
    }
}

TEST(BrivoMarkdownMentions, HeadingSizesAndLinks)
{
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    BrivoTextStyle base = BrivoType(t).body(t.text);
    base.size = 20;
    BrivoMarkdownOptions o;
    o.style = base;
    EXPECT_TRUE(BrivoMarkdown::html(QStringLiteral("#### Quatre"), o, t)
                    .contains(QStringLiteral("<h4 style=\"font-size:20.00px;font-weight:700;")));
    EXPECT_TRUE(BrivoMarkdown::html(QStringLiteral("# Un"), o, t)
                    .contains(QStringLiteral("<h1 style=\"font-size:27.00px;")));

    // A single line break stays one only when asked.
    BrivoMarkdownOptions garde;
    garde.keepLineBreaks = true;
    EXPECT_TRUE(BrivoMarkdown::html(QStringLiteral("un\ndeux"), garde, t)
                    .contains(QStringLiteral("un<br/>deux")));
    EXPECT_TRUE(
        BrivoMarkdown::html(QStringLiteral("un\ndeux"), o, t).contains(QStringLiteral("un deux")));

    struct Lien {
        const char *target;
        bool opens;
    };
    const Lien liens[] = {
        {"https://exemple.fr/a", true}, {"http://exemple.fr", true},   {"mailto:a@b.fr", true},
        {"ftp://exemple.fr/f", false},  {"page.html", false},          {"/admin/crm/", false},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"tel:+33102030405", false},
    };
    QList<QUrl> opened;
    BrivoMarkdown::setOuvreur([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    BrivoMarkdown view(QStringLiteral("[a](https://exemple.fr/a)"), BrivoMarkdownOptions{});
    for (const Lien &l : liens) {
        EXPECT_EQ(BrivoMarkdown::lienAutorise(QString::fromUtf8(l.target)), l.opens) << l.target;
        opened.clear();
        emit view.anchorClicked(QUrl(QString::fromUtf8(l.target)));
        EXPECT_EQ(opened.size(), l.opens ? 1 : 0) << l.target;
    }
    // A refused opening is reported, not thrown.
    BrivoMarkdown::setOuvreur([](const QUrl &) { return false; });
    emit view.anchorClicked(QUrl(QStringLiteral("https://exemple.fr")));
    BrivoMarkdown::setOuvreur({});
}

// A corpus of CommonMark and GitHub constructs: every word of the source's visible text is
// rendered, nothing more and nothing lost.
TEST(BrivoMarkdownMentions, CommonMarkCorpusKeepsText)
{
    struct Row {
        const char *source;
        const char *shown;
    };
    const Row corpus[] = {
        {"Un paragraphe simple.", "Un paragraphe simple."},
        {"Ligne un\nligne deux", "Ligne un ligne deux"},
        {"Ligne un  \nligne deux", "Ligne un ligne deux"},
        {"Ligne un\\\nligne deux", "Ligne un ligne deux"},
        {"# Titre 1\n## Titre 2\n###### Titre 6", "Titre 1 Titre 2 Titre 6"},
        {"Titre Setext\n===\n\nSous-titre\n---", "Titre Setext Sous-titre"},
        {"*emphase* et _aussi_ **fort** __fort__", "emphase et aussi fort fort"},
        {"***les deux***", "les deux"},
        {"**gras _et italique_**", "gras et italique"},
        {"~~barré~~", "barré"},
        {"`code` inline", "code inline"},
        {"``avec ` backtick``", "avec ` backtick"},
        {"```js\nlet a = 1;\n```", "let a = 1;"},
        {"~~~\nbloc tilde\n~~~", "bloc tilde"},
        {"    indenté\n    code", "indenté code"},
        {"> citation\n> suite", "citation suite"},
        // Only the first ">" of a line is a quotation marker once the text is made inert.
        {"> niveau 1\n>> niveau 2", "niveau 1 > niveau 2"},
        {"- un\n- deux\n- trois", "un deux trois"},
        {"* liste étoile\n+ liste plus", "liste étoile liste plus"},
        {"1. premier\n2. second", "premier second"},
        {"3) trois\n4) quatre", "trois quatre"},
        {"- a\n  - imbriqué\n- b", "a imbriqué b"},
        {"- [ ] à faire\n- [x] fait", "☐ à faire ☑ fait"},
        {"avant\n\n***\n\naprès", "avant après"},
        {"[lien](https://exemple.fr)", "lien"},
        {"[lien](https://exemple.fr \"titre\")", "lien"},
        {"[réf][1]\n\n[1]: https://exemple.fr", "réf"},
        {"https://exemple.fr/page autolien", "https://exemple.fr/page autolien"},
        {"www.exemple.fr et a@b.fr", "www.exemple.fr et a@b.fr"},
        {"<https://exemple.fr>", "<https://exemple.fr>"},
        {"![texte alternatif](image.png)", "texte alternatif"},
        {"![photo](https://exemple.fr/p.jpg) légende", "photo légende"},
        {"\\*pas emphase\\*", "*pas emphase*"},
        {"Texte avec \\` échappé", "Texte avec ` échappé"},
        {"&copy; &amp; &#169;", "&copy; &amp; &#169;"},
        {"| a | b |\n|---|:-:|\n| 1 | 2 |", "a b 1 2"},
        {"a<b>c</b>", "a<b>c</b>"},
        {"<div>bloc</div>", "<div>bloc</div>"},
        {"Accents : éàçù « guillemets » et l’apostrophe",
         "Accents : éàçù « guillemets » et l’apostrophe"},
        {"Emoji 😀 et 中文", "Emoji 😀 et 中文"},
        {"2 > 1 et 1 < 2", "2 > 1 et 1 < 2"},
    };
    for (const Row &r : corpus) {
        const QString source = QString::fromUtf8(r.source);
        BrivoMarkdown view(source, BrivoMarkdownOptions{});
        QString shown = view.toPlainText();
        shown.replace(QChar(0x00A0), QLatin1Char(' '));
        shown.remove(QChar(0xFE0E));
        EXPECT_EQ(shown.simplified(), QString::fromUtf8(r.shown)) << r.source;
    }
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(BrivoMarkdown(nul, BrivoMarkdownOptions{}).toPlainText(), QStringLiteral("a\uFFFDb"));
}

TEST(BrivoMarkdownMentions, Screenshot)
{
    for (const bool sombre : {false, true}) {
        test::MarksPage page(sombre);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 20, 24, 20);
        BrivoMarkdownOptions o;
        o.hashtags = true;
        o.mentionName = membres;
        column->addWidget(new BrivoMarkdown(
            QStringLiteral(
                "## Point du lundi\n\n"
                "Merci @[12] pour le **devis** ; on suit #budget2026 et #équipe. Un ami inconnu : "
                "@[99].\n\n"
                "- relancer <b>Durand</b> & fils\n- [x] envoyer le récapitulatif\n- [ ] préparer "
                "la facture\n\n"
                "> Le chiffre d’affaires progresse de 12 %.\n\n"
                "| Poste | Montant |\n|---|---:|\n| Achats | 1 200 € |\n| Ventes | 3 400 € |\n\n"
                "Du code : `total = a + b` et un [lien](https://exemple.fr).\n\n"
                "```\nfonction total(a, b) {\n  return a + b;\n}\n```\n\n"
                "#### Titre de niveau 4\n\n![logo de la société](ftp://exemple.fr/logo.png)"),
            o));
        page.resize(560, 700);
        page.show();
        test::pumpEvents();
        test::saveScreenshot(
            &page, sombre ? QStringLiteral("markdown_sombre") : QStringLiteral("markdown_clair"));
    }
}
