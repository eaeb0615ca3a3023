#include "core/api/http_types.h"

namespace brivo {

std::optional<QByteArray> findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

void removeHeader(HeaderList &headers, const QByteArray &name)
{
    headers.removeIf([&name](const QPair<QByteArray, QByteArray> &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void setHeader(HeaderList &headers, const QByteArray &name, const QByteArray &value)
{
    removeHeader(headers, name);
    headers.append(qMakePair(name, value));
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    MultipartPart part;
    part.name = name;
    part.value = value;
    parts.append(part);
}

void MultipartForm::addFile(const QString &name, const QString &fileName,
                            const QByteArray &contentType, const QByteArray &data)
{
    MultipartPart part;
    part.name = name;
    part.fileName = fileName;
    part.contentType = contentType;
    part.data = data;
    parts.append(part);
}

QUrl HttpRequest::url() const
{
    QUrl target(path, QUrl::TolerantMode);
    if (target.scheme().isEmpty()) {
        // Joined by text, not resolved: resolving would drop the base's own path.
        QString base = baseUrl.toString(QUrl::FullyEncoded);
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QString rest = path;
        if (!rest.startsWith(QLatin1Char('/')))
            rest.prepend(QLatin1Char('/'));
        target = QUrl(base + rest, QUrl::TolerantMode);
    }
    if (!query.isEmpty()) {
        QByteArray q = target.query(QUrl::FullyEncoded).toLatin1();
        for (const auto &[name, value] : query) {
            if (!q.isEmpty())
                q += '&';
            q += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        target.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    }
    return target;
}

QString HttpRequest::urlPath() const { return url().path(QUrl::FullyEncoded); }

HttpError::HttpError(HttpRequest request, std::optional<HttpResponse> response, HttpErrorKind kind,
                     QString message)
    : request_(std::move(request)), response_(std::move(response)), kind_(kind)
{
    what_ = QStringLiteral("HttpError(%1 %2): %3")
                .arg(response_ ? response_->status : 0)
                .arg(QString::fromLatin1(request_.method), message)
                .toStdString();
}

}  // namespace brivo
