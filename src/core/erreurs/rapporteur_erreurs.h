#pragma once

// Collects the unexpected errors of the running app, drops network noise, keeps each distinct
// error once per process, queues reports in the preferences (at most 20, across launches) and
// sends the queue to the active server when a user is signed in.

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>

namespace brivo {

class RapporteurErreurs final : public QObject {
    Q_OBJECT
public:
    static RapporteurErreurs &instance();

    static inline const QString kCleFile = QStringLiteral("brivo_erreurs_en_attente");
    static inline const QString kChemin = QStringLiteral("/api/v1/erreurs-client/");
    static inline const QString kVersion = QStringLiteral("1.0.1+67");
    static constexpr int kMaxFile = 20;
    static constexpr int kMaxMessage = 1000;
    static constexpr int kMaxPile = 8000;
    static constexpr std::int64_t kDelaiEnvoiMs = 3000;

    // Type names of the platform layer's errors that the noise filter knows.
    static inline const QString kTypeSocket = QStringLiteral("QAbstractSocket::SocketError");
    static inline const QString kTypeTls = QStringLiteral("QSslError");
    static inline const QString kTypeDelai = QStringLiteral("brivo::TimeoutError");
    static inline const QString kTypeReseau = QStringLiteral("QNetworkReply::NetworkError");
    static inline const QString kTypeCanal = QStringLiteral("brivo::ChannelError");
    static inline const QString kTypeHttp = QStringLiteral("brivo::HttpError");

    // Chains the Qt message handler (critical messages are reported), the terminate handler
    // (an uncaught exception is queued before the process ends) and the session user.
    void installer();
    // Restores the handlers found by installer (tests, shutdown).
    void desinstaller();
    void signaler(const QString &type, const QString &message, const QString &pile = QString());
    // The run-time type name and text of an exception.
    void signalerException(const std::exception_ptr &error, const QString &pile = QString());
    void planifierEnvoi();
    QCoro::Task<void> envoyer();
    [[nodiscard]] static bool estDuBruit(const QString &type, const QString &message);

    [[nodiscard]] static Json fileEnAttente();  // oldest first
    // Forgets the errors reported in this process (tests).
    void resetForTests();

private:
    RapporteurErreurs() = default;
    static void mettreEnAttente(const Json &report);

    QSet<QString> reported_;
    Timer sendTimer_;
    bool sending_ = false;
    bool installed_ = false;
    QMetaObject::Connection userConnection_;
    std::map<QString, QString> device_;  // empty on this platform
};

}  // namespace brivo
