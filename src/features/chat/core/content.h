#pragma once

// The payload of a chat message: the plaintext sealed into "encrypted_content". A bare text,
// or a compact JSON object with short keys for every other kind. One parser turns any
// plaintext into a content; builders write each payload; previews and search texts derive
// from a content. Pure functions: no I/O, nothing escapes.

#include "core/json/brivo_json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brivo::chat {

enum class MediaKind { image, video, file, voice, vnote, sticker };

[[nodiscard]] QString mediaKindName(MediaKind kind);
[[nodiscard]] std::optional<MediaKind> mediaKindFrom(const QString &name);

// One uploaded encrypted blob.
struct BlobRef {
    QString id;
    QByteArray key;         // 32 bytes, AES-256-GCM
    QByteArray iv;          // 12 bytes
    std::int64_t size = 0;  // encrypted size (ciphertext + tag)
    std::optional<QString> sha256;

    [[nodiscard]] static std::optional<BlobRef> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const BlobRef &) const = default;
};

struct MediaItem {
    MediaKind kind = MediaKind::file;
    std::optional<BlobRef> blob;
    std::optional<QByteArray> inlineBytes;
    QString name;
    QString mime = QStringLiteral("application/octet-stream");
    std::int64_t size = 0;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<std::int64_t> durationMs;
    std::optional<QByteArray> thumb;
    std::vector<int> waveform;
    bool viewOnce = false;
    bool viewReplay = false;

    // None when the object is not a media item; throws ContentTypeError when "n", "m" or a
    // two-element "dim" has the wrong type.
    [[nodiscard]] static std::optional<MediaItem> fromJson(const Json &object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString cacheKey() const;
    bool operator==(const MediaItem &) const = default;
};

struct LinkPreview {
    QString url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> site;
    std::optional<QByteArray> thumb;

    static constexpr int kMaxTitle = 140;
    static constexpr int kMaxDescription = 220;
    static constexpr int kMaxSite = 60;

    [[nodiscard]] static std::optional<LinkPreview> fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    bool operator==(const LinkPreview &) const = default;
};

struct AgentSignature {
    QString cle;
    QString prenom;
    QString pour;
    bool operator==(const AgentSignature &) const = default;
};

// A key of the payload had a JSON type the format does not allow.
struct ContentTypeError {};

enum class ContentType {
    text,
    media,
    album,
    sticker,
    gif,
    poll,
    location,
    contact,
    kanbanCard,
    driveFile,
    call,
    system,
    deleted,
    viewedOnce,
    error,
};

class ChatContent {
public:
    explicit ChatContent(ContentType type, std::optional<QString> fwd = std::nullopt)
        : type_(type), forwardedFrom_(std::move(fwd))
    {
    }
    virtual ~ChatContent() = default;
    [[nodiscard]] ContentType type() const { return type_; }
    // Absent: not forwarded; empty: forwarded without naming anybody.
    [[nodiscard]] const std::optional<QString> &forwardedFrom() const { return forwardedFrom_; }

    template <typename T>
    [[nodiscard]] const T *as() const
    {
        return type_ == T::kType ? static_cast<const T *>(this) : nullptr;
    }

private:
    ContentType type_;
    std::optional<QString> forwardedFrom_;
};

using ContentPtr = std::shared_ptr<const ChatContent>;

struct TextContent final : ChatContent {
    static constexpr ContentType kType = ContentType::text;
    TextContent(QString t, std::optional<LinkPreview> lp = {},
                std::optional<AgentSignature> ag = {}, std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)),
          text(std::move(t)),
          preview(std::move(lp)),
          agent(std::move(ag))
    {
    }
    QString text;
    std::optional<LinkPreview> preview;
    std::optional<AgentSignature> agent;
};

struct MediaContent final : ChatContent {
    static constexpr ContentType kType = ContentType::media;
    MediaContent(MediaItem i, std::optional<QString> c, std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)), item(std::move(i)), caption(std::move(c))
    {
    }
    MediaItem item;
    std::optional<QString> caption;
};

struct AlbumContent final : ChatContent {
    static constexpr ContentType kType = ContentType::album;
    AlbumContent(std::vector<MediaItem> i, std::optional<QString> c,
                 std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)), items(std::move(i)), caption(std::move(c))
    {
    }
    std::vector<MediaItem> items;
    std::optional<QString> caption;
};

struct StickerContent final : ChatContent {
    static constexpr ContentType kType = ContentType::sticker;
    StickerContent(QString u, std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)), url(std::move(u))
    {
    }
    QString url;
};

struct GifContent final : ChatContent {
    static constexpr ContentType kType = ContentType::gif;
    GifContent(QString u, std::optional<double> w, std::optional<double> h,
               std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)), url(std::move(u)), width(w), height(h)
    {
    }
    QString url;
    std::optional<double> width;
    std::optional<double> height;
};

struct PollContent final : ChatContent {
    static constexpr ContentType kType = ContentType::poll;
    PollContent(QString q, QStringList o, bool m, std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)),
          question(std::move(q)),
          options(std::move(o)),
          multi(m)
    {
    }
    QString question;
    QStringList options;
    bool multi = false;
};

struct LocationContent final : ChatContent {
    static constexpr ContentType kType = ContentType::location;
    LocationContent(double la, double ln, std::optional<QString> n, std::optional<QString> a,
                    std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)),
          lat(la),
          lng(ln),
          name(std::move(n)),
          address(std::move(a))
    {
    }
    double lat;
    double lng;
    std::optional<QString> name;
    std::optional<QString> address;
};

struct ContactContent final : ChatContent {
    static constexpr ContentType kType = ContentType::contact;
    ContactContent(QString n, QStringList p, QStringList e, std::optional<std::int64_t> u,
                   std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)),
          name(std::move(n)),
          phones(std::move(p)),
          emails(std::move(e)),
          userId(u)
    {
    }
    QString name;
    QStringList phones;
    QStringList emails;
    std::optional<std::int64_t> userId;
};

struct KanbanCardContent final : ChatContent {
    static constexpr ContentType kType = ContentType::kanbanCard;
    KanbanCardContent(Json o, std::optional<QString> fwd = {})
        : ChatContent(kType, std::move(fwd)), object(std::move(o))
    {
    }
    Json object;
    [[nodiscard]] bool estCompteRendu() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] std::optional<QString> url() const;
};

struct DriveFileContent final : ChatContent {
    static constexpr ContentType kType = ContentType::driveFile;
    DriveFileContent() : ChatContent(kType) {}
    std::int64_t fileId = 0;
    QString name = QStringLiteral("Fichier");
    std::int64_t size = 0;
    QString mime = QStringLiteral("application/octet-stream");
    std::optional<QByteArray> thumb;
    std::optional<std::int64_t> durationMs;
    std::optional<int> width;
    std::optional<int> height;
    [[nodiscard]] bool video() const { return mime.startsWith(QLatin1String("video/")); }
};

struct CallContent final : ChatContent {
    static constexpr ContentType kType = ContentType::call;
    CallContent() : ChatContent(kType) {}
    bool video = false;
    QString status = QStringLiteral("ended");
    std::int64_t duration = 0;
    bool groupCall = false;
    std::optional<QString> callId;
    std::int64_t participants = 0;
    [[nodiscard]] bool ongoing() const { return status == QLatin1String("ongoing"); }
};

struct SystemContent final : ChatContent {
    static constexpr ContentType kType = ContentType::system;
    explicit SystemContent(QString t) : ChatContent(kType), text(std::move(t)) {}
    QString text;
};

struct DeletedContent final : ChatContent {
    static constexpr ContentType kType = ContentType::deleted;
    DeletedContent() : ChatContent(kType) {}
    [[nodiscard]] static ContentPtr constant();
};

struct ViewedOnceContent final : ChatContent {
    static constexpr ContentType kType = ContentType::viewedOnce;
    ViewedOnceContent() : ChatContent(kType) {}
    [[nodiscard]] static ContentPtr constant();
};

struct ErrorContent final : ChatContent {
    static constexpr ContentType kType = ContentType::error;
    ErrorContent() : ChatContent(kType) {}
    static inline const QString kText = QStringLiteral("Message chiffré — clé indisponible");
    [[nodiscard]] QString text() const { return kText; }
    [[nodiscard]] static ContentPtr constant();
};

// The content of a decrypted plaintext (ErrorContent when absent). Never fails.
[[nodiscard]] ContentPtr parseChatContent(const std::optional<QString> &plaintext);

// Builders: the payload text to seal.
[[nodiscard]] QString buildTextPayload(const QString &text,
                                       const std::optional<LinkPreview> &preview = std::nullopt,
                                       const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildMediaPayload(const MediaItem &item,
                                        const std::optional<QString> &caption = std::nullopt,
                                        const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildAlbumPayload(const std::vector<MediaItem> &items,
                                        const std::optional<QString> &caption = std::nullopt,
                                        const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildGifPayload(const QString &url, std::optional<double> width = {},
                                      std::optional<double> height = {},
                                      const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildStickerPayload(
    const QString &url, const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildPollPayload(const QString &question, const QStringList &options,
                                       bool multi,
                                       const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildLocationPayload(
    const std::optional<QString> &address, const std::optional<QString> &name, double lat,
    double lng, const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildContactPayload(
    const QString &name, const QStringList &emails, const QStringList &phones,
    std::optional<std::int64_t> userId = std::nullopt,
    const std::optional<QString> &forwardedFrom = std::nullopt);
[[nodiscard]] QString buildDrivePayload(std::int64_t fileId, const QString &name,
                                        const QString &mime, std::int64_t size,
                                        const std::optional<QByteArray> &thumb = std::nullopt,
                                        std::optional<std::int64_t> durationMs = std::nullopt,
                                        std::optional<int> width = std::nullopt,
                                        std::optional<int> height = std::nullopt);
[[nodiscard]] std::optional<QString> buildForwardPayload(const ChatContent &content);

[[nodiscard]] std::optional<QString> previewOfContent(const ChatContent &content);
[[nodiscard]] QString callLabel(bool group, const QString &status, bool video);
[[nodiscard]] QString searchableText(const ChatContent &content);
[[nodiscard]] QStringList blobIdsOf(const ChatContent &content);
// " (m:ss)" of a duration in milliseconds; empty when absent, zero or negative.
[[nodiscard]] QString durationSuffix(std::optional<std::int64_t> ms);

// A payload object as its text: compact, keys in order, integral reals written as integers.
[[nodiscard]] QString payloadText(const Json &object);
// A real number as a payload writes it: an integral value as an integer.
[[nodiscard]] Json payloadNumber(double value);

}  // namespace brivo::chat
