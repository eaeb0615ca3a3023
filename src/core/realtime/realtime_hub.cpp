#include "core/realtime/realtime_hub.h"

#include "core/api/api_client.h"
#include "core/storage/active_server_state.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QWebSocket>

#include <QCoreApplication>

#include <algorithm>

namespace brivo {

Q_LOGGING_CATEGORY(lcRealtime, "brivo.realtime")

namespace {

// Qt reports a refused upgrade only in the error text.
int refusedStatus(const QString &errorText)
{
    static const QRegularExpression re(QStringLiteral("status code: (\\d{3})"));
    const QRegularExpressionMatch m = re.match(errorText);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

void detail::Handshake::finish(const std::shared_ptr<Handshake> &h, int status)
{
    if (h->status)
        return;
    h->status = status;
    if (std::coroutine_handle<> waiting = std::exchange(h->waiting, {}))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiting]() { waiting.resume(); }, Qt::QueuedConnection);
}

RealtimeHub &RealtimeHub::instance()
{
    static RealtimeHub *hub = new RealtimeHub();
    return *hub;
}

RealtimeHub::RealtimeHub()
{
    connect(&ActiveServerState::instance(), &ActiveServerState::accessTokenChanged, this,
            &RealtimeHub::auNouveauJeton);
    connect(this, &RealtimeHub::connecteChanged, this, &RealtimeHub::suivreEtat);
    connect(&CycleDeVie::instance(), &CycleDeVie::changed, this, &RealtimeHub::auCycleDeVie);
}

RealtimeHub::~RealtimeHub() = default;

QString RealtimeHub::socketUrl(const QString &baseUrl, const QString &token)
{
    QString origin = baseUrl;
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    const qsizetype https = origin.indexOf(QLatin1String("https://"));
    if (https >= 0)
        origin.replace(https, 8, QStringLiteral("wss://"));
    const qsizetype http = origin.indexOf(QLatin1String("http://"));
    if (http >= 0)
        origin.replace(http, 7, QStringLiteral("ws://"));
    return origin + QStringLiteral("/ws/chat/?token=") + token;
}

std::optional<QString> RealtimeHub::connectionKey(const std::optional<QString> &token)
{
    if (!token)
        return std::nullopt;
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    QString origin = client ? client->baseUrl() : QString();
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    const std::optional<Json> user = ApiClient::utilisateurJwt(*token);
    return origin + QLatin1Char('|') + (user ? asText(*user) : QString());
}

QCoro::Task<void> RealtimeHub::start()
{
    started_ = true;
    if (!channel_ && !connecting_)
        co_await connectAttempt();
}

QCoro::Task<void> RealtimeHub::stop()
{
    started_ = false;
    retryTimer_.stop();
    close();
    co_return;
}

QCoro::Task<void> RealtimeHub::connectAttempt()
{
    if (!started_)
        co_return;
    QPointer<RealtimeHub> self(this);
    retryTimer_.stop();
    const int n = ++generation_;
    connecting_ = true;
    tokenPending_ = true;
    bool failed = false;
    std::optional<QString> token;
    try {
        const bool forcer = forceRefresh_;
        token = co_await ApiClient::jetonFrais(forcer);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    tokenPending_ = false;
    if (generation_ != n)
        co_return;
    if (failed) {
        lost(n);
        if (generation_ == n)
            connecting_ = false;
        co_return;
    }
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    QString origin = client ? client->baseUrl() : QString();
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    if (!token || origin.isEmpty()) {
        scheduleRetry();
        connecting_ = false;
        co_return;
    }
    forceRefresh_ = false;
    const QString url = socketUrl(origin, *token);
    detach();

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    auto handshake = std::make_shared<detail::Handshake>();
    channel_ = socket;
    handshake_ = handshake;
    connect(socket, &QWebSocket::connected, socket,
            [handshake]() { detail::Handshake::finish(handshake, 0); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
            [handshake, socket](QAbstractSocket::SocketError) {
                detail::Handshake::finish(handshake, refusedStatus(socket->errorString()));
            });
    connect(socket, &QWebSocket::disconnected, socket,
            [handshake]() { detail::Handshake::finish(handshake, -1); });
    Timer timeout;
    timeout.start(kConnectTimeoutMs, [handshake]() { detail::Handshake::finish(handshake, -1); });
    socket->open(QUrl(url));
    QPointer<QWebSocket> opened(socket);
    detail::Handshake::Awaiter awaiter{handshake};
    const int status = co_await awaiter;
    timeout.stop();
    if (!self)
        co_return;
    if (handshake_ == handshake)
        handshake_.reset();
    if (!opened) {
        // Closed and reclaimed while the answer was on its way.
        if (generation_ == n) {
            lost(n);
            connecting_ = false;
        }
        co_return;
    }
    if (status != 0) {
        if (status == 401 || status == 403)
            forceRefresh_ = true;
        // Never log the URL: it carries the token.
        qCDebug(lcRealtime) << "realtime handshake failed, status" << status;
        if (generation_ == n) {
            lost(n);
            connecting_ = false;
        } else if (channel_ != socket) {
            closeInBackground(socket);
        }
        co_return;
    }
    if (generation_ != n || channel_ != socket) {
        if (channel_ != socket)
            closeInBackground(socket);
        if (generation_ == n)
            connecting_ = false;
        co_return;
    }
    attempts_ = 0;
    connectedKey_ = connectionKey(token);
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeHub::onRaw);
    connect(socket, &QWebSocket::disconnected, this, [this, n]() { lost(n); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, n](QAbstractSocket::SocketError) { lost(n); });
    QPointer<QWebSocket> pinged(socket);
    pingTimer_.startPeriodic(kPingMs, [pinged]() {
        if (pinged)
            pinged->ping();
    });
    connecting_ = false;
    setConnecte(true);
    std::vector<quint64> ids;
    for (const auto &entry : callbacks_)
        ids.push_back(entry.first);
    for (quint64 id : ids) {
        // A callback may remove others; run only those still registered.
        auto it = std::find_if(callbacks_.begin(), callbacks_.end(),
                               [id](const auto &e) { return e.first == id; });
        if (it == callbacks_.end())
            continue;
        const std::function<void()> fn = it->second;
        fn();
        if (!self || generation_ != n)
            co_return;
    }
    std::list<Json> pending;
    pending.swap(queue_);
    for (Json &frame : pending)
        send(std::move(frame));
}

void RealtimeHub::lost(int generation)
{
    if (generation != generation_)
        return;
    connectedKey_.reset();
    detach();
    setConnecte(false);
    scheduleRetry();
}

void RealtimeHub::scheduleRetry()
{
    if (!started_)
        return;
    retryTimer_.stop();
    const int exponent = std::min(attempts_, 5);
    const std::int64_t delayS = std::min<std::int64_t>(std::int64_t(1) << exponent, kMaxBackoffS);
    ++attempts_;
    if (attempts_ >= 4 && !connecte_)
        setEtat(BrivoConnexionEtat::horsLigne);
    QPointer<RealtimeHub> self(this);
    retryTimer_.start(delayS * 1000, [self]() {
        if (self)
            self->connectAttempt();
    });
}

void RealtimeHub::close()
{
    ++generation_;
    connecting_ = false;
    connectedKey_.reset();
    detach();
    setConnecte(false);
}

void RealtimeHub::reconnectNow()
{
    attempts_ = 0;
    close();
    connectAttempt();
}

void RealtimeHub::detach()
{
    pingTimer_.stop();
    QWebSocket *socket = channel_;
    channel_.clear();
    if (handshake_) {
        const std::shared_ptr<detail::Handshake> handshake = std::move(handshake_);
        handshake_.reset();
        detail::Handshake::finish(handshake, -1);
    }
    if (socket) {
        disconnect(socket, nullptr, this, nullptr);
        closeInBackground(socket);
    }
}

void RealtimeHub::closeInBackground(QWebSocket *socket)
{
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    QPointer<QWebSocket> guard(socket);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    // Gives up after a while: a peer that never answers the close is cut.
    Clock::instance().schedule(kCloseGiveUpMs, [guard]() {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
    });
}

void RealtimeHub::setConnecte(bool value)
{
    if (connecte_ == value)
        return;
    connecte_ = value;
    emit connecteChanged(value);
}

void RealtimeHub::setEtat(BrivoConnexionEtat value)
{
    if (etat_ == value)
        return;
    etat_ = value;
    emit etatChanged(value);
}

void RealtimeHub::suivreEtat()
{
    etatTimer_.stop();
    if (connecte_ || !started_) {
        setEtat(BrivoConnexionEtat::connecte);
        return;
    }
    if (attempts_ < 4) {
        QPointer<RealtimeHub> self(this);
        etatTimer_.start(kEtatDelayMs, [self]() {
            if (!self || self->connecte_ || !self->started_)
                return;
            self->setEtat(self->attempts_ < 4 ? BrivoConnexionEtat::reconnexion
                                              : BrivoConnexionEtat::horsLigne);
        });
        return;
    }
    setEtat(BrivoConnexionEtat::horsLigne);
}

void RealtimeHub::auNouveauJeton()
{
    if (!started_ || tokenPending_)
        return;
    const std::optional<QString> key = connectionKey(ActiveServerState::instance().accessToken());
    if (connecte_ && key && key == connectedKey_)
        return;
    reconnectNow();
}

void RealtimeHub::auCycleDeVie(EtatCycleDeVie etat)
{
    if (etat == EtatCycleDeVie::paused || etat == EtatCycleDeVie::hidden) {
        backgrounded_ = true;
        return;
    }
    if (etat != EtatCycleDeVie::resumed)
        return;
    const bool wasAway = backgrounded_;
    backgrounded_ = false;
    if (started_ && (wasAway || !connecte_))
        reconnectNow();
}

void RealtimeHub::onRaw(const QString &text)
{
    const std::optional<Json> frame = parseJson(text.toUtf8());
    if (!frame || !frame->is_object())
        return;
    emit evenement(*frame);
}

bool RealtimeHub::write(const Json &frame)
{
    if (!channel_ || !connecte_)
        return false;
    const QString text = QString::fromUtf8(toBytes(frame));
    return channel_->sendTextMessage(text) == text.toUtf8().size();
}

void RealtimeHub::send(Json frame)
{
    if (write(frame))
        return;
    const QString type = textOf(frame, "type").value_or(QString());
    if (type.contains(QLatin1String("typing")))
        return;
    queue_.push_back(std::move(frame));
}

bool RealtimeHub::trySend(const Json &frame) { return write(frame); }

std::function<void()> RealtimeHub::onConnected(std::function<void()> callback)
{
    const quint64 id = nextCallbackId_++;
    callbacks_.emplace_back(id, callback);
    if (connecte_)
        callback();
    QPointer<RealtimeHub> self(this);
    return [self, id]() {
        if (self)
            self->callbacks_.remove_if([id](const auto &e) { return e.first == id; });
    };
}

void RealtimeHub::reessayer()
{
    if (!started_)
        return;
    setEtat(BrivoConnexionEtat::reconnexion);
    reconnectNow();
}

QMetaObject::Connection RealtimeHub::on(QSet<QString> types, QObject *context,
                                        std::function<void(const Json &)> fn)
{
    return connect(this, &RealtimeHub::evenement, context,
                   [types = std::move(types), fn = std::move(fn)](const Json &frame) {
                       const QString type = textOf(frame, "type").value_or(QString());
                       if (types.contains(type))
                           fn(frame);
                   });
}

void RealtimeHub::resetForTests()
{
    started_ = false;
    retryTimer_.stop();
    etatTimer_.stop();
    close();
    queue_.clear();
    callbacks_.clear();
    attempts_ = 0;
    forceRefresh_ = false;
    backgrounded_ = false;
    tokenPending_ = false;
    etat_ = BrivoConnexionEtat::connecte;
}

}  // namespace brivo
