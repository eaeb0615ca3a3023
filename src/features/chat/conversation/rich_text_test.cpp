#include "features/chat/conversation/rich_text.h"

#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brivo::conversation {
namespace {

QString kinds(const std::vector<Segment> &segs)
{
    QStringList out;
    for (const Segment &s : segs) {
        static const char *names[] = {"plain", "url", "email", "phone", "mention", "agent"};
        out << QString::fromLatin1(names[int(s.kind)]) + QLatin1Char('(') + s.text
                   + QLatin1Char(')');
    }
    return out.join(QLatin1Char(' '));
}

TEST(RichText, SegmentsTable)
{
    const AgentLookup agents = [](const QString &w) -> std::optional<QString> {
        if (w.toLower() == QStringLiteral("lea") || w.toLower() == QStringLiteral("léa"))
            return QStringLiteral("compta");
        return std::nullopt;
    };
    struct Row {
        const char *text;
        const char *expected;
    };
    const Row rows[] = {
        {"", ""},
        {"bonjour", "plain(bonjour)"},
        {"voir https://brivo.fr/a?b=1.", "plain(voir ) url(https://brivo.fr/a?b=1) plain(.)"},
        {"(www.brivo.fr)", "plain(() url(www.brivo.fr) plain())"},
        {"écris à jean.dupont@brivo.fr!", "plain(écris à ) email(jean.dupont@brivo.fr) plain(!)"},
        {"appelle le +33 6 12 34 56 78 vite",
         "plain(appelle le ) phone(+33 6 12 34 56 78) plain( vite)"},
        {"12345678", "plain(12345678)"},
        {"123456789", "phone(123456789)"},
        {"salut @[12] !", "plain(salut ) mention(@[12]) plain( !)"},
        {"@Léa fais le point", "agent(@Léa) plain( fais le point)"},
        {"mail@Léa.fr", "plain(mail@Léa.fr)"},
        {"hey @inconnu", "plain(hey @inconnu)"},
        {"https://x", "plain(https://x)"},
        {"https://xy", "url(https://xy)"},
        {"a\u00a0https://b.fr", "plain(a\u00a0) url(https://b.fr)"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(kinds(segments(QString::fromUtf8(r.text), agents)), QString::fromUtf8(r.expected))
            << r.text;
}

TEST(RichText, MarkupAndHighlights)
{
    struct Row {
        const char *text;
        const char *query;
        std::vector<std::pair<const char *, unsigned>> spans;
    };
    const Row rows[] = {
        {"voir *ceci*", "", {{"voir ", Span::none}, {"ceci", Span::bold}}},
        {"snake_case_name", "", {{"snake_case_name", Span::none}}},
        {"2*3*4", "", {{"2*3*4", Span::none}}},
        {"a~b~", "", {{"a~b~", Span::none}}},
        {"x`code`y", "", {{"x", Span::none}, {"code", Span::code}, {"y", Span::none}}},
        {"_it_ et ~barré~",
         "",
         {{"it", Span::italic}, {" et ", Span::none}, {"barré", Span::strike}}},
        {"```a\nb```", "", {{"a\nb", Span::code}}},
        {"Bonjour bonjour",
         "bon",
         {{"Bon", Span::searchHit},
          {"jour ", Span::none},
          {"bon", Span::searchHit},
          {"jour", Span::none}}},
    };
    for (const Row &r : rows) {
        const auto spans =
            parseMessage(QString::fromUtf8(r.text), {}, {QString::fromUtf8(r.query), {}});
        ASSERT_EQ(spans.size(), r.spans.size()) << r.text;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, QString::fromUtf8(r.spans[i].first)) << r.text;
            EXPECT_EQ(spans[i].style, r.spans[i].second) << r.text;
        }
    }
}

TEST(RichText, MentionsPreviewsAndEmoji)
{
    const MentionName names = [](std::int64_t id) -> std::optional<QString> {
        if (id == 12)
            return QStringLiteral("Marc");
        return std::nullopt;
    };
    EXPECT_EQ(plainPreview(QStringLiteral("@[12] *vite*\nmerci"), names),
              QStringLiteral("@Marc vite merci"));
    const auto spans = parseMessage(QStringLiteral("@[7]"), names);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, QStringLiteral("@quelqu’un"));
    EXPECT_EQ(mentionIds(QStringLiteral("@[3] et @[4] puis @[3]")),
              (std::vector<std::int64_t>{3, 4, 3}));
    EXPECT_TRUE(mentionneTous(QStringLiteral("@tous au point")));
    EXPECT_FALSE(mentionneTous(QStringLiteral("@toussaint")));
    EXPECT_EQ(mentionsAEnvoyer(QStringLiteral("@[5] @tous"), false).size(), 1u);
    EXPECT_EQ(mentionsAEnvoyer(QStringLiteral("@[5] @tous"), true).size(), 2u);
    EXPECT_EQ(firstUrl(QStringLiteral("va sur www.brivo.fr")),
              std::optional<QString>(QStringLiteral("https://www.brivo.fr")));
    EXPECT_EQ(firstUrl(QStringLiteral("a@b.fr")), std::nullopt);

    struct Row {
        const char *text;
        int count;
    };
    const Row emojis[] = {
        {"👍", 1},        {"👍 👍", 2},  {"❤️", 1}, {"👨‍👩‍👧", 1}, {"🇫🇷", 1},
        {"😀😀😀😀😀😀😀😀", 8}, {"ok 👍", 0}, {"", 0},       {"👍🏽", 1},
    };
    for (const Row &r : emojis)
        EXPECT_EQ(emojiOnlyCount(QString::fromUtf8(r.text)), r.count) << r.text;
    QString long_;
    for (int i = 0; i < 41; ++i)
        long_ += QString::fromUtf8("😀");
    EXPECT_EQ(emojiOnlyCount(long_), 0);  // more than 80 code units
}

TEST(RichText, OnlySafeLinksOpen)
{
    struct Row {
        SegKind kind;
        const char *text;
        const char *expected;  // nullptr: refused
    };
    const Row rows[] = {
        {SegKind::url, "https://brivo.fr/a b", nullptr},
        {SegKind::url, "www.brivo.fr", "https://www.brivo.fr"},
        {SegKind::url, "http://brivo.fr/x", "http://brivo.fr/x"},
        {SegKind::url, "javascript:alert(1)", nullptr},
        {SegKind::email, "a.b+c@brivo.fr", "mailto:a.b%2Bc@brivo.fr"},
        {SegKind::email, "a@b.fr?subject=x", nullptr},
        {SegKind::phone, "+33 6 12 34 56 78", "tel:+33612345678"},
        {SegKind::mention, "@[1]", nullptr},
    };
    for (const Row &r : rows) {
        const auto got = lienSur(r.kind, QString::fromUtf8(r.text));
        if (r.expected)
            EXPECT_EQ(got, std::optional<QString>(QString::fromUtf8(r.expected))) << r.text;
        else
            EXPECT_EQ(got, std::nullopt) << r.text;
    }
}

}  // namespace
}  // namespace brivo::conversation

namespace brivo::conversation {
namespace {

// The same texts through the ECMAScript patterns and Intl.Segmenter of Node: our translation of
// the patterns to QRegularExpression and our grapheme count must agree with them.
TEST(RichText, AgreesWithNodeOnAHundredTexts)
{
    const QStringList base = {
        QStringLiteral("bonjour"),
        QStringLiteral("voir https://brivo.fr/a?b=1."),
        QStringLiteral("(www.brivo.fr/x), ensuite"),
        QStringLiteral("écris à jean.dupont@brivo.fr!"),
        QStringLiteral("appelle le +33 6 12 34 56 78 vite"),
        QStringLiteral("12345678 et 123456789"),
        QStringLiteral("salut @[12] et @[7]!"),
        QStringLiteral("@Léa fais le point"),
        QStringLiteral("hey @compta, @inconnu et @tous"),
        QStringLiteral("mail@Léa.fr"),
        QStringLiteral("https://x https://xy"),
        QStringLiteral("a\u00a0https://b.fr\u202f@lea"),
        QStringLiteral("voir *ceci* et _cela_"),
        QStringLiteral("snake_case_name 2*3*4 a~b~"),
        QStringLiteral("x`code`y ```bloc\nsur deux``` fin"),
        QStringLiteral("~barré~ *gras\nnon*"),
        QStringLiteral("👍"),
        QStringLiteral("👍 👍"),
        QStringLiteral("❤️🔥"),
        QStringLiteral("👨‍👩‍👧 🇫🇷 👍🏽"),
        QStringLiteral("ok 👍"),
        QStringLiteral("😀😀😀😀😀😀😀😀😀"),
        QStringLiteral("https://brivo.fr/@[3]"),
        QStringLiteral("@[3]https://brivo.fr"),
        QStringLiteral("tel 06.12.34.56.78 ou 06-12-34-56-78"),
        QStringLiteral("🎉 bravo @[1] pour https://brivo.fr/devis/118 !"),
    };
    QStringList texts;
    for (const QString &t : base) {
        texts << t << t + QStringLiteral(" ") + t << QStringLiteral("  ") + t + QStringLiteral("\n")
              << t.toUpper();
    }
    ASSERT_GE(texts.size(), 100);
    Json in = Json::array();
    for (const QString &t : texts)
        in.push_back(t.toStdString());
    const QByteArray out =
        test::runNodePeer(QStringLiteral(BRIVO_CONVERSATION_DIR "/rich_text_peer.js"),
                          QByteArray::fromStdString(in.dump()), QStringLiteral(BRIVO_PEERS_DIR));
    const auto theirs = parseJson(out);
    ASSERT_TRUE(theirs && theirs->is_array() && theirs->size() == std::size_t(texts.size()));
    const AgentLookup agents = [](const QString &w) -> std::optional<QString> {
        QString f = w.normalized(QString::NormalizationForm_D);
        f.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
        f = f.toLower();
        if (f == QLatin1String("lea") || f == QLatin1String("compta"))
            return QStringLiteral("compta");
        return std::nullopt;
    };
    const MentionName names = [](std::int64_t id) -> std::optional<QString> {
        return QStringLiteral("U") + QString::number(id);
    };
    static const char *kinds[] = {"plain", "url", "email", "phone", "mention", "agent"};
    for (int i = 0; i < texts.size(); ++i) {
        const QString &t = texts[i];
        const Json &r = (*theirs)[std::size_t(i)];
        Json segs = Json::array();
        for (const Segment &s : segments(t, agents))
            segs.push_back(Json::array({kinds[int(s.kind)], s.text.toStdString()}));
        EXPECT_EQ(segs, r["segments"]) << t.toStdString();
        EXPECT_EQ(plainPreview(t, names).toStdString(), r["preview"].get<std::string>())
            << t.toStdString();
        Json ids = Json::array();
        for (std::int64_t id : mentionIds(t))
            ids.push_back(id);
        EXPECT_EQ(ids, r["mentions"]) << t.toStdString();
        EXPECT_EQ(emojiOnlyCount(t), r["emoji"].get<int>()) << t.toStdString();
    }
}

}  // namespace
}  // namespace brivo::conversation
