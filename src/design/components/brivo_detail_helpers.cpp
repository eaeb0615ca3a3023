#include "design/components/brivo_detail_helpers.h"

#include "core/api/brivo_api.h"
#include "core/medias/medias_systeme.h"
#include "core/services/clock.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace brivo {

// ---- status badges ------------------------------------------------------------------------

std::pair<QString, BrivoTone> statusLook(const std::optional<Json> &value, const StatusTable &table)
{
    const bool absent = !value || value->is_null();
    const QString key = absent ? QStringLiteral("null") : asText(*value);
    if (const auto it = table.find(key); it != table.end())
        return it->second;
    return {absent ? QStringLiteral("—") : key, BrivoTone::Neutral};
}

BrivoBadge *statusBadge(const std::optional<Json> &value, const StatusTable &table)
{
    const auto [label, tone] = statusLook(value, table);
    return new BrivoBadge(label, tone);
}

// ---- plain text ---------------------------------------------------------------------------

QString brivoPlainText(const std::optional<QString> &html)
{
    static const QRegularExpression blockEnd(QStringLiteral("<\\s*(br|/p|/div|/li|/h[1-6])\\s*/?>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression item(QStringLiteral("<li[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression blankRun(QStringLiteral("\\n{3,}"));
    QString s = html.value_or(QString());
    s.replace(blockEnd, QStringLiteral("\n"));
    s.replace(item, QStringLiteral("• "));
    s.replace(tag, QString());
    static const std::pair<const char *, const char *> entities[] = {
        {"&nbsp;", " "}, {"&amp;", "&"},   {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},
        {"&#39;", "'"},  {"&rsquo;", "’"}, {"&eacute;", "é"}, {"&egrave;", "è"}, {"&agrave;", "à"},
    };
    for (const auto &[from, to] : entities)
        s.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    s.replace(blankRun, QStringLiteral("\n\n"));
    return s.trimmed();
}

// ---- opening addresses --------------------------------------------------------------------

namespace {

BrivoLaunch::Opener &opener()
{
    static BrivoLaunch::Opener fn = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return fn;
}

QCoro::Task<bool> apercuSysteme(QString path)
{
    // The preview removes the file once it was shown.
    return ouvrirApercu(std::move(path), QStringLiteral("application/pdf"), true);
}

ApercuOpener &apercu()
{
    static ApercuOpener fn = apercuSysteme;
    return fn;
}

// Keeps the preview folder a while, so the viewer can read the file, then removes it.
constexpr std::int64_t kApercuGardeMs = 60000;

}  // namespace

void BrivoLaunch::setOpener(Opener fn)
{
    opener() = fn ? std::move(fn) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void setApercuOpener(ApercuOpener fn)
{
    apercu() = fn ? std::move(fn) : ApercuOpener(apercuSysteme);
}

QString BrivoLaunch::echec(const QUrl &url)
{
    return QStringLiteral("Impossible d’ouvrir ")
           + (url.scheme() == QLatin1String("tel") ? QStringLiteral("le téléphone")
                                                   : QStringLiteral("ce lien"))
           + QStringLiteral(".");
}

QUrl BrivoLaunch::mailUrl(const QString &address, const std::optional<QString> &subject)
{
    QUrl u;
    u.setScheme(QStringLiteral("mailto"));
    u.setPath(address);
    if (subject)
        u.setQuery(
            QStringLiteral("subject=") + QString::fromUtf8(QUrl::toPercentEncoding(*subject)),
            QUrl::StrictMode);
    return u;
}

QUrl BrivoLaunch::callUrl(const QString &number)
{
    QString digits;
    for (const QChar c : number)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            digits += c;
    QUrl u;
    u.setScheme(QStringLiteral("tel"));
    u.setPath(digits);
    return u;
}

QUrl BrivoLaunch::mapUrl(const QString &postalAddress)
{
    return QUrl(QStringLiteral("https://maps.apple.com/?q=")
                    + QString::fromUtf8(QUrl::toPercentEncoding(postalAddress)),
                QUrl::StrictMode);
}

QCoro::Task<> BrivoLaunch::url(QWidget *context, QString address)
{
    QUrl u(address.trimmed(), QUrl::StrictMode);
    // Only web addresses leave through here: no file:, javascript: or custom schemes.
    if (!u.isValid()
        || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))
        || u.host().isEmpty()) {
        if (context)
            BrivoToast::error(context, echec(u));
        co_return;
    }
    co_await go(context, std::move(u));
}

QCoro::Task<> BrivoLaunch::mail(QWidget *context, QString address, std::optional<QString> subject)
{
    co_await go(context, mailUrl(address, subject));
}

QCoro::Task<> BrivoLaunch::call(QWidget *context, QString number)
{
    co_await go(context, callUrl(number));
}

QCoro::Task<> BrivoLaunch::map(QWidget *context, QString postalAddress)
{
    co_await go(context, mapUrl(postalAddress));
}

QCoro::Task<> BrivoLaunch::go(QWidget *context, QUrl url)
{
    QPointer<QWidget> screen(context);
    bool ok = false;
    try {
        ok = opener()(url);
    } catch (...) {
        ok = false;
    }
    if (!ok && screen)
        BrivoToast::error(screen, echec(url));
    co_return;
}

// ---- PDF preview --------------------------------------------------------------------------

QString nomFichierApercu(const QString &fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document.pdf");
    return name;
}

QCoro::Task<> openBrivoPdf(QWidget *context, QString resource, QString id, QString fileName,
                           QString action)
{
    QPointer<QWidget> screen(context);
    BrivoToastOptions neutral;
    neutral.tone = BrivoTone::Neutral;
    if (screen)
        BrivoToast::show(screen, QStringLiteral("Préparation du PDF…"), neutral);
    ActionOptions options;
    options.id = id;
    options.method = "GET";
    options.responseType = ResponseType::Bytes;
    HttpResponse answer;
    try {
        answer = co_await BrivoApi::instance().action(std::move(resource), std::move(action),
                                                      std::move(options));
    } catch (const BrivoApiError &e) {
        if (screen)
            BrivoToast::error(screen, e.display());
        co_return;
    }
    // A folder of our own (0700, random name) rather than a guessable name in the shared /tmp.
    auto dir =
        std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brivo-apercu-XXXXXX"));
    if (!dir->isValid()) {
        if (screen)
            BrivoToast::error(screen, QStringLiteral("Impossible de préparer le PDF."));
        co_return;
    }
    QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = dir->filePath(nomFichierApercu(fileName));
    QSaveFile file(path);
    const QByteArray bytes = answer.bytes;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (screen)
            BrivoToast::error(screen, QStringLiteral("Impossible de préparer le PDF."));
        co_return;
    }
    // The folder outlives the preview's own clean-up for a while, then goes with what is left.
    Clock::instance().schedule(kApercuGardeMs, [dir]() { dir->remove(); });
    const ApercuOpener open = apercu();
    QString shown = path;
    const bool ok = co_await open(std::move(shown));
    if (!ok && screen)
        BrivoToast::error(screen, QStringLiteral("Impossible d’ouvrir ce lien."));
}

}  // namespace brivo
