// State of the stand-in kept in its database file: a second process on the same --db sees
// every module's state of the first one (rows, keys, consents, uploads, tokens, idempotent
// answers) and does not seed the demo data again.

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include "local_test_support.h"

namespace brivo::local::testing {
namespace {

// One value read by the sqlite3 command-line tool.
QString sqlite(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), db, sql});
    if (!p.waitForFinished(20000))
        return QStringLiteral("sqlite3 did not finish");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed()
           + QString::fromUtf8(p.readAllStandardError());
}

TEST(RestartTest, ASecondProcessOnTheSameDatabaseSeesTheFirstOnesState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("stand-in.sqlite"));
    const QStringList arguments = {QStringLiteral("--demo"), QStringLiteral("--control"),
                                   QStringLiteral("--db"), db};
    const Json record = {
        {"public_key", "cHVibGlj"}, {"encrypted_private_key", "c2VjcmV0"}, {"salt", "c2Vs"}};
    const QByteArray chunk = "premier morceau";
    const QByteArray chunkDigest =
        QCryptographicHash::hash(chunk, QCryptographicHash::Sha256).toHex();
    Headers idempotent;
    HttpResult firstAnswer;
    QString access;
    QString refresh;
    {
        ServiceLocalProcess first(arguments);
        const HttpResult login = first.request(
            "POST", QStringLiteral("/accounts/login/"),
            Json{{"email", "camille.durand@brivo-demo.fr"}, {"password", "brivo-demo"}});
        ASSERT_EQ(login.status, 200);
        access = QString::fromStdString(login.json["access"]);
        refresh = QString::fromStdString(login.json["refresh"]);
        idempotent = bearer(access, "2");
        idempotent.append({QByteArray("Idempotency-Key"), QByteArray("k7restart001")});
        firstAnswer = first.request("POST", QStringLiteral("/api/v1/crm/contacts/"),
                                    Json{{"nom", "Perrin"}}, idempotent);
        ASSERT_EQ(firstAnswer.status, 201);
        ASSERT_EQ(
            first.request("PUT", QStringLiteral("/chat/crypto/"), record, bearer(access)).status,
            200);
        ASSERT_EQ(first
                      .request("POST", QStringLiteral("/api/v1/accord-ia/accepter/"),
                               Json::object(), bearer(access))
                      .status,
                  200);
        ASSERT_EQ(first
                      .request("PUT", QStringLiteral("/branding/"), Json{{"name", "Groupe Durand"}},
                               bearer(access))
                      .status,
                  200);
        Headers upload = bearer(access);
        upload.append({"X-Sha256", chunkDigest});
        QNetworkAccessManager nam;
        QNetworkRequest put(first.url(QStringLiteral("/api/v1/envois-morceaux/envoi-42/3/")));
        for (const auto &[name, value] : upload)
            put.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(nam.put(put, chunk));
        ASSERT_TRUE(brivo::test::waitUntil([&reply]() { return reply->isFinished(); }));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        first.stop();
    }
    // The sqlite3 tool reads what the process left.
    EXPECT_EQ(
        sqlite(db, QStringLiteral("SELECT count(*) FROM rows WHERE resource = 'crm/contacts'")),
        QStringLiteral("11"));
    EXPECT_EQ(sqlite(db, QStringLiteral("SELECT json_extract(data, '$.nom') FROM rows "
                                        "WHERE resource = 'crm/contacts' AND id = 11")),
              QStringLiteral("Perrin"));
    EXPECT_FALSE(
        sqlite(db, QStringLiteral("SELECT data FROM documents WHERE collection = 'accounts'"))
            .contains(QLatin1String("brivo-demo\"")))
        << "passwords are kept as digests";

    ServiceLocalProcess second(arguments);
    EXPECT_EQ(
        second.request("GET", QStringLiteral("/accounts/me/"), std::nullopt, bearer(access)).status,
        200)
        << "an access token of the first process";
    EXPECT_EQ(second
                  .request("POST", QStringLiteral("/accounts/refresh/"),
                           Json{{"refresh", refresh.toStdString()}})
                  .status,
              200);
    const HttpResult replay = second.request("POST", QStringLiteral("/api/v1/crm/contacts/"),
                                             Json{{"nom", "Perrin"}}, idempotent);
    EXPECT_EQ(replay.body, firstAnswer.body);
    EXPECT_EQ(replay.header("Idempotent-Replayed"), "true");
    const HttpResult contacts =
        second.request("GET", QStringLiteral("/api/v1/crm/contacts/?ordering=-id"), std::nullopt,
                       bearer(access, "root"));
    EXPECT_EQ(contacts.json["count"], 11) << "the demo rows are not seeded twice";
    EXPECT_EQ(contacts.json["results"][0]["nom"], "Perrin");
    EXPECT_EQ(
        second.request("GET", QStringLiteral("/chat/crypto/"), std::nullopt, bearer(access)).json,
        record);
    EXPECT_EQ(
        second.request("GET", QStringLiteral("/api/v1/accord-ia/"), std::nullopt, bearer(access))
            .json["accepte"],
        true);
    EXPECT_EQ(second.request("GET", QStringLiteral("/branding/")).json,
              Json({{"name", "Groupe Durand"}}));
    const HttpResult upload = second.request(
        "GET", QStringLiteral("/api/v1/envois-morceaux/envoi-42/"), std::nullopt, bearer(access));
    EXPECT_EQ(
        upload.json,
        Json({{"recus", {3}}, {"sha256", {{"3", chunkDigest.toStdString()}}}, {"receptions", 1}}));
}

}  // namespace
}  // namespace brivo::local::testing
