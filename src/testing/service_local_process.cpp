#include "testing/service_local_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brivo::test {

namespace {

constexpr int kStartTimeoutMs = 20000;    // safety net only
constexpr int kRequestTimeoutMs = 30000;  // safety net only

QByteArray encode(const Json &j)
{
    const std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

}  // namespace

QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

ServiceLocalProcess::ServiceLocalProcess()
    : ServiceLocalProcess(QStringList{QStringLiteral("--demo"), QStringLiteral("--control")})
{
}

ServiceLocalProcess::ServiceLocalProcess(const QStringList &arguments)
    : nam_(std::make_unique<QNetworkAccessManager>())
{
    process_.setProgram(QStringLiteral(BRIVO_SERVICE_LOCAL_PATH));
    process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setReadChannel(QProcess::StandardOutput);
    process_.start();
    if (!process_.waitForStarted(kStartTimeoutMs))
        throw std::runtime_error("service_local did not start: "
                                 + process_.errorString().toStdString());
    QElapsedTimer timer;
    timer.start();
    while (!process_.canReadLine()) {
        if (process_.state() != QProcess::Running || timer.elapsed() > kStartTimeoutMs)
            throw std::runtime_error("service_local did not announce its port");
        process_.waitForReadyRead(200);
    }
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    const QString prefix = QStringLiteral("brivo-service-local listening on ");
    if (!line.startsWith(prefix))
        throw std::runtime_error("unexpected first line: " + line.toStdString());
    baseUrl_ = QUrl(line.mid(prefix.size()));
    if (!baseUrl_.isValid() || baseUrl_.port() <= 0)
        throw std::runtime_error("unreadable address: " + line.toStdString());
}

void ServiceLocalProcess::stop()
{
    stopped_ = true;
    process_.kill();
    process_.waitForFinished(5000);
}

ServiceLocalProcess::~ServiceLocalProcess()
{
    nam_.reset();
    if (stopped_)
        return;
    process_.waitForFinished(0);  // picks up an exit not yet seen by the event loop
    if (process_.state() == QProcess::NotRunning) {
        // The service must outlive the test: an early exit is a crash (or a sanitizer report).
        ADD_FAILURE() << "service_local exited during the test (code " << process_.exitCode()
                      << "):\n"
                      << process_.readAllStandardError().right(8000).toStdString();
        return;
    }
    process_.kill();
    process_.waitForFinished(5000);
}

QUrl ServiceLocalProcess::url(const QString &pathAndQuery) const
{
    if (pathAndQuery.startsWith(QLatin1String("http://"))
        || pathAndQuery.startsWith(QLatin1String("https://")))
        return QUrl(pathAndQuery);
    return baseUrl_.resolved(QUrl(pathAndQuery));
}

HttpResult ServiceLocalProcess::request(const QByteArray &method, const QString &path,
                                        const std::optional<Json> &body,
                                        const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest req(url(path));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    req.setRawHeader("Accept", "application/json");
    if (body)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply *reply =
        nam_->sendCustomRequest(req, method, body ? encode(*body) : QByteArray());

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kRequestTimeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        throw std::runtime_error("request did not finish: " + method.toStdString() + ' '
                                 + path.toStdString());
    }
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.networkError = int(reply->error());
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    result.json = Json::parse(result.body.constData(), result.body.constData() + result.body.size(),
                              nullptr, false);
    if (result.json.is_discarded())
        result.json = nullptr;
    reply->deleteLater();
    return result;
}

Json ServiceLocalProcess::control(const QByteArray &method, const QString &what, const Json &body)
{
    const HttpResult r = request(method, QStringLiteral("/__control__/") + what,
                                 method == "GET" ? std::nullopt : std::optional<Json>(body));
    if (r.status != 200)
        throw std::runtime_error("control " + what.toStdString() + " answered "
                                 + std::to_string(r.status) + ": " + r.body.toStdString());
    return r.json;
}

ServiceTokens ServiceLocalProcess::mintTokens(int userId, int accessTtlS, bool device)
{
    const Json j = control("POST", QStringLiteral("tokens"),
                           {{"user_id", userId}, {"access_ttl_s", accessTtlS}, {"device", device}});
    return {QString::fromStdString(j.value("access", "")),
            QString::fromStdString(j.value("refresh", ""))};
}

void ServiceLocalProcess::revoke(const QString &refresh, const QString &code)
{
    control("POST", QStringLiteral("revoke"),
            {{"refresh", refresh.toStdString()}, {"code", code.toStdString()}});
}

void ServiceLocalProcess::addFault(const Json &fault)
{
    control("POST", QStringLiteral("faults"), fault);
}

void ServiceLocalProcess::release() { control("POST", QStringLiteral("release")); }

void ServiceLocalProcess::pushFrame(const Json &frame)
{
    control("POST", QStringLiteral("ws/push"), frame);
}

void ServiceLocalProcess::dropWebSockets() { control("POST", QStringLiteral("ws/drop")); }

Json ServiceLocalProcess::receivedFrames()
{
    return control("GET", QStringLiteral("ws/received"))["frames"];
}

Json ServiceLocalProcess::requestLog()
{
    return control("GET", QStringLiteral("requests"))["requests"];
}

void ServiceLocalProcess::reset() { control("POST", QStringLiteral("reset")); }

}  // namespace brivo::test
