#include "features/chat/core/content.h"
#include "features/chat/core/system_text.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

QString kindOf(const ContentPtr &c)
{
    switch (c->type()) {
    case ContentType::text: return QStringLiteral("text");
    case ContentType::media: return QStringLiteral("media");
    case ContentType::album: return QStringLiteral("album");
    case ContentType::sticker: return QStringLiteral("sticker");
    case ContentType::gif: return QStringLiteral("gif");
    case ContentType::poll: return QStringLiteral("poll");
    case ContentType::location: return QStringLiteral("loc");
    case ContentType::contact: return QStringLiteral("contact");
    case ContentType::kanbanCard: return QStringLiteral("kanban");
    case ContentType::driveFile: return QStringLiteral("drive");
    case ContentType::error: return QStringLiteral("error");
    default: return QStringLiteral("other");
    }
}

TEST(ChatContentTest, ParsesEachKindOrFallsBackToRawText)
{
    struct Row {
        const char *name;
        const char *plaintext;
        const char *kind;
        bool raw;  // shown as its own raw text
    };
    const Row rows[] = {
        {"bare text", "Bonjour", "text", true},
        {"brace but not json", "{pas du json", "text", true},
        {"poll with one option", R"({"t":"poll","q":"Q","o":["a"]})", "text", true},
        {"poll with two options", R"({"t":"poll","q":"Q","o":["a","b"]})", "poll", false},
        {"location numeric text", R"({"t":"loc","lat":"48.85","lng":2.35})", "loc", false},
        {"drive without file id", R"({"type":"drive","nom":"x"})", "text", true},
        {"drive id as text", R"({"type":"drive","file_id":"12"})", "drive", false},
        {"fwd number", R"({"t":"text","text":"a","fwd":3})", "text", true},
        {"album item without data", R"({"t":"album","items":[{"t":"img","n":"a"}]})", "text", true},
        {"sticker bad blob with url", R"({"t":"sticker","b":{"id":1},"u":"https://x/s.webp"})",
         "sticker", false},
        {"media with inline", R"({"t":"img","d":"AAEC","n":"a.jpg","m":"image/jpeg"})", "media",
         false},
        {"media non-text name", R"({"t":"img","d":"AAEC","n":5})", "text", true},
        {"unknown kind", R"({"t":"zzz"})", "text", true},
        {"kanban", R"({"t":"kanban_card","id":3,"title":"Carte A"})", "kanban", false},
        {"gif", R"({"t":"gif","u":"https://g/x.gif","w":200})", "gif", false},
        {"contact", R"({"t":"contact","name":"Léa","phones":["01"],"emails":[],"uid":"4"})",
         "contact", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const ContentPtr c = parseChatContent(QString::fromUtf8(r.plaintext));
        EXPECT_EQ(kindOf(c), QString::fromLatin1(r.kind));
        if (r.raw) {
            EXPECT_EQ(c->as<TextContent>()->text, QString::fromUtf8(r.plaintext));
        }
    }
    EXPECT_EQ(parseChatContent(std::nullopt)->type(), ContentType::error);
    const auto drive = parseChatContent(QStringLiteral(R"({"type":"drive","file_id":"12"})"));
    const auto *d = drive->as<DriveFileContent>();
    EXPECT_EQ(d->fileId, 12);
    EXPECT_EQ(d->name, "Fichier");
    EXPECT_EQ(d->size, 0);
    EXPECT_EQ(d->mime, "application/octet-stream");
}

TEST(ChatContentTest, TextObjectEqualsBareText)
{
    const auto a = parseChatContent(QStringLiteral("salut"));
    const auto b = parseChatContent(QStringLiteral(R"({"t":"text","text":"salut"})"));
    EXPECT_EQ(a->as<TextContent>()->text, b->as<TextContent>()->text);
    EXPECT_FALSE(b->as<TextContent>()->preview);
    EXPECT_FALSE(b->forwardedFrom());
}

TEST(ChatContentTest, BuildersWriteTheDocumentedKeys)
{
    EXPECT_EQ(buildTextPayload(QStringLiteral("a")), "a");
    EXPECT_EQ(buildTextPayload(QStringLiteral("a"), std::nullopt, QString()),
              R"({"t":"text","text":"a","fwd":""})");
    MediaItem item;
    item.kind = MediaKind::image;
    item.inlineBytes = QByteArray("\x01\x02", 2);
    item.name = QStringLiteral("a.jpg");
    item.mime = QStringLiteral("image/jpeg");
    item.size = 2;
    EXPECT_EQ(buildMediaPayload(item, QStringLiteral("   ")),
              R"({"t":"img","d":"AQI=","n":"a.jpg","m":"image/jpeg","s":2})");
    EXPECT_EQ(buildDrivePayload(4, QStringLiteral("f.pdf"), QStringLiteral("application/pdf"), 10,
                                std::nullopt, std::nullopt, 100, std::nullopt),
              R"({"type":"drive","file_id":4,"nom":"f.pdf","taille":10,"mime":"application/pdf"})");
    // An item with both "b" and "d" keeps only the blob when written back.
    const auto both = MediaItem::fromJson(*parseJson(
        R"({"t":"file","b":{"id":"b1","k":"AAAA","iv":"AAAA","s":3},"d":"AQI=","vr":true})"));
    ASSERT_TRUE(both);
    ASSERT_TRUE(both->blob);
    const Json back = both->toJson();
    EXPECT_TRUE(back.contains("b"));
    EXPECT_FALSE(back.contains("d"));
    EXPECT_FALSE(back.contains("vr"));
    EXPECT_TRUE(both->viewReplay);
    EXPECT_FALSE(both->viewOnce);
    // Forwarding: view-once media, drive files and system messages give nothing.
    MediaItem once = item;
    once.viewOnce = true;
    EXPECT_FALSE(buildForwardPayload(MediaContent(once, std::nullopt)));
    EXPECT_FALSE(buildForwardPayload(DriveFileContent()));
    EXPECT_FALSE(buildForwardPayload(SystemContent(QStringLiteral("x"))));
}

TEST(ChatContentTest, PreviewsAndDurations)
{
    MediaItem voice;
    voice.kind = MediaKind::voice;
    voice.inlineBytes = QByteArray("x");
    voice.durationMs = 0;
    EXPECT_EQ(*previewOfContent(MediaContent(voice, std::nullopt)), "🎤 Message vocal");
    voice.durationMs = 59600;
    EXPECT_EQ(*previewOfContent(MediaContent(voice, std::nullopt)), "🎤 Message vocal (1:00)");
    EXPECT_EQ(durationSuffix(65400), " (1:05)");
    EXPECT_EQ(durationSuffix(600000), " (10:00)");
    std::vector<MediaItem> three(3, voice);
    EXPECT_EQ(*previewOfContent(AlbumContent(three, std::nullopt)), "🖼 3 photos et vidéos");
    EXPECT_EQ(callLabel(true, QStringLiteral("missed"), true), "Appel vidéo de groupe manqué");
    EXPECT_EQ(*previewOfContent(*ErrorContent::constant()), "Message chiffré");
}

TEST(SystemTextTest, SentencesFromTheUsersPointOfView)
{
    struct Row {
        const char *meta;
        const char *sentence;
    };
    const Row rows[] = {
        {R"({"event":"member_added","actor_id":2,"actor_name":"Julien","target_id":1})",
         "Julien t’a ajouté"},
        {R"({"event":"member_added","actor_id":2,"actor_name":"Julien","target_id":3,"target_name":"Sophie"})",
         "Julien a ajouté Sophie"},
        {R"({"event":"created","actor_id":1,"value":"Atelier"})",
         "Tu as créé le groupe « Atelier »"},
        {R"({"event":"member_left"})", "Quelqu’un a quitté le groupe"},
        {R"({"event":"role_changed","target_id":1,"value":"admin"})", "Tu es maintenant admin"},
        {R"({"event":"role_changed","target_id":1,"value":"member"})", "Tu n’es plus admin"},
        {R"({"event":"ephemeral","actor_id":"1","actor_name":"Camille","value":604800})",
         "Camille a activé les messages éphémères : 7 jours"},
        {R"({"event":"ephemeral","actor_id":1,"value":0})",
         "Tu as désactivé les messages éphémères"},
        {R"({"event":"nouveau"})", "Évènement de conversation"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(systemText(*parseJson(r.meta), 1), QString::fromUtf8(r.sentence)) << r.meta;
    EXPECT_EQ(ephemeralLabel(7200), "2 h");
    EXPECT_EQ(ephemeralLabel(5400), "1 h");
}

}  // namespace
}  // namespace brivo::chat
