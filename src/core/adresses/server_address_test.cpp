#include "core/adresses/server_address.h"

#include "core/json/brivo_json.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(ServerAddressTest, Normalisation)
{
    ASSERT_EQ(serviceDomain(), QStringLiteral("brivo.fr"));
    const std::pair<const char *, const char *> rows[] = {
        {"  https://acme.example.com///  ", "https://acme.example.com"},
        {"http://acme.brivo.fr/", "https://acme.brivo.fr"},
        {"HTTP://Acme.Brivo.FR//", "https://Acme.Brivo.FR"},
        {"http://brivo.fr", "https://brivo.fr"},
        {"http://notbrivo.fr", "http://notbrivo.fr"},
        {"http://brivo.fr.evil.com/", "http://brivo.fr.evil.com"},
        {"http://192.168.1.20:8000/", "http://192.168.1.20:8000"},
        {"http://Intranet.Local/", "http://Intranet.Local"},
        {"  acme.brivo.fr/ ", "acme.brivo.fr"},
        {"localhost:8000", "localhost:8000"},
        {"", ""},
        {" / ", ""},
        {"http://acme.brivo.fr:8443/base/", "https://acme.brivo.fr:8443/base"},
    };
    for (const auto &[in, want] : rows)
        EXPECT_EQ(normalizeServerUrl(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;
}

TEST(ServerAddressTest, HttpsDowngrade)
{
    EXPECT_TRUE(isHttpsDowngrade(QUrl("https://a.com/x"), QUrl("http://a.com/x")));
    EXPECT_FALSE(isHttpsDowngrade(QUrl("https://a.com/x"), QUrl("https://b.com/")));
    EXPECT_FALSE(isHttpsDowngrade(QUrl("http://a.com/x"), QUrl("http://b.com/")));
}

// Origins and resolved redirects agree with the WHATWG URL parser of Node where the rules
// coincide (hosts outside the service's own domain).
TEST(ServerAddressTest, AgreesWithNodeUrl)
{
    struct Case {
        const char *kind;
        const char *input;
        const char *base;
    };
    const Case cases[] = {
        {"origin", "https://Example.COM:443/a/b?c#d", ""},
        {"origin", "https://example.com:8443/", ""},
        {"origin", "http://example.com:80/x", ""},
        {"origin", "http://example.com:8080/x", ""},
        {"origin", "http://[::1]:8000/path", ""},
        {"origin", "http://127.0.0.1:9/p", ""},
        {"resolve", "/nouveau/chemin?x=1", "http://example.com:8000/api/v1/crm/"},
        {"resolve", "suite/", "https://example.com/api/v1/crm/"},
        {"resolve", "../haut", "https://example.com/api/v1/crm/"},
        {"resolve", "https://other.example.org/api/v1/x/", "https://example.com/api/v1/crm/"},
        {"resolve", "?page=2", "https://example.com/api/v1/crm/"},
    };
    Json input = Json::array();
    for (const Case &c : cases)
        input.push_back({{"kind", c.kind}, {"input", c.input}, {"base", c.base}});

    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(BRIVO_PEERS_DIR));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"),
               {QStringLiteral(BRIVO_ADRESSES_SOURCE_DIR "/server_address_peer.js")});
    ASSERT_TRUE(node.waitForStarted()) << "node is required for this test";
    node.write(toBytes(input));
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const std::optional<Json> answers = parseJson(node.readAllStandardOutput());
    ASSERT_TRUE(answers && answers->is_array() && answers->size() == std::size(cases));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.input);
        const QString want = asText((*answers)[i]);
        if (QByteArray(c.kind) == "origin")
            EXPECT_EQ(originFromUri(QUrl(QString::fromUtf8(c.input))), want);
        else
            EXPECT_EQ(
                resolveRedirectUri(QUrl(QString::fromUtf8(c.base)), QString::fromUtf8(c.input))
                    .toString(QUrl::FullyEncoded),
                want);
    }
}

}  // namespace
}  // namespace brivo
