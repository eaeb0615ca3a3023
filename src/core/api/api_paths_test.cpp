// Path builders, field schema records and JWT claims: pure functions over tables of cases.

#include "core/api/api_client.h"
#include "core/api/api_endpoints.h"
#include "core/api/brivo_api.h"
#include "core/api/brivo_field_schema.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brivo {
namespace {

TEST(ApiPathsTest, EndpointsAndResourcePaths)
{
    const std::pair<QString, const char *> rows[] = {
        {ApiEndpoints::chatGroupMember(3, 12), "/chat/groups/3/members/12/"},
        {ApiEndpoints::chatPubKey(7), "/chat/users/7/pubkey/"},
        {ApiEndpoints::chatGroupEditMessage(2, 99), "/chat/groups/2/messages/99/edit/"},
        {ApiEndpoints::driveFileUnshare(5, 6), "/drive/files/5/share/6/"},
        {ApiEndpoints::vaultEntryBlob(1, 2), "/vault/vaults/1/entries/2/blob/"},
        {ApiEndpoints::visioGuestToken(QStringLiteral("abc-def-123")),
         "/visio/meetings/abc-def-123/guest-token/"},
        {ApiEndpoints::visioMeetingInvite(QStringLiteral("../../accounts/me?x=1")),
         "/visio/meetings/..%2F..%2Faccounts%2Fme%3Fx%3D1/invite/"},
        {ApiEndpoints::visioGuestInfo(QStringLiteral("a b#c")),
         "/visio/meetings/a%20b%23c/guest-info/"},
        {ApiEndpoints::aiSession(4), "/accounts/ai/sessions/4/"},
        {BrivoApi::path(QStringLiteral("crm/contacts"), QStringLiteral("12")),
         "/api/v1/crm/contacts/12/"},
        {BrivoApi::path(QStringLiteral("billing/factures"), QStringLiteral("7"),
                        QStringLiteral("pdf")),
         "/api/v1/billing/factures/7/pdf/"},
        {BrivoApi::path(QStringLiteral("crm/contacts"), std::nullopt, QStringLiteral("import")),
         "/api/v1/crm/contacts/import/"},
        {BrivoApi::path(QStringLiteral("crm/contacts"), QStringLiteral("1/../../admin")),
         "/api/v1/crm/contacts/1%2F..%2F..%2Fadmin/"},
    };
    for (const auto &[got, want] : rows)
        EXPECT_EQ(got, QString::fromUtf8(want));
    EXPECT_TRUE(ApiClient::routeEntreprise(ApiEndpoints::aiSession(4)));
    EXPECT_THROW((void)pathSegment(QStringLiteral("..")), std::invalid_argument);
    EXPECT_THROW((void)BrivoApi::path(QStringLiteral("crm/contacts"), QStringLiteral(".")),
                 std::invalid_argument);
}

TEST(ApiPathsTest, IdempotencyKeys)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = BrivoApi::idempotencyKey();
        ASSERT_EQ(key.size(), 12);
        for (QChar c : key)
            ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(ApiPathsTest, FieldSpecFromJson)
{
    const BrivoFieldSpec bare = BrivoFieldSpec::fromJson(QStringLiteral("nom"), Json::object());
    EXPECT_EQ(bare.kind, QStringLiteral("string"));
    EXPECT_FALSE(bare.required);
    EXPECT_FALSE(bare.readOnly);
    EXPECT_EQ(bare.label, QStringLiteral("nom"));
    EXPECT_FALSE(bare.maxLength);
    EXPECT_FALSE(bare.helpText);

    const Json entry =
        Json::parse(R"({"type":"choice","required":"true","read_only":true,"label":"Statut",
        "help_text":"Aide","max_length":120.0,
        "choices":[{"value":3},{"value":"a","display_name":"A"},"skipped",{"value":1.5,"display_name":null}]})");
    const BrivoFieldSpec spec = BrivoFieldSpec::fromJson(QStringLiteral("statut"), entry);
    EXPECT_EQ(spec.kind, QStringLiteral("choice"));
    EXPECT_FALSE(spec.required);  // only the boolean true counts
    EXPECT_TRUE(spec.readOnly);
    EXPECT_EQ(spec.label, QStringLiteral("Statut"));
    EXPECT_EQ(spec.helpText, QStringLiteral("Aide"));
    EXPECT_EQ(spec.maxLength, 120);
    ASSERT_EQ(spec.choices.size(), 3u);
    EXPECT_TRUE(spec.choices[0].value.is_number_integer());
    EXPECT_EQ(spec.choices[0].displayName, QStringLiteral("3"));
    EXPECT_EQ(spec.choices[1].displayName, QStringLiteral("A"));
    EXPECT_EQ(spec.choices[2].displayName, QStringLiteral("1.5"));

    EXPECT_THROW((void)BrivoFieldSpec::fromJson("x", Json::parse(R"({"help_text":3})")),
                 std::invalid_argument);
    EXPECT_THROW((void)BrivoFieldSpec::fromJson("x", Json::parse(R"({"max_length":"12"})")),
                 std::invalid_argument);
}

QString jwt(const QByteArray &payload)
{
    const auto b64 = [](const QByteArray &b) {
        return QString::fromLatin1(
            b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return b64(R"({"alg":"none"})") + QLatin1Char('.') + b64(payload) + QStringLiteral(".sig");
}

TEST(ApiPathsTest, JwtClaims)
{
    const auto exp = ApiClient::expirationJwt(jwt(R"({"exp":1767225600,"user_id":42})"));
    ASSERT_TRUE(exp);
    EXPECT_EQ(exp->toMSecsSinceEpoch(), 1767225600000LL);
    EXPECT_EQ(ApiClient::expirationJwt(jwt(R"({"exp":1.5})"))->toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(*ApiClient::utilisateurJwt(jwt(R"({"exp":1,"user_id":42})")), Json(42));
    EXPECT_EQ(*ApiClient::utilisateurJwt(jwt(R"({"user_id":"u-7"})")), Json("u-7"));

    const QString absent[] = {
        QStringLiteral("a.b"),
        QStringLiteral("a.%%%.c"),
        QStringLiteral("a.b.c.d"),
        jwt("not json"),
        jwt(R"(["exp"])"),
        jwt(R"({"exp":"1767225600"})"),
        jwt("{\"exp\":1,\"x\":\"\xff\"}"),
        QString(),
    };
    for (const QString &token : absent)
        EXPECT_FALSE(ApiClient::expirationJwt(token)) << token.toStdString();
    EXPECT_FALSE(ApiClient::utilisateurJwt(jwt(R"({"exp":1})")));
}

// A refused id fails as an API error before anything is sent.
TEST(ApiPathsTest, RefusedIdsFailAsApiErrors)
{
    EXPECT_THROW((void)test::runTask(
                     BrivoApi::instance().get(QStringLiteral("clients"), QStringLiteral(".."))),
                 BrivoApiError);
    EXPECT_THROW((void)test::runTask(BrivoApi::instance().update(QStringLiteral("clients"),
                                                                 QStringLiteral("."), HttpBody{})),
                 BrivoApiError);
}

}  // namespace
}  // namespace brivo
