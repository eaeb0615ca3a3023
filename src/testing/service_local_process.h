#pragma once

// Runs the built service_local (--port 0, then --demo --control unless other arguments are
// given) for an integration test and talks to it synchronously over real HTTP. The test fails
// when the service exits early.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brivo::test {

using Json = nlohmann::ordered_json;

struct HttpResult {
    int status = 0;        // 0: no answer (network error)
    int networkError = 0;  // QNetworkReply::NetworkError
    QByteArray body;
    Json json;  // null when the body is not JSON
    QList<QPair<QByteArray, QByteArray>> headers;

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
};

struct ServiceTokens {
    QString access;
    QString refresh;
};

class ServiceLocalProcess final {
public:
    // Starts the process and waits for its "listening" line; throws std::runtime_error when
    // it does not come (safety time-out only).
    ServiceLocalProcess();
    explicit ServiceLocalProcess(const QStringList &arguments);
    ~ServiceLocalProcess();
    ServiceLocalProcess(const ServiceLocalProcess &) = delete;
    ServiceLocalProcess &operator=(const ServiceLocalProcess &) = delete;

    [[nodiscard]] QUrl baseUrl() const { return baseUrl_; }
    [[nodiscard]] int port() const { return baseUrl_.port(); }
    [[nodiscard]] QUrl url(const QString &pathAndQuery) const;
    [[nodiscard]] qint64 processId() const { return process_.processId(); }
    // Ends the process (as a crash would: no clean shutdown); the test may start another on
    // the same database.
    void stop();

    // One request over real HTTP, run to its end. `path` is a path (with its query) on the
    // service or an absolute URL.
    HttpResult request(const QByteArray &method, const QString &path,
                       const std::optional<Json> &body = std::nullopt,
                       const QList<QPair<QByteArray, QByteArray>> &headers = {});

    // Control interface.
    Json control(const QByteArray &method, const QString &what, const Json &body = Json::object());
    ServiceTokens mintTokens(int userId = 1, int accessTtlS = 3600, bool device = false);
    void revoke(const QString &refresh, const QString &code);
    void addFault(const Json &fault);
    void release();
    void pushFrame(const Json &frame);
    void dropWebSockets();
    [[nodiscard]] Json receivedFrames();
    [[nodiscard]] Json requestLog();
    void reset();

private:
    QProcess process_;
    bool stopped_ = false;
    QUrl baseUrl_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};

}  // namespace brivo::test
