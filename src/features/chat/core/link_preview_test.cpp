#include "features/chat/core/link_preview.h"

#include "testing/brivo_test.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;

// A loopback web server of canned answers by host and path; it records each request.
class PageServer final {
public:
    PageServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                    const QByteArray req = s->readAll();
                    requests << req;
                    const QList<QByteArray> lines = req.split('\n');
                    QByteArray host;
                    for (const QByteArray &l : lines)
                        if (l.toLower().startsWith("host:"))
                            host = l.mid(5).trimmed().split(':').value(0);
                    const QByteArray path = lines.value(0).split(' ').value(1);
                    s->write(answers.value(host + path,
                                           "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
                    s->disconnectFromHost();
                });
            }
        });
    }
    void page(const QByteArray &hostPath, const QByteArray &type, const QByteArray &body)
    {
        answers[hostPath] = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    void redirect(const QByteArray &hostPath, const QByteArray &to)
    {
        answers[hostPath] =
            "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    }
    QTcpServer server;
    QHash<QByteArray, QByteArray> answers;
    QList<QByteArray> requests;
};

class LinkPreviewTest : public ::testing::Test {
protected:
    PageServer web;
    LinkPreviewFetcher &fetcher = LinkPreviewFetcher::instance();
    void SetUp() override
    {
        fetcher.clearCache();
        // Public test names resolve to documentation addresses, reached on the loopback server;
        // the inner names resolve inside.
        const quint16 port = web.server.serverPort();
        fetcher.setNetwork(
            [](QString host) -> QCoro::Task<QList<QHostAddress>> {
                QList<QHostAddress> out;
                if (host == QLatin1String("interne.test"))
                    out << QHostAddress(QStringLiteral("10.1.2.3"));
                else if (host == QLatin1String("mixte.test"))
                    out << QHostAddress(QStringLiteral("203.0.113.9"))
                        << QHostAddress(QStringLiteral("::ffff:127.0.0.1"));
                else if (host == QLatin1String("cgnat.test"))
                    out << QHostAddress(QStringLiteral("100.64.1.1"));
                else
                    out << QHostAddress(QStringLiteral("203.0.113.7"));
                co_return out;
            },
            [port](QHostAddress, quint16) {
                return std::pair{QHostAddress(QHostAddress::LocalHost), port};
            });
    }
    void TearDown() override
    {
        fetcher.setNetwork({}, {});
        fetcher.clearCache();
    }
};

TEST(LinkPreviewAddressTest, EveryInnerRangeIsRefused)
{
    struct Row {
        const char *address;
        bool refused;
    };
    const Row rows[] = {
        {"127.0.0.1", true},       {"10.0.0.1", true},         {"172.16.5.4", true},
        {"192.168.1.1", true},     {"169.254.169.254", true},  {"100.64.0.1", true},
        {"0.0.0.0", true},         {"224.0.0.1", true},        {"::1", true},
        {"fe80::1", true},         {"fd00::1", true},          {"ff02::1", true},
        {"::ffff:10.0.0.1", true}, {"::ffff:127.0.0.1", true}, {"203.0.113.7", false},
        {"93.184.216.34", false},  {"2606:4700::1111", false}};
    for (const Row &r : rows)
        EXPECT_EQ(LinkPreviewFetcher::adresseRefusee(QHostAddress(QString::fromLatin1(r.address))),
                  r.refused)
            << r.address;
    for (const char *host :
         {"localhost", "imprimante.local", "192.168.0.10", "[::1]", "[fe80::2]", "127.1.1.1"})
        EXPECT_TRUE(LinkPreviewFetcher::hoteRefuse(QString::fromLatin1(host))) << host;
}

TEST(LinkPreviewPageTest, MetaValuesEntitiesAndShortening)
{
    const QString html = QStringLiteral(
        R"(<meta content="Ordre inverse" property="og:title"><meta name="description" content="A &amp;lt; B &quot;x&quot;">)");
    EXPECT_EQ(LinkPreviewFetcher::metaValue(html, QStringLiteral("og:title")),
              QStringLiteral("Ordre inverse"));
    EXPECT_EQ(LinkPreviewFetcher::metaValue(html, QStringLiteral("description")),
              QStringLiteral("A &lt; B \"x\""));
    EXPECT_EQ(LinkPreviewFetcher::raccourcir(QString(140, u'a'), 140).size(), 140);
    const QString cut = LinkPreviewFetcher::raccourcir(QString(141, u'a'), 140);
    EXPECT_EQ(cut, QString(139, u'a') + QStringLiteral("…"));
    EXPECT_EQ(LinkPreviewFetcher::raccourcir(QStringLiteral("  a \n\t b "), 10), "a b");
}

TEST_F(LinkPreviewTest, FetchesPublicPagesAndChecksEveryRedirect)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
    }
    web.page(
        "exemple.test/article", "text/html; charset=utf-8",
        R"(<html><head><title>Titre de secours</title><meta property="og:title" content="Le titre">)"
        R"(<meta property="og:site_name" content="Exemple"><meta property="og:image" content="/img.png"></head></html>)");
    web.page("exemple.test/img.png", "image/png", png);
    web.redirect("exemple.test/court", "http://exemple.test/article");
    web.redirect("exemple.test/vers-interne", "http://interne.test/secret");
    web.redirect("exemple.test/boucle", "/boucle");
    web.page("exemple.test/doc.pdf", "application/pdf", "%PDF-1.4");
    web.page("exemple.test/desc", "text/html",
             R"(<meta name="description" content="Seulement une description">)");

    const auto p = runTask(fetcher.fetch(QStringLiteral("http://exemple.test/court")));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->url, "http://exemple.test/court");
    EXPECT_EQ(p->title, QStringLiteral("Le titre"));
    EXPECT_EQ(p->site, QStringLiteral("Exemple"));
    ASSERT_TRUE(p->thumb);
    EXPECT_LE(p->thumb->size(), 8192);
    for (const QByteArray &r : web.requests) {
        EXPECT_FALSE(r.toLower().contains("authorization"));
        EXPECT_FALSE(r.toLower().contains("cookie"));
    }

    struct Row {
        const char *link;
        bool preview;
    };
    const Row rows[] = {
        {"http://exemple.test/vers-interne", false},  // redirect into a private range
        {"http://exemple.test/boucle", false},        // more than four redirects
        {"http://exemple.test/doc.pdf", false},
        {"http://interne.test/", false},
        {"http://mixte.test/", false},  // one of its addresses is inside
        {"http://cgnat.test/", false},
        {"http://192.168.1.10/", false},
        {"http://nas.local/", false},
        {"ftp://exemple.test/", false},
        {"http://user:pw@exemple.test/article", false},
        {"http://exemple.test/desc", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.link);
        EXPECT_EQ(runTask(fetcher.fetch(QString::fromLatin1(r.link))).has_value(), r.preview);
    }
    for (const QByteArray &r : web.requests)
        EXPECT_FALSE(r.contains("Host: interne.test")) << r.toStdString();
    const auto desc = runTask(fetcher.fetch(QStringLiteral("http://exemple.test/desc")));
    EXPECT_FALSE(desc->title);
    EXPECT_EQ(desc->description, QStringLiteral("Seulement une description"));
    // A refused PDF is cached: asking again sends nothing.
    const qsizetype before = web.requests.size();
    EXPECT_FALSE(runTask(fetcher.fetch(QStringLiteral("http://exemple.test/doc.pdf"))));
    EXPECT_EQ(web.requests.size(), before);
}

}  // namespace
}  // namespace brivo::chat
