#include "core/erreurs/rapporteur_erreurs.h"

#include "core/api/api_client.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"

#include <QPointer>
#include <QRegularExpression>

#include <cxxabi.h>
#include <typeinfo>

namespace brivo {

namespace {

QtMessageHandler previousHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        RapporteurErreurs::instance().signaler(
            type == QtFatalMsg ? QStringLiteral("QtFatalMsg") : QStringLiteral("QtCriticalMsg"),
            message, context.function ? QString::fromUtf8(context.function) : QString());
}

void terminateHandler()
{
    if (std::exception_ptr error = std::current_exception())
        RapporteurErreurs::instance().signalerException(error);
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

QString demangled(const char *name)
{
    int status = 0;
    char *out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && out ? out : name);
    std::free(out);
    return text;
}

bool matches(const QString &pattern, const QString &message, bool ignoreCase)
{
    const QRegularExpression re(pattern, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                    : QRegularExpression::NoPatternOption);
    return re.match(message).hasMatch();
}

}  // namespace

RapporteurErreurs &RapporteurErreurs::instance()
{
    static RapporteurErreurs *reporter = new RapporteurErreurs();
    return *reporter;
}

void RapporteurErreurs::installer()
{
    if (installed_)
        return;
    installed_ = true;
    previousHandler = qInstallMessageHandler(messageHandler);
    previousTerminate = std::set_terminate(terminateHandler);
    userConnection_ = connect(&AppSession::instance(), &AppSession::userChanged, this, [this]() {
        if (AppSession::instance().user())
            planifierEnvoi();
    });
}

void RapporteurErreurs::desinstaller()
{
    if (!installed_)
        return;
    installed_ = false;
    qInstallMessageHandler(previousHandler);
    std::set_terminate(previousTerminate);
    previousHandler = nullptr;
    previousTerminate = nullptr;
    disconnect(userConnection_);
}

bool RapporteurErreurs::estDuBruit(const QString &type, const QString &message)
{
    if (type == kTypeSocket || type == kTypeTls || type == kTypeDelai)
        return true;
    if (type == kTypeReseau)
        return matches(
            QStringLiteral(
                "connection (closed|reset|refused|abort|timed out)|software caused "
                "connection abort|failed host lookup|network is unreachable|broken pipe"),
            message, true);
    if (type == kTypeCanal)
        return matches(QStringLiteral("mediaStreamTrackSet(Focus|Exposure)PointFailed"), message,
                       false)
               || matches(QStringLiteral("Code: -128\\b|User canceled the operation"), message,
                          true);
    if (type == kTypeHttp)
        return matches(
            QStringLiteral("connection (timeout|error)|receive timeout|send timeout|cancel"),
            message, true);
    return false;
}

void RapporteurErreurs::signalerException(const std::exception_ptr &error, const QString &pile)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        signaler(demangled(typeid(e).name()), QString::fromUtf8(e.what()), pile);
    } catch (...) {
        const std::type_info *t = abi::__cxa_current_exception_type();
        signaler(t ? demangled(t->name()) : QStringLiteral("inconnu"), QString(), pile);
    }
}

void RapporteurErreurs::signaler(const QString &type, const QString &message, const QString &pile)
{
    if (estDuBruit(type, message))
        return;
    const QString key = type + QLatin1Char('|') + message;
    if (reported_.contains(key))
        return;
    reported_.insert(key);
    try {
        Json report = {{"type", ss(type)},
                       {"message", ss(message.left(kMaxMessage))},
                       {"pile", ss(pile.left(kMaxPile))},
                       {"app_version", ss(kVersion)}};
        for (const auto &[k, v] : device_)
            report[ss(k)] = ss(v);
        mettreEnAttente(report);
        planifierEnvoi();
    } catch (...) {
        // Reporting must never raise a further report.
    }
}

Json RapporteurErreurs::fileEnAttente()
{
    const std::optional<QString> text = PreferencesStore::instance().string(kCleFile);
    if (!text || text->isEmpty())
        return Json::array();
    const std::optional<Json> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->is_array())
        return Json::array();
    return *parsed;
}

void RapporteurErreurs::mettreEnAttente(const Json &report)
{
    Json queue = fileEnAttente();
    queue.push_back(report);
    while (queue.size() > std::size_t(kMaxFile))
        queue.erase(queue.begin());
    PreferencesStore::instance().setString(kCleFile, QString::fromUtf8(toBytes(queue)));
}

void RapporteurErreurs::planifierEnvoi()
{
    QPointer<RapporteurErreurs> self(this);
    sendTimer_.start(kDelaiEnvoiMs, [self]() {
        if (self)
            self->envoyer();
    });
}

QCoro::Task<void> RapporteurErreurs::envoyer()
{
    if (sending_ || !AppSession::instance().user())
        co_return;
    QPointer<RapporteurErreurs> self(this);
    sending_ = true;
    try {
        const Json sent = fileEnAttente();
        if (sent.empty()) {
            sending_ = false;
            co_return;
        }
        bool drop = false;
        try {
            const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
            if (!client)
                throw std::runtime_error("no principal client");
            QString path = kChemin;
            HttpBody body = Json{{"plateforme", "mobile"}, {"rapports", sent}};
            co_await client->post(std::move(path), std::move(body));
            drop = true;
        } catch (const HttpError &e) {
            const int status = e.status();
            drop = e.response() && status >= 400 && status <= 499 && status != 429;
        } catch (...) {
            drop = false;
        }
        if (!self)
            co_return;
        if (drop) {
            // Only the reports that went out: others may have been queued meanwhile.
            Json queue = fileEnAttente();
            for (const Json &r : sent) {
                auto it = std::find(queue.begin(), queue.end(), r);
                if (it != queue.end())
                    queue.erase(it);
            }
            PreferencesStore::instance().setString(kCleFile, QString::fromUtf8(toBytes(queue)));
        }
    } catch (...) {
        // A failure to rewrite the queue keeps it for the next send.
    }
    if (self)
        sending_ = false;
}

void RapporteurErreurs::resetForTests()
{
    reported_.clear();
    sendTimer_.stop();
    sending_ = false;
}

}  // namespace brivo
