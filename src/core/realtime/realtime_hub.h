#pragma once

// The application-wide websocket of the signed-in user: JSON frames by type, an offline queue,
// reconnection with a capped back-off on the application clock and the banner's state.

#include "core/json/brivo_json.h"
#include "core/realtime/connexion_etat.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/services/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QWebSocket;

namespace brivo {

namespace detail {
// The end of one opening handshake: 0 when connected, the refused upgrade's HTTP status, or -1.
struct Handshake {
    std::optional<int> status;
    std::coroutine_handle<> waiting;
    // The first outcome wins; the waiting attempt resumes from the event loop.
    static void finish(const std::shared_ptr<Handshake> &h, int status);
    struct Awaiter {
        std::shared_ptr<Handshake> h;
        bool await_ready() const noexcept { return h->status.has_value(); }
        void await_suspend(std::coroutine_handle<> c) noexcept { h->waiting = c; }
        int await_resume() const noexcept { return *h->status; }
    };
};
}  // namespace detail

class RealtimeHub final : public QObject {
    Q_OBJECT
public:
    static RealtimeHub &instance();
    ~RealtimeHub() override;

    static constexpr std::int64_t kPingMs = 20000;
    static constexpr std::int64_t kConnectTimeoutMs = 10000;
    static constexpr std::int64_t kEtatDelayMs = 2000;
    static constexpr std::int64_t kCloseGiveUpMs = 3000;
    static constexpr int kMaxBackoffS = 30;
    // Largest incoming message: a bigger one closes the socket (and the hub reconnects).
    static constexpr quint64 kMaxMessageBytes = 4 << 20;

    // Completes when the first attempt (if one was started) has ended.
    QCoro::Task<void> start();
    QCoro::Task<void> stop();

    // Writes the frame when connected, else queues it (typing frames are dropped).
    void send(Json frame);
    // Writes the frame only while connected; never queues.
    bool trySend(const Json &frame);
    // Runs after each successful connection (at once too when already connected); the result
    // removes the callback.
    std::function<void()> onConnected(std::function<void()> callback);
    // The banner's retry action.
    void reessayer();

    // Frames whose "type" is one of `types`, delivered to fn while context lives.
    QMetaObject::Connection on(QSet<QString> types, QObject *context,
                               std::function<void(const Json &)> fn);

    [[nodiscard]] bool connecte() const { return connecte_; }
    [[nodiscard]] BrivoConnexionEtat etat() const { return etat_; }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] int queuedCount() const { return int(queue_.size()); }
    // Retries scheduled since the last success.
    [[nodiscard]] int attempts() const { return attempts_; }

    // ws(s) URL of the hub for a base URL and token.
    [[nodiscard]] static QString socketUrl(const QString &baseUrl, const QString &token);

    // Stops, forgets queue and callbacks and returns to the first state (tests).
    void resetForTests();

signals:
    void evenement(const brivo::Json &frame);
    void connecteChanged(bool connecte);
    void etatChanged(brivo::BrivoConnexionEtat etat);

private:
    RealtimeHub();
    QCoro::Task<void> connectAttempt();
    void lost(int generation);
    void scheduleRetry();
    void close();
    void reconnectNow();
    void detach();
    void closeInBackground(QWebSocket *socket);
    void setConnecte(bool value);
    void setEtat(BrivoConnexionEtat value);
    void suivreEtat();
    void auNouveauJeton();
    void auCycleDeVie(EtatCycleDeVie etat);
    void onRaw(const QString &text);
    [[nodiscard]] static std::optional<QString> connectionKey(const std::optional<QString> &token);
    [[nodiscard]] bool write(const Json &frame);

    bool connecte_ = false;
    BrivoConnexionEtat etat_ = BrivoConnexionEtat::connecte;
    std::list<Json> queue_;
    std::list<std::pair<quint64, std::function<void()>>> callbacks_;
    quint64 nextCallbackId_ = 1;
    QPointer<QWebSocket> channel_;
    std::shared_ptr<detail::Handshake> handshake_;
    Timer retryTimer_;
    Timer pingTimer_;
    Timer etatTimer_;
    int attempts_ = 0;
    bool started_ = false;
    int generation_ = 0;
    bool connecting_ = false;
    bool tokenPending_ = false;
    bool forceRefresh_ = false;
    std::optional<QString> connectedKey_;
    bool backgrounded_ = false;
};

}  // namespace brivo
