#include "features/chat/core/link_preview.h"

#include "features/chat/core/media_prep.h"

#include <QBuffer>
#include <QHostInfo>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace brivo::chat {

namespace {

QCoro::Task<QList<QHostAddress>> systemResolve(QString host)
{
    auto future = QtConcurrent::run([host]() { return QHostInfo::fromName(host).addresses(); });
    QList<QHostAddress> out = co_await future;
    co_return out;
}

bool inRange(const QHostAddress &a, const char *subnet)
{
    return a.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)));
}

}  // namespace

LinkPreviewFetcher &LinkPreviewFetcher::instance()
{
    static LinkPreviewFetcher *f = new LinkPreviewFetcher();
    return *f;
}

void LinkPreviewFetcher::setNetwork(Resolver resolver, Dialer dialer)
{
    resolver_ = std::move(resolver);
    dialer_ = std::move(dialer);
}

bool LinkPreviewFetcher::adresseRefusee(const QHostAddress &input)
{
    if (input.isNull())
        return true;
    QHostAddress a = input;
    bool mapped = false;
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        const quint32 v4 = a.toIPv4Address(&mapped);
        if (mapped)
            a = QHostAddress(v4);  // ::ffff:a.b.c.d is judged as a.b.c.d
    }
    if (a.isLoopback() || a.isMulticast() || a.isBroadcast() || a == QHostAddress::AnyIPv4
        || a == QHostAddress::AnyIPv6)
        return true;
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const char *net : {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8",
                                "169.254.0.0/16", "172.16.0.0/12", "192.0.0.0/24", "192.168.0.0/16",
                                "198.18.0.0/15", "224.0.0.0/4", "240.0.0.0/4"})
            if (inRange(a, net))
                return true;
        return false;
    }
    for (const char *net : {"::/128", "::1/128", "fc00::/7", "fe80::/10", "ff00::/8",
                            "64:ff9b::/96", "2002::/16", "::/96"})
        if (inRange(a, net))
            return true;
    return false;
}

bool LinkPreviewFetcher::hoteRefuse(const QString &hostIn)
{
    const QString host = hostIn.toLower();
    if (host.isEmpty() || host == QLatin1String("localhost")
        || host.endsWith(QLatin1String(".local")) || host.endsWith(QLatin1String(".localhost")))
        return true;
    static const QRegularExpression pattern(
        QStringLiteral("^(127\\.|10\\.|192\\.168\\.|169\\.254\\.|172\\.(1[6-9]|2\\d|3[01])\\.|0\\.|"
                       "\\[?::1\\]?$|\\[?fe80:)"));
    if (pattern.match(host).hasMatch())
        return true;
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress literal(bare);
    return !literal.isNull() && adresseRefusee(literal);
}

QString LinkPreviewFetcher::decodeEntities(const QString &text)
{
    static const std::pair<QLatin1String, QLatin1String> table[] = {
        {QLatin1String("&amp;"), QLatin1String("&")},
        {QLatin1String("&quot;"), QLatin1String("\"")},
        {QLatin1String("&#39;"), QLatin1String("'")},
        {QLatin1String("&#x27;"), QLatin1String("'")},
        {QLatin1String("&lt;"), QLatin1String("<")},
        {QLatin1String("&gt;"), QLatin1String(">")},
        {QLatin1String("&nbsp;"), QLatin1String(" ")},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'&')
            for (const auto &[from, to] : table)
                if (QStringView(text).mid(i).startsWith(from, Qt::CaseInsensitive)) {
                    out += to;
                    i += from.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

std::optional<QString> LinkPreviewFetcher::metaValue(const QString &html, const QString &name)
{
    const QString n = QRegularExpression::escape(name);
    const QRegularExpression after(
        QStringLiteral("<meta[^>]+(?:property|name)\\s*=\\s*[\"']%1[\"'][^>]*?content\\s*=\\s*(?:"
                       "\"([^\"]*)\"|'([^']*)')")
            .arg(n),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression before(
        QStringLiteral("<meta[^>]+content\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')[^>]*?(?:property|name)"
                       "\\s*=\\s*[\"']%1[\"']")
            .arg(n),
        QRegularExpression::CaseInsensitiveOption);
    std::optional<std::pair<qsizetype, QString>> best;
    for (const QRegularExpression *re : {&after, &before}) {
        const auto m = re->match(html);
        if (!m.hasMatch())
            continue;
        const QString v = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
        if (!best || m.capturedStart() < best->first)
            best = std::pair{m.capturedStart(), v};
    }
    if (!best)
        return std::nullopt;
    const QString value = decodeEntities(best->second.trimmed());
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> LinkPreviewFetcher::titreDe(const QString &html)
{
    static const QRegularExpression title(QStringLiteral("<title[^>]*>([^<]{1,300})</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = title.match(html);
    if (!m.hasMatch())
        return std::nullopt;
    const QString t = m.captured(1).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QString LinkPreviewFetcher::raccourcir(const QString &text, int n)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString t = QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
    // Characters are user-perceived characters (grapheme clusters).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    QList<qsizetype> bounds;
    while (finder.toNextBoundary() != -1)
        bounds << finder.position();
    if (bounds.size() <= n)
        return t;
    return t.left(bounds[n - 2]) + QStringLiteral("…");
}

QCoro::Task<std::optional<LinkPreviewFetcher::Answer>> LinkPreviewFetcher::once(QUrl url,
                                                                                bool range,
                                                                                qint64 maxBytes)
{
    const QString host = url.host();
    if (hoteRefuse(host))
        co_return std::nullopt;
    QList<QHostAddress> addresses;
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        addresses << literal;
    } else {
        Resolver resolve = resolver_;
        if (resolve) {
            QList<QHostAddress> found = co_await resolve(host);
            addresses = found;
        } else {
            QList<QHostAddress> found = co_await systemResolve(host);
            addresses = found;
        }
    }
    // Every address must pass: a name that also points inside is refused as a whole.
    if (addresses.isEmpty())
        co_return std::nullopt;
    for (const QHostAddress &a : addresses)
        if (adresseRefusee(a))
            co_return std::nullopt;
    const bool tls = url.scheme() == QLatin1String("https");
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    auto [address, dialPort] =
        dialer_ ? dialer_(addresses.first(), port) : std::pair{addresses.first(), port};
    QSslSocket socket;
    if (tls)
        socket.connectToHostEncrypted(address.toString(), dialPort,
                                      host);  // certificate of the host
    else
        socket.connectToHost(address, dialPort);
    auto io = qCoro(socket);
    if (tls) {
        if (!co_await io.waitForConnected(4000))
            co_return std::nullopt;
        if (!socket.isEncrypted()) {
            const auto done =
                co_await qCoro(&socket, &QSslSocket::encrypted, std::chrono::milliseconds(4000));
            if (!done || !socket.isEncrypted())
                co_return std::nullopt;
        }
    } else if (!co_await io.waitForConnected(4000)) {
        co_return std::nullopt;
    }
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request =
        "GET " + target + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() > 0)
        request += ':' + QByteArray::number(url.port());
    request += "\r\nUser-Agent: " + kUserAgent + "\r\nAccept: */*\r\nConnection: close\r\n";
    if (range)
        request += "Range: bytes=0-262143\r\n";
    request += "\r\n";
    socket.write(request);
    QByteArray raw;
    const qint64 cap = maxBytes + 65536;
    while (raw.size() <= cap) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            if (!co_await io.waitForReadyRead(5000))
                break;
        }
        raw += socket.read(cap + 1 - raw.size());
    }
    socket.abort();
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        co_return std::nullopt;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    Answer answer;
    answer.url = url;
    answer.status = statusLine.value(1).toInt();
    QByteArray location;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            answer.contentType = value;
        else if (name == "location")
            location = value;
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    QByteArray body = raw.mid(end + 4);
    if (chunked) {
        QByteArray decoded;
        qsizetype p = 0;
        while (p < body.size()) {
            const qsizetype eol = body.indexOf("\r\n", p);
            if (eol < 0)
                break;
            bool ok = false;
            const qsizetype len =
                body.mid(p, eol - p).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || len <= 0)
                break;
            decoded += body.mid(eol + 2, len);
            p = eol + 2 + len + 2;
        }
        body = decoded;
    }
    answer.body = body;
    if (answer.status >= 300 && answer.status < 400 && !location.isEmpty())
        answer.contentType = "redirect:" + location;
    co_return answer;
}

QCoro::Task<std::optional<LinkPreviewFetcher::Answer>> LinkPreviewFetcher::get(QUrl url, bool range,
                                                                               qint64 maxBytes)
{
    for (int hop = 0; hop <= kRedirects; ++hop) {
        std::optional<Answer> a = co_await once(url, range, maxBytes);
        if (!a)
            co_return std::nullopt;
        if (a->contentType.startsWith("redirect:")) {
            const QUrl next = url.resolved(QUrl::fromEncoded(a->contentType.mid(9)));
            if (next.scheme() != QLatin1String("https") && next.scheme() != QLatin1String("http"))
                co_return std::nullopt;
            url = next;
            continue;
        }
        if (a->status < 200 || a->status >= 400)
            co_return std::nullopt;
        co_return a;
    }
    co_return std::nullopt;  // more redirects than allowed
}

QCoro::Task<std::optional<LinkPreview>> LinkPreviewFetcher::fetch(QString link)
{
    if (const auto it = cache_.find(link); it != cache_.end()) {
        std::optional<LinkPreview> cached = it->second;
        co_return cached;
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || !url.userInfo().isEmpty() || hoteRefuse(url.host()))
        co_return std::nullopt;
    QPointer<LinkPreviewFetcher> self(this);
    std::optional<LinkPreview> preview;
    try {
        const auto page = co_await get(url, true, kPageBytes);
        if (!self)
            co_return std::nullopt;
        if (page && page->contentType.toLower().contains("html")) {
            const QString html = QString::fromUtf8(page->body.left(kPageBytes));
            auto title = metaValue(html, QStringLiteral("og:title"));
            if (!title)
                title = metaValue(html, QStringLiteral("twitter:title"));
            if (!title)
                title = titreDe(html);
            auto description = metaValue(html, QStringLiteral("og:description"));
            if (!description)
                description = metaValue(html, QStringLiteral("description"));
            if (!description)
                description = metaValue(html, QStringLiteral("twitter:description"));
            const auto site = metaValue(html, QStringLiteral("og:site_name"));
            auto image = metaValue(html, QStringLiteral("og:image"));
            if (!image)
                image = metaValue(html, QStringLiteral("twitter:image"));
            if (title || description) {
                LinkPreview p;
                p.url = link;
                if (title)
                    p.title = raccourcir(*title, LinkPreview::kMaxTitle);
                if (description)
                    p.description = raccourcir(*description, LinkPreview::kMaxDescription);
                if (site)
                    p.site = raccourcir(*site, LinkPreview::kMaxSite);
                if (image) {
                    const QUrl imageUrl = page->url.resolved(QUrl(*image));
                    if ((imageUrl.scheme() == QLatin1String("https")
                         || imageUrl.scheme() == QLatin1String("http"))
                        && !hoteRefuse(imageUrl.host())) {
                        const auto picture = co_await get(imageUrl, false, kImageBytes);
                        if (!self)
                            co_return std::nullopt;
                        if (picture && picture->body.size() < kImageBytes) {
                            QByteArray body = picture->body;
                            p.thumb = co_await MediaPrep::thumbOf(std::move(body));
                            if (!self)
                                co_return std::nullopt;
                        }
                    }
                }
                preview = p;
            }
        }
    } catch (...) {
        preview.reset();
    }
    cache_[link] = preview;
    co_return preview;
}

std::optional<QByteArray> thumbOf(const QByteArray &imageBytes)
{
    return MediaPrep::thumbNow(imageBytes);
}

}  // namespace brivo::chat
