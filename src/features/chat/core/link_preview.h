#pragma once

// Previews of the web links written in messages, fetched on the sender's machine from public
// hosts only. Every address a name resolves to is classified (loopback, private, link-local,
// unique-local, shared CGNAT, IPv4-mapped, multicast, unspecified); the connection goes to a
// vetted address itself, each redirect is checked again, and no credential or cookie is sent.

#include "features/chat/core/content.h"

#include <QHostAddress>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

namespace brivo::chat {

class LinkPreviewFetcher final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPageBytes = 262144;
    static constexpr qint64 kImageBytes = 3145728;
    static constexpr int kRedirects = 4;
    static inline const QByteArray kUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) DadidIDI-LinkPreview";

    static LinkPreviewFetcher &instance();

    // A preview of the link, or none; never fails.
    QCoro::Task<std::optional<LinkPreview>> fetch(QString link);

    [[nodiscard]] static bool adresseRefusee(const QHostAddress &address);
    // Refused from its name alone ("localhost", ".local", a refused literal address).
    [[nodiscard]] static bool hoteRefuse(const QString &host);

    // Page reading (pure).
    [[nodiscard]] static std::optional<QString> metaValue(const QString &html, const QString &name);
    [[nodiscard]] static QString decodeEntities(const QString &text);
    [[nodiscard]] static QString raccourcir(const QString &text, int n);
    [[nodiscard]] static std::optional<QString> titreDe(const QString &html);

    using Resolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;
    // Where a vetted address is reached (tests point public test addresses at a local server).
    using Dialer = std::function<std::pair<QHostAddress, quint16>(QHostAddress, quint16)>;
    void setNetwork(Resolver resolver, Dialer dialer);
    void clearCache() { cache_.clear(); }

private:
    LinkPreviewFetcher() = default;
    struct Answer {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
        QUrl url;
    };
    QCoro::Task<std::optional<Answer>> get(QUrl url, bool range, qint64 maxBytes);
    QCoro::Task<std::optional<Answer>> once(QUrl url, bool range, qint64 maxBytes);

    std::map<QString, std::optional<LinkPreview>> cache_;
    Resolver resolver_;
    Dialer dialer_;
};

// A 48-pixel JPEG thumbnail of at most 8,192 bytes, or none.
[[nodiscard]] std::optional<QByteArray> thumbOf(const QByteArray &imageBytes);

}  // namespace brivo::chat
