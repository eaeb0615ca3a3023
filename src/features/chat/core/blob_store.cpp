#include "features/chat/core/blob_store.h"

#include "core/api/shared_pending.h"
#include "core/crypto/e2ee_helper.h"
#include "core/storage/fichiers_prives.h"
#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_db.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace brivo::chat {

namespace {

// True when path lies strictly under root, both made canonical (links resolved).
bool sousRacine(const QString &root, const QString &path)
{
    const QString r = QFileInfo(root).canonicalFilePath();
    const QFileInfo p(path);
    const QString dir = p.absoluteDir().canonicalPath();
    if (r.isEmpty() || dir.isEmpty())
        return false;
    return dir == r || dir.startsWith(r + u'/');
}

QString familyOf(MediaKind kind)
{
    switch (kind) {
    case MediaKind::image:
    case MediaKind::sticker: return QStringLiteral("photos");
    case MediaKind::voice: return QStringLiteral("voice");
    case MediaKind::video:
    case MediaKind::vnote: return QStringLiteral("videos");
    case MediaKind::file: return QStringLiteral("files");
    }
    return QStringLiteral("files");
}

}  // namespace

BlobStore &BlobStore::instance()
{
    static BlobStore *store = new BlobStore();
    return *store;
}

bool BlobStore::idSur(const QString &id)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return shape.match(id).hasMatch();
}

QString BlobStore::nomSur(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\')
            out += u'_';
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out += c;
    }
    out = out.trimmed().left(120);
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("fichier") : out;
}

std::optional<QString> BlobStore::fichierDisque(const QString &id)
{
    const auto scope = ChatDb::portee();
    if (!scope || !idSur(id))
        return std::nullopt;
    return ChatDb::racine() + QStringLiteral("/brivo_chat_blobs/") + *scope + u'/' + id;
}

QString BlobStore::dossierTemporaire()
{
    const QString user = ChatDb::portee().value_or(QStringLiteral("anonyme"));
    return QDir::tempPath() + QStringLiteral("/brivo_chat/") + user;
}

std::optional<QByteArray> BlobStore::memoryHit(const MediaItem &item) const
{
    if (item.inlineBytes)
        return item.inlineBytes;
    if (!item.blob)
        return std::nullopt;
    for (const auto &entry : cache_)
        if (entry.first == item.blob->id)
            return entry.second;
    return std::nullopt;
}

void BlobStore::retenir(const QString &id, const QByteArray &bytes)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == id) {
            total_ -= it->second.size();
            cache_.erase(it);
            break;
        }
    if (bytes.size() > kMaxKept)
        return;
    cache_.emplace_back(id, bytes);
    total_ += bytes.size();
    while (total_ > kMaxTotal && !cache_.empty()) {
        total_ -= cache_.front().second.size();
        cache_.pop_front();
    }
}

QCoro::Task<std::optional<QByteArray>> BlobStore::bytes(MediaItem item)
{
    if (item.inlineBytes) {
        std::optional<QByteArray> inlined = item.inlineBytes;
        co_return inlined;
    }
    if (!item.blob || !idSur(item.blob->id))
        co_return std::nullopt;
    const QString id = item.blob->id;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == id) {
            cache_.splice(cache_.end(), cache_, it);
            std::optional<QByteArray> hit = cache_.back().second;
            co_return hit;
        }
    if (const auto running = downloads_.find(id); running != downloads_.end()) {
        auto pending = running->second;
        std::optional<QByteArray> shared = co_await pending->wait();
        co_return shared;
    }
    auto pending = SharedPending<std::optional<QByteArray>>::create();
    downloads_[id] = pending;
    std::optional<QByteArray> result;
    try {
        result = co_await charger(*item.blob);
    } catch (...) {
        result.reset();
    }
    if (const auto it = downloads_.find(id); it != downloads_.end() && it->second == pending)
        downloads_.erase(it);
    pending->complete(result);
    co_return result;
}

QCoro::Task<std::optional<QByteArray>> BlobStore::charger(BlobRef ref)
{
    QByteArray encrypted;
    const auto file = fichierDisque(ref.id);
    if (file && QFileInfo::exists(*file)) {
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        encrypted = f.readAll();
    } else {
        emit progressChanged(ref.id, 0.0);
        HttpRequest req;
        req.path = QStringLiteral("/chat/blobs/")
                   + QString::fromLatin1(QUrl::toPercentEncoding(ref.id)) + u'/';
        req.responseType = ResponseType::Bytes;
        req.receiveTimeoutMs = 600000;
        bool failed = false;
        try {
            HttpResponse r = co_await chatClient()->fetch(std::move(req));
            encrypted = r.bytes;
        } catch (...) {
            failed = true;
        }
        emit progressChanged(ref.id, 1.0);
        if (failed)
            co_return std::nullopt;
        if (ref.sha256) {
            const auto digest = E2eeHelper::toBase64(E2eeHelper::sha256(encrypted));
            if (digest != *ref.sha256)
                co_return std::nullopt;  // altered on the way: nothing is written
        }
        if (file) {
            const QString root = ChatDb::racine() + QStringLiteral("/brivo_chat_blobs");
            const QString folder = QFileInfo(*file).absolutePath();
            if (creerDossierPrive(ChatDb::racine(), folder) && sousRacine(root, *file))
                (void)ecrireFichierPrive(*file, encrypted);
        }
    }
    const auto plain = co_await ChatCrypto::decryptFile(encrypted, ref.key, ref.iv);
    if (plain)
        retenir(ref.id, *plain);
    co_return plain;
}

QCoro::Task<bool> BlobStore::isLocal(MediaItem item)
{
    if (item.inlineBytes)
        co_return true;
    if (!item.blob)
        co_return false;
    if (memoryHit(item))
        co_return true;
    const auto file = fichierDisque(item.blob->id);
    co_return file &&QFileInfo::exists(*file);
}

QCoro::Task<bool> BlobStore::shouldAutoDownload(MediaItem item)
{
    if (item.inlineBytes)
        co_return true;
    const QString family = familyOf(item.kind);
    AutoDl p = (family == QLatin1String("photos") || family == QLatin1String("voice"))
                   ? AutoDl::always
                   : AutoDl::wifi;
    if (policy)
        p = policy(family);
    if (p == AutoDl::always)
        co_return true;
    if (p == AutoDl::never || !wifiOrEthernet)
        co_return false;
    try {
        const bool up = co_await wifiOrEthernet();
        co_return up;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<BlobRef> BlobStore::upload(ConvKey key, QByteArray plain,
                                       std::function<void(double)> progress)
{
    const EncryptedFile f = co_await ChatCrypto::encryptFile(plain);
    MultipartForm form;
    form.addField(QStringLiteral("conversation"), key.genre() + u':' + QString::number(key.id));
    form.addFile(QStringLiteral("file"), QStringLiteral("blob"), "application/octet-stream",
                 f.data);
    HttpRequest req;
    req.method = "POST";
    req.path = QStringLiteral("/chat/blobs/");
    req.body = std::move(form);
    req.receiveTimeoutMs = 120000;
    if (progress)
        progress(0.0);
    HttpResponse r = co_await chatClient()->fetch(std::move(req));
    if (progress)
        progress(1.0);
    const Json answer = r.json.value_or(Json());
    const auto it = answer.find("id");
    if (it == answer.end() || !it->is_string() || !idSur(qs(it->get<std::string>())))
        throw ChatDbError("identifiant de fichier illisible");
    BlobRef ref{qs(it->get<std::string>()), f.key, f.iv, f.data.size(), f.sha256};
    if (const auto file = fichierDisque(ref.id)) {
        const QString folder = QFileInfo(*file).absolutePath();
        if (creerDossierPrive(ChatDb::racine(), folder))
            (void)ecrireFichierPrive(*file, f.data);
    }
    retenir(ref.id, plain);
    co_return ref;
}

QCoro::Task<std::optional<QString>> BlobStore::tempFile(MediaItem item)
{
    const auto data = co_await bytes(item);
    if (!data)
        co_return std::nullopt;
    const QString root = dossierTemporaire();
    QString keyPart = item.cacheKey();
    if (!idSur(keyPart))
        keyPart = nomSur(keyPart).replace(u'.', u'_');
    const QString folder = root + u'/' + keyPart;
    const QString path = folder + u'/' + nomSur(item.name);
    if (!creerDossierPrive(QDir::tempPath(), folder) || !sousRacine(root, path))
        co_return std::nullopt;
    if (!QFileInfo::exists(path)) {
        if (!ecrireFichierPrive(path, *data))
            co_return std::nullopt;
        temps_.push_back(path);
    }
    std::optional<QString> out = path;
    co_return out;
}

std::optional<QString> BlobStore::copieTemporaire(const QByteArray &bytes, const QString &name)
{
    const QString root = dossierTemporaire();
    const QString folder = root + QStringLiteral("/partage-")
                           + QString::fromLatin1(ChatCrypto::randomBytes(8).toHex());
    const QString path = folder + u'/' + nomSur(name);
    if (!creerDossierPrive(QDir::tempPath(), folder) || !sousRacine(root, path)
        || !ecrireFichierPrive(path, bytes))
        return std::nullopt;
    temps_.push_back(path);
    return path;
}

QCoro::Task<void> BlobStore::purgeTemp()
{
    const QString root = dossierTemporaire();
    for (const QString &path : temps_) {
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo::exists(folder) && sousRacine(root, folder + QStringLiteral("/x")))
            QDir(folder).removeRecursively();
    }
    temps_.clear();
    co_return;
}

QCoro::Task<void> BlobStore::wipeAll()
{
    cache_.clear();
    total_ = 0;
    co_await purgeTemp();
    QDir blobs(ChatDb::racine() + QStringLiteral("/brivo_chat_blobs"));
    if (blobs.exists())
        blobs.removeRecursively();
}

}  // namespace brivo::chat
