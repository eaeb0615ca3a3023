#include "features/chat/core/media_prep.h"

#include "core/json/brivo_json.h"
#include "features/chat/core/piece_drive.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace brivo::chat {

Q_LOGGING_CATEGORY(lcMedia, "brivo.chat.media")

namespace {

std::shared_ptr<CompresseurVideo> &compresseurCourant()
{
    static std::shared_ptr<CompresseurVideo> c = std::make_shared<CompresseurFfmpeg>();
    return c;
}

std::optional<QByteArray> lireTout(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// A local file as ffmpeg reads it: never taken for another protocol ("http:", "concat:"…) or
// an option.
QString fichierLocal(const QString &path)
{
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

// A program run to its end on a worker, with a deadline and a cap on what it writes.
struct Sortie {
    bool ok = false;
    QByteArray out;
};

Sortie lancer(const QString &program, const QStringList &args, int deadlineMs, qint64 maxOut)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    Sortie s;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        s.out += p.readAllStandardOutput();
        if (s.out.size() > maxOut || t.elapsed() > deadlineMs) {
            p.kill();
            p.waitForFinished(5000);
            return {};
        }
    }
    s.out += p.readAllStandardOutput();
    s.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && s.out.size() <= maxOut;
    return s;
}

std::optional<MediaInfo> sonde(const QString &source)
{
    const Sortie s =
        lancer(QStringLiteral("ffprobe"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                QStringLiteral("stream=width,height:format=duration"), QStringLiteral("-of"),
                QStringLiteral("json"), fichierLocal(source)},
               30000, 1 << 20);
    if (!s.ok)
        return std::nullopt;
    const auto json = parseJson(s.out);
    if (!json || !json->is_object())
        return std::nullopt;
    MediaInfo info;
    if (const auto streams = json->find("streams");
        streams != json->end() && streams->is_array() && !streams->empty()) {
        const Json &v = streams->front();
        if (v.contains("width") && v["width"].is_number_integer())
            info.width = v["width"].get<int>();
        if (v.contains("height") && v["height"].is_number_integer())
            info.height = v["height"].get<int>();
    }
    if (const auto format = json->find("format"); format != json->end() && format->is_object()
                                                  && format->contains("duration")
                                                  && (*format)["duration"].is_string()) {
        bool ok = false;
        const double seconds = qs((*format)["duration"].get<std::string>()).toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds >= 0)
            info.durationMs = seconds * 1000.0;
    }
    return info;
}

struct Magie {
    qsizetype at;
    QByteArray bytes;
    const char *mime;
};

}  // namespace

// --- Outgoing ---

MediaItem Outgoing::preview() const
{
    MediaItem item;
    item.kind = kind;
    item.name = name;
    item.mime = mime;
    item.width = width;
    item.height = height;
    item.durationMs = durationMs;
    item.thumb = thumb;
    item.waveform = waveform;
    item.viewOnce = viewOnce;
    item.size = bytes.size();
    item.inlineBytes = bytes;
    return item;
}

QString Outgoing::drivePayload(std::int64_t fileId) const
{
    return buildDrivePayload(fileId, name, mime, size.value_or(bytes.size()),
                             mime.startsWith(QLatin1String("video/")) ? thumb : std::nullopt,
                             durationMs, width, height);
}

Outgoing Outgoing::viaDrive(QString path, MediaKind kind, QString mime, QString name,
                            std::int64_t size, std::optional<std::int64_t> durationMs,
                            std::optional<int> height, std::optional<QByteArray> thumb,
                            std::optional<int> width)
{
    Outgoing o;
    o.kind = kind;
    o.path = std::move(path);
    o.mime = std::move(mime);
    o.name = std::move(name);
    o.size = size;
    o.durationMs = durationMs;
    o.height = height;
    o.thumb = std::move(thumb);
    o.width = width;
    return o;
}

// --- the ffmpeg compressor ---

QCoro::Task<std::optional<MediaInfo>> CompresseurFfmpeg::compresser(QString source, QString target)
{
    auto future = QtConcurrent::run([source, target]() -> std::optional<MediaInfo> {
        // Metadata (place, device) is left out of the copy.
        const Sortie s = lancer(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-nostdin"),
                                 QStringLiteral("-y"),
                                 QStringLiteral("-v"),
                                 QStringLiteral("error"),
                                 QStringLiteral("-i"),
                                 fichierLocal(source),
                                 QStringLiteral("-map_metadata"),
                                 QStringLiteral("-1"),
                                 QStringLiteral("-c:v"),
                                 QStringLiteral("libx264"),
                                 QStringLiteral("-preset"),
                                 QStringLiteral("veryfast"),
                                 QStringLiteral("-crf"),
                                 QStringLiteral("28"),
                                 QStringLiteral("-pix_fmt"),
                                 QStringLiteral("yuv420p"),
                                 QStringLiteral("-vf"),
                                 QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2"),
                                 QStringLiteral("-c:a"),
                                 QStringLiteral("aac"),
                                 QStringLiteral("-movflags"),
                                 QStringLiteral("+faststart"),
                                 QStringLiteral("-f"),
                                 QStringLiteral("mp4"),
                                 fichierLocal(target)},
                                30 * 60 * 1000, 1 << 20);
        if (!s.ok || !QFileInfo(target).isFile()) {
            QFile::remove(target);
            return std::nullopt;
        }
        return sonde(target).value_or(MediaInfo{});
    });
    co_return co_await future;
}

QCoro::Task<std::optional<QByteArray>> CompresseurFfmpeg::image(QString source,
                                                                std::int64_t positionMs,
                                                                int quality)
{
    auto future = QtConcurrent::run([source, positionMs, quality]() -> std::optional<QByteArray> {
        const Sortie s =
            lancer(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                    QStringLiteral("-ss"), QString::number(double(positionMs) / 1000.0, 'f', 3),
                    QStringLiteral("-i"), fichierLocal(source), QStringLiteral("-frames:v"),
                    QStringLiteral("1"), QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                    QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-f"),
                    QStringLiteral("image2pipe"), QStringLiteral("-")},
                   60000, 256 << 20);
        if (!s.ok || s.out.isEmpty())
            return std::nullopt;
        QImage frame;
        if (!frame.loadFromData(s.out, "PNG"))
            return std::nullopt;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.save(&buffer, "JPEG", quality))
            return std::nullopt;
        return jpeg;
    });
    co_return co_await future;
}

QCoro::Task<std::optional<MediaInfo>> CompresseurFfmpeg::information(QString source)
{
    auto future = QtConcurrent::run([source]() { return sonde(source); });
    co_return co_await future;
}

// --- MediaPrep ---

void MediaPrep::setCompresseur(std::shared_ptr<CompresseurVideo> compresseur)
{
    compresseurCourant() =
        compresseur ? std::move(compresseur) : std::make_shared<CompresseurFfmpeg>();
}

CompresseurVideo &MediaPrep::compresseur() { return *compresseurCourant(); }

QString MediaPrep::_nom(const QString &path, const QString &extension)
{
    QString name = path.section(u'/', -1);
    if (!name.contains(u'.'))
        name += u'.' + extension;
    return name;
}

std::optional<std::pair<int, int>> MediaPrep::_dimensions(const QByteArray &image)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage first = reader.read();
    if (first.isNull())
        return std::nullopt;
    return std::pair{first.width(), first.height()};
}

std::optional<QByteArray> MediaPrep::jpeg(const QByteArray &image, int minWidth, int minHeight,
                                          int quality)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture is turned as its EXIF says before the metadata is dropped.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 200'000'000)
        return std::nullopt;
    QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    const double scale =
        std::max(double(minWidth) / picture.width(), double(minHeight) / picture.height());
    if (scale < 1.0)
        picture = picture.scaled(std::max(1, int(std::lround(picture.width() * scale))),
                                 std::max(1, int(std::lround(picture.height() * scale))),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, picture);
        picture = flat;
    }
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    if (!picture.save(&target, "JPEG", quality))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> MediaPrep::thumbNow(const QByteArray &image)
{
    auto out = jpeg(image, 48, 48, 45);
    if (!out || out->size() > kMaxThumb)
        return std::nullopt;
    return out;
}

QByteArray MediaPrep::posterNow(const QByteArray &image)
{
    static const std::pair<int, int> tries[] = {{480, 72}, {480, 58}, {360, 60}, {280, 55}};
    for (const auto &[side, quality] : tries) {
        const auto out = jpeg(image, side, side, quality);
        if (!out)
            break;
        if (out->size() <= kMaxPoster)
            return *out;
    }
    return thumbNow(image).value_or(QByteArray());
}

QCoro::Task<std::optional<QByteArray>> MediaPrep::thumbOf(QByteArray image)
{
    auto future = QtConcurrent::run([image = std::move(image)]() { return thumbNow(image); });
    co_return co_await future;
}

QCoro::Task<QByteArray> MediaPrep::posterOf(QByteArray image)
{
    auto future = QtConcurrent::run([image = std::move(image)]() { return posterNow(image); });
    co_return co_await future;
}

QString MediaPrep::mimeOf(const QString &name, const QByteArray &head)
{
    static const Magie table[] = {
        {0, QByteArray("%PDF", 4), "application/pdf"},
        {0, QByteArray("%!", 2), "application/postscript"},
        {0, QByteArray("GIF87a", 6), "image/gif"},
        {0, QByteArray("GIF89a", 6), "image/gif"},
        {0, QByteArray("\xFF\xD8\xFF", 3), "image/jpeg"},
        {0, QByteArray("\x89PNG\r\n\x1A\n", 8), "image/png"},
        {0, QByteArray("II*\0", 4), "image/tiff"},
        {0, QByteArray("MM\0*", 4), "image/tiff"},
        {0, QByteArray("BM", 2), "image/bmp"},
        {0, QByteArray("fLaC", 4), "audio/x-flac"},
        {0, QByteArray("ID3", 3), "audio/mpeg"},
        {0, QByteArray("OggS", 4), "audio/ogg"},
        {0, QByteArray("\x1A\x45\xDF\xA3", 4), "video/webm"},
    };
    for (const Magie &m : table)
        if (head.size() >= m.at + m.bytes.size() && head.mid(m.at, m.bytes.size()) == m.bytes)
            return QString::fromLatin1(m.mime);
    if (head.size() >= 12 && head.startsWith("RIFF")) {
        const QByteArray form = head.mid(8, 4);
        if (form == "WEBP")
            return QStringLiteral("image/webp");
        if (form == "WAVE")
            return QStringLiteral("audio/x-wav");
        if (form == "AVI ")
            return QStringLiteral("video/x-msvideo");
    }
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp") {
        const QByteArray brand = head.mid(8, 4);
        if (brand == "heic" || brand == "heix" || brand == "mif1")
            return QStringLiteral("image/heic");
        if (brand == "qt  ")
            return QStringLiteral("video/quicktime");
        if (brand == "M4A ")
            return QStringLiteral("audio/mp4");
        return QStringLiteral("video/mp4");
    }
    return mimeByExtension(name, QStringLiteral("application/octet-stream"));
}

QString MediaPrep::mimeByExtension(const QString &name, const QString &fallback)
{
    if (!name.contains(u'.'))
        return fallback;
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return fallback;
    return type.name();
}

QCoro::Task<Outgoing> MediaPrep::image(QString path)
{
    auto future = QtConcurrent::run([path]() {
        QByteArray bytes = lireTout(path).value_or(QByteArray());
        if (auto encoded = jpeg(bytes, 1600, 1600, 82))
            bytes = std::move(*encoded);
        Outgoing o;
        o.kind = MediaKind::image;
        if (const auto d = _dimensions(bytes)) {
            o.width = d->first;
            o.height = d->second;
        }
        o.name = _nom(path, QStringLiteral("jpg"));
        o.thumb = thumbNow(bytes);
        o.mime = QStringLiteral("image/jpeg");
        o.bytes = std::move(bytes);
        return o;
    });
    co_return co_await future;
}

QCoro::Task<AfficheDrive> MediaPrep::afficheDrive(QString path, std::optional<MediaInfo> info)
{
    AfficheDrive a;
    std::optional<QByteArray> frame = co_await compresseur().image(path, 0, 90);
    if (frame) {
        QByteArray poster = co_await posterOf(*frame);
        if (!poster.isEmpty())
            a.thumb = std::move(poster);
    }
    if (!info)
        info = co_await compresseur().information(path);
    if (const auto d = a.thumb ? _dimensions(*a.thumb) : std::nullopt) {
        a.width = d->first;
        a.height = d->second;
    } else if (info) {
        a.width = info->width;
        a.height = info->height;
    }
    if (info && info->durationMs)
        a.durationMs = std::llround(*info->durationMs);
    co_return a;
}

QCoro::Task<Outgoing> MediaPrep::video(QString path)
{
    const qint64 sourceSize = QFileInfo(path).size();
    std::optional<MediaInfo> info;
    std::optional<QString> compressed;
    if (sourceSize <= kMaxCompression) {
        // The compressed copy is an MP4 whatever the source was.
        const QString target = CopieEnvoi::nouveauChemin(
            QFileInfo(_nom(path, QStringLiteral("mp4"))).completeBaseName()
            + QStringLiteral(".mp4"));
        if (!target.isEmpty()) {
            info = co_await compresseur().compresser(path, target);
            if (info)
                compressed = target;
        }
    }
    const QString used = compressed.value_or(path);
    const qint64 size = QFileInfo(used).size();
    const QString name = _nom(path, QStringLiteral("mp4"));
    if (size > kMaxBlob) {
        const AfficheDrive a = co_await afficheDrive(used, info);
        co_return Outgoing::viaDrive(used, MediaKind::video,
                                     mimeByExtension(used, QStringLiteral("video/mp4")), name, size,
                                     a.durationMs, a.height, a.thumb, a.width);
    }
    auto future = QtConcurrent::run([used]() { return lireTout(used); });
    const std::optional<QByteArray> bytes = co_await future;
    if (compressed)
        CopieEnvoi::liberer(*compressed);
    std::optional<QByteArray> frame = co_await compresseur().image(path, 0, 90);
    Outgoing o;
    o.kind = MediaKind::video;
    o.bytes = bytes.value_or(QByteArray());
    o.name = name;
    o.mime = QStringLiteral("video/mp4");
    const auto d = frame ? _dimensions(*frame) : std::nullopt;
    if (info && (info->width || info->height)) {
        o.width = info->width;
        o.height = info->height;
    } else if (d) {
        o.width = d->first;
        o.height = d->second;
    }
    if (info && info->durationMs)
        o.durationMs = std::llround(*info->durationMs);
    if (frame)
        o.thumb = co_await posterOf(*frame);
    co_return o;
}

QCoro::Task<Outgoing> MediaPrep::voice(QString path, std::int64_t durationMs,
                                       std::vector<int> waveform)
{
    auto future = QtConcurrent::run([path]() { return lireTout(path); });
    Outgoing o;
    o.kind = MediaKind::voice;
    o.bytes = (co_await future).value_or(QByteArray());
    o.name = QStringLiteral("vocal.m4a");
    o.mime = QStringLiteral("audio/mp4");
    o.durationMs = durationMs;
    o.waveform = std::move(waveform);
    co_return o;
}

QCoro::Task<Outgoing> MediaPrep::file(QString path, std::optional<QString> given)
{
    const QString name = given.value_or(path.section(u'/', -1));
    const qint64 size = QFileInfo(path).size();
    if (size > kMaxBlob) {
        const QString mime = mimeByExtension(name, QStringLiteral("application/octet-stream"));
        AfficheDrive a;
        if (mime.startsWith(QLatin1String("video/")))
            a = co_await afficheDrive(path);
        co_return Outgoing::viaDrive(path, MediaKind::file, mime, name, size, a.durationMs,
                                     a.height, a.thumb, a.width);
    }
    auto future = QtConcurrent::run([path, name]() {
        Outgoing o;
        o.kind = MediaKind::file;
        o.name = name;
        o.bytes = lireTout(path).value_or(QByteArray());
        o.mime = mimeOf(name, o.bytes.left(32));
        if (o.mime.startsWith(QLatin1String("image/")))
            o.thumb = thumbNow(o.bytes);
        return o;
    });
    co_return co_await future;
}

}  // namespace brivo::chat
