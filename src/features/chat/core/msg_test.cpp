#include "features/chat/core/msg.h"
#include "features/chat/core/conv_summary.h"
#include "features/chat/core/generaux.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

TEST(ChatTimeTest, ReadsAndWritesMicroseconds)
{
    const auto t = ChatTime::parse(u"2026-03-01T10:20:30.123456Z");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->iso(), "2026-03-01T10:20:30.123456Z");
    EXPECT_EQ(ChatTime::parse(u"2026-03-01T10:20:30.120Z")->iso(), "2026-03-01T10:20:30.120Z");
    EXPECT_EQ(ChatTime::parse(u"2026-03-01T12:20:30+02:00")->iso(), "2026-03-01T10:20:30.000Z");
    for (const char16_t *bad : {u"", u"hier", u"2026-13-01", u"2026-03-01T25:00", u"12"})
        EXPECT_FALSE(ChatTime::parse(bad)) << QString::fromUtf16(bad).toStdString();
    EXPECT_FALSE(chatDate(Json(12)));
    // Local ids stay distinct within one microsecond.
    std::set<std::int64_t> ids;
    for (int i = 0; i < 1000; ++i)
        ids.insert(ChatTime::localId());
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_LT(*ids.rbegin(), 0);
}

TEST(ConvKeyTest, TextForms)
{
    EXPECT_EQ(ConvKey::parse(QStringLiteral("g:12"))->tag(), "g:12");
    EXPECT_EQ(ConvKey::parse(QStringLiteral("dm:7"))->threadId(), "chat-dm-7");
    for (const char *bad : {"g:", "dm:abc", "group:5", "g:5:1"})
        EXPECT_FALSE(ConvKey::parse(QString::fromLatin1(bad))) << bad;
    EXPECT_NE(ConvKey::dm(3), ConvKey::group(3));
    EXPECT_EQ(ConvKey::group(3).threadId(), "chat-groupe-3");
}

TEST(MsgTest, ServerJsonRoundTripKeepsEveryField)
{
    const Json server = *parseJson(R"({
      "message_id": 41, "client_id": "c-1", "sender_id": 2, "recipient_id": 1,
      "encrypted_content": "Y3Q=", "nonce": "bm9uY2U=", "timestamp": "2026-02-01T09:00:00.000250Z",
      "reply_to": {"id": 40, "encrypted_content": "eA==", "nonce": "eQ=="},
      "reactions": [{"emoji": "👍", "user_ids": [3, 3, 5], "me": false}],
      "is_pinned": false, "pinned_at": "2026-02-01T09:00:00Z",
      "poll_votes": [{"user_id": 3, "encrypted_choice": "YQ==", "nonce": "Yg=="}],
      "status": "delivered", "read_count": 2, "meta": {"a": 1}, "attachments": ["b1", 7]})");
    const auto m = Msg::fromServer(ConvKey::dm(2), server);
    EXPECT_EQ(m->id, 41);
    EXPECT_EQ(m->keyVersion, 1);
    EXPECT_EQ(m->replyToId, 40);
    EXPECT_FALSE(m->pinnedAt);  // ignored unless pinned
    ASSERT_EQ(m->reactions.size(), 1u);
    EXPECT_EQ(m->reactions[0].userIds.size(), 2u);
    const Json out = m->toServerJson();
    EXPECT_EQ(out["reactions"][0]["count"], 2);
    EXPECT_EQ(out["timestamp"], "2026-02-01T09:00:00.000250Z");
    EXPECT_EQ(out["attachments"], Json::array({"b1", "7"}));
    const auto again = Msg::fromServer(ConvKey::dm(2), out);
    EXPECT_EQ(again->toServerJson(), out);
    // Same cipher fields: no decryption needed; another key version alone: decrypt again.
    EXPECT_FALSE(again->applyServer(out));
    Json other = out;
    other["key_version"] = 2;
    EXPECT_TRUE(again->applyServer(other));
}

TEST(MsgTest, QuoteFlagAndReceipts)
{
    auto m = Msg::fromServer(ConvKey::group(1), *parseJson(R"({"id":5,"sender_id":1,
        "reply_to":{"id":4,"encrypted_content":"eA=="}})"));
    m->quotedContent = std::make_shared<TextContent>(QStringLiteral("q"));
    m->applyServer(*parseJson(R"({"id":5,"reply_to":{"id":4,"encrypted_content":"eA=="}})"));
    EXPECT_TRUE(m->quotedContent);
    m->applyServer(
        *parseJson(R"({"id":5,"reply_to":{"id":4,"encrypted_content":"eA==","deleted":true}})"));
    EXPECT_FALSE(m->quotedContent);

    int notified = 0;
    QObject::connect(m.get(), &Msg::changed, [&notified]() { ++notified; });
    const ChatTime at = *ChatTime::parse(u"2026-02-01T10:00:00Z");
    m->accuser(QStringLiteral("played"), at);
    EXPECT_EQ(m->playedAt, at);
    EXPECT_EQ(m->readAt, at);
    EXPECT_FALSE(m->deliveredAt);
    m->accuser(QStringLiteral("delivered"), at);
    EXPECT_EQ(notified, 1);
}

TEST(ConvSummaryTest, StateNamesAndGenerals)
{
    ConvSummary s(ConvKey::group(9), QStringLiteral("Atelier"));
    const Json always = {{"muted_until", "always"}, {"notifications", "tous"}};
    s.applyState(&always);
    EXPECT_TRUE(s.muted());
    const Json empty = Json::object();
    s.applyState(&empty);
    EXPECT_FALSE(s.muted());
    EXPECT_EQ(s.notifications, "tous");
    s.kind = QStringLiteral("general");
    s.notifications.clear();
    EXPECT_EQ(s.notificationsEffectives(), "mentions");
    s.members.push_back(Member::fromJson({{"user_id", 4}, {"email", "a@b"}}));
    EXPECT_FALSE(s.members[0].isAdmin());
    EXPECT_EQ(s.nameOf(5, 1), "Ancien membre");
    EXPECT_EQ(s.nameOf(1, 1), "Toi");

    auto company = std::make_shared<ConvSummary>(ConvKey::group(1));
    company->general = GeneralInfo::fromJson({{"entreprise", true}, {"nom_projet", "Acme"}});
    auto project = std::make_shared<ConvSummary>(ConvKey::group(2));
    project->general = GeneralInfo::fromJson({{"nom_projet", "Atelier"}, {"courant", true}});
    project->unreadCount = 3;
    EXPECT_EQ(generauxAffiches({company, project}).principal, project);
    EXPECT_EQ(generauxAffiches({project, company}).principal, project);
    EXPECT_EQ(libelleGeneral(*project), "Général du Projet Atelier, 3 non lus");
    EXPECT_EQ(libelleGeneral(*company), "Général de l’Entreprise Acme");
    project->unreadCount = 1;
    EXPECT_EQ(libelleGeneral(*project), "Général du Projet Atelier, 1 non lu");
    EXPECT_THROW((void)GroupChat::fromJson({{"id", 1}, {"name", "x"}, {"created_at", "hier"}}),
                 ChatRowError);
}

}  // namespace
}  // namespace brivo::chat
