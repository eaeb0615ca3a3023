#pragma once

// Files chosen by the user made ready to send: pictures re-encoded as JPEG (orientation applied,
// metadata dropped), videos compressed to MP4 with their poster and measures, voice notes and
// any file; above 25 MiB an attachment goes through the drive instead of a chat blob.

#include "features/chat/core/content.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace brivo::chat {

// One prepared attachment.
struct Outgoing {
    MediaKind kind = MediaKind::file;
    QByteArray bytes;  // empty for a drive-bound attachment
    QString name;
    QString mime;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<std::int64_t> durationMs;
    std::optional<QByteArray> thumb;
    std::vector<int> waveform;
    bool viewOnce = false;
    std::optional<QString> path;  // set: the file at this path goes through the drive
    std::optional<std::int64_t> size;

    [[nodiscard]] MediaItem preview() const;
    [[nodiscard]] QString drivePayload(std::int64_t fileId) const;
    [[nodiscard]] static Outgoing viaDrive(QString path, MediaKind kind, QString mime, QString name,
                                           std::int64_t size,
                                           std::optional<std::int64_t> durationMs = {},
                                           std::optional<int> height = {},
                                           std::optional<QByteArray> thumb = {},
                                           std::optional<int> width = {});
};

// What a video compressor reports of a video.
struct MediaInfo {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<double> durationMs;
};

// The platform's video compressor.
class CompresseurVideo {
public:
    virtual ~CompresseurVideo() = default;
    // An MP4 of the video at `target` with its information, or none.
    virtual QCoro::Task<std::optional<MediaInfo>> compresser(QString source, QString target) = 0;
    // The frame at a position as JPEG bytes at a quality, or none.
    virtual QCoro::Task<std::optional<QByteArray>> image(QString source, std::int64_t positionMs,
                                                         int quality) = 0;
    virtual QCoro::Task<std::optional<MediaInfo>> information(QString source) = 0;
};

// The compressor over the ffmpeg and ffprobe programs; bounded in time and output.
class CompresseurFfmpeg final : public CompresseurVideo {
public:
    QCoro::Task<std::optional<MediaInfo>> compresser(QString source, QString target) override;
    QCoro::Task<std::optional<QByteArray>> image(QString source, std::int64_t positionMs,
                                                 int quality) override;
    QCoro::Task<std::optional<MediaInfo>> information(QString source) override;
};

struct AfficheDrive {
    std::optional<std::int64_t> durationMs;
    std::optional<int> height;
    std::optional<QByteArray> thumb;
    std::optional<int> width;
};

class MediaPrep final {
public:
    static constexpr qint64 kMaxBlob = 26214400;          // 25 MiB: larger goes through the drive
    static constexpr qint64 kMaxCompression = 524288000;  // 500 MiB: larger is sent as it is
    static constexpr int kMaxThumb = 8192;
    static constexpr int kMaxPoster = 28672;

    MediaPrep() = delete;

    static QCoro::Task<Outgoing> image(QString path);
    static QCoro::Task<Outgoing> video(QString path);
    static QCoro::Task<Outgoing> voice(QString path, std::int64_t durationMs,
                                       std::vector<int> waveform);
    static QCoro::Task<Outgoing> file(QString path, std::optional<QString> name = std::nullopt);
    static QCoro::Task<std::optional<QByteArray>> thumbOf(QByteArray image);
    static QCoro::Task<QByteArray> posterOf(QByteArray image);
    static QCoro::Task<AfficheDrive> afficheDrive(QString path,
                                                  std::optional<MediaInfo> info = std::nullopt);

    // The same work on the calling thread.
    [[nodiscard]] static std::optional<QByteArray> thumbNow(const QByteArray &image);
    [[nodiscard]] static QByteArray posterNow(const QByteArray &image);
    // JPEG at a quality, scaled down while still covering min × min; none when undecodable.
    [[nodiscard]] static std::optional<QByteArray> jpeg(const QByteArray &image, int minWidth,
                                                        int minHeight, int quality);
    [[nodiscard]] static QString _nom(const QString &path, const QString &extension);
    [[nodiscard]] static std::optional<std::pair<int, int>> _dimensions(const QByteArray &image);
    // Magic numbers of the first 32 bytes first, then the name's extension.
    [[nodiscard]] static QString mimeOf(const QString &name, const QByteArray &head);
    [[nodiscard]] static QString mimeByExtension(const QString &name, const QString &fallback);

    static void setCompresseur(std::shared_ptr<CompresseurVideo> compresseur);
    [[nodiscard]] static CompresseurVideo &compresseur();
};

}  // namespace brivo::chat
