// Bodies from outside that once crashed the stand-in or grew its memory: JSON nested far too
// deep, bodies of tens of megabytes, and what the request log keeps of them.

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cstdio>

#include "local_test_support.h"

namespace brivo::local::testing {
namespace {

const QString kLogin = QStringLiteral("/accounts/login/");

QByteArray deepArrays(qsizetype depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// Resident memory of a process, in KiB (0 when unreadable).
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A raw POST (the test client would refuse to encode such bodies itself).
int postRaw(ServiceLocalProcess &service, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(service.url(path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(nam.post(req, body));
    if (!brivo::test::waitUntil([&reply]() { return reply->isFinished(); }, 60000))
        return -1;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST(HardeningTest, DeepOrHugeBodiesAreRefusedAndTheLogKeepsOnlyTheirStart)
{
    ServiceLocalProcess service;
    struct Case {
        const char *name;
        QByteArray body;
    };
    const Case cases[] = {
        {"100,000 arrays deep", deepArrays(100000)},
        {"257 objects deep",
         QByteArray(257, '{').replace("{", "{\"a\":") + "1" + QByteArray(257, '}')},
        {"31 MB of text", "{\"email\":\"" + QByteArray(31 * 1024 * 1024, 'a') + "\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(postRaw(service, kLogin, c.body), 400);
        const Json log = service.requestLog();
        ASSERT_FALSE(log.empty());
        const Json &body = log.back()["body"];
        EXPECT_LE(body.dump().size(), 5000u) << "only the first bytes are kept";
        if (c.body.size() > 4096) {
            EXPECT_EQ(body["size"], c.body.size());
        }
    }
    // Still answering, and a body within bounds is logged as JSON.
    const HttpResult ok = service.request(
        "POST", kLogin,
        Json{{"email", "camille.durand@brivo-demo.fr"}, {"password", "brivo-demo"}});
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(service.requestLog().back()["body"]["email"], "camille.durand@brivo-demo.fr");
}

// Memory of the process after many deep and huge bodies, with and without the control
// interface (which alone keeps a request log).
class MemoryTest : public ::testing::TestWithParam<bool> {};

TEST_P(MemoryTest, StaysFlatAfterAHundredDeepOrHugeRequests)
{
    // Freed blocks go back at once rather than through the sanitizer's quarantine.
    const QByteArray saved = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", saved + (saved.isEmpty() ? "" : ":")
                                + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    ServiceLocalProcess service(
        GetParam() ? QStringList{QStringLiteral("--demo"), QStringLiteral("--control")}
                   : QStringList{QStringLiteral("--demo")});
    qputenv("ASAN_OPTIONS", saved);
    const QByteArray deep = deepArrays(100000);
    const QByteArray huge = "[\"" + QByteArray(31 * 1024 * 1024, 'x') + "\"]";
    auto round = [&](int requests) {
        for (int i = 0; i < requests; ++i)
            ASSERT_EQ(postRaw(service, kLogin, i % 20 == 19 ? huge : deep), 400) << i;
    };
    round(40);  // warm-up: the allocator's pools and the buffers reach their size
    const qint64 before = residentKiB(service.processId());
    round(100);
    const qint64 after = residentKiB(service.processId());
    ASSERT_GT(before, 0);
    std::printf("resident memory (%s): %lld KiB before, %lld KiB after 100 requests\n",
                GetParam() ? "control" : "no control", static_cast<long long>(before),
                static_cast<long long>(after));
    // The allocator moves by a few MB either way; five huge bodies kept would add 155 MB.
    EXPECT_LT(after - before, 64 * 1024) << "grew from " << before << " to " << after << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Control, MemoryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "WithControl" : "WithoutControl";
                         });

}  // namespace
}  // namespace brivo::local::testing
