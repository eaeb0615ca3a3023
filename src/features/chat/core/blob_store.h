#pragma once

// Encrypted media blobs: upload (AES-256-GCM on a worker, then "/chat/blobs/"), download and
// decryption on demand shared per blob, a bounded memory cache of decrypted bytes, a disk cache
// of the encrypted bytes per user scope, and decrypted temporary copies for share and open.
// Blob ids and file names come from other users' messages: ids are checked against a strict
// character set, names are reduced to one safe segment, and every path is checked under its
// root before a write or a delete. Temporary copies live in a per-user 0700 folder, 0600 files.

#include "features/chat/core/content.h"
#include "features/chat/core/conv_key.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

namespace brivo {
template <typename T>
class SharedPending;
}

namespace brivo::chat {

enum class AutoDl { always, wifi, never };

class BlobStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxKept = 20971520;   // 20 MiB
    static constexpr qint64 kMaxTotal = 83886080;  // 80 MiB

    static BlobStore &instance();

    QCoro::Task<std::optional<QByteArray>> bytes(MediaItem item);
    [[nodiscard]] std::optional<QByteArray> memoryHit(const MediaItem &item) const;
    QCoro::Task<bool> isLocal(MediaItem item);
    QCoro::Task<bool> shouldAutoDownload(MediaItem item);
    // Throws the HTTP client's error when the upload fails.
    QCoro::Task<BlobRef> upload(ConvKey key, QByteArray plain,
                                std::function<void(double)> progress = {});
    QCoro::Task<std::optional<QString>> tempFile(MediaItem item);
    // A private temporary copy of bytes under a safe form of the name, removed with the others.
    [[nodiscard]] std::optional<QString> copieTemporaire(const QByteArray &bytes,
                                                         const QString &name);
    QCoro::Task<void> purgeTemp();
    QCoro::Task<void> wipeAll();

    // A blob id the service may have given: 1 to 128 of A-Z, a-z, 0-9, "_" and "-".
    [[nodiscard]] static bool idSur(const QString &id);
    // One safe file name segment from a name given by a peer.
    [[nodiscard]] static QString nomSur(const QString &name);
    // The disk file of a blob id, or none (no user, unsafe id).
    [[nodiscard]] static std::optional<QString> fichierDisque(const QString &id);
    [[nodiscard]] static QString dossierTemporaire();
    [[nodiscard]] qint64 memoryTotal() const { return total_; }

    // The automatic download policy of a family ("photos", "voice", "videos", "files") and
    // whether Wi-Fi or Ethernet is up; set by the preferences and the platform.
    std::function<AutoDl(const QString &family)> policy;
    std::function<QCoro::Task<bool>()> wifiOrEthernet;

signals:
    void progressChanged(const QString &blobId, double fraction);

private:
    BlobStore() = default;
    QCoro::Task<std::optional<QByteArray>> charger(BlobRef ref);
    void retenir(const QString &id, const QByteArray &bytes);

    std::list<std::pair<QString, QByteArray>> cache_;  // least recently used first
    qint64 total_ = 0;
    std::map<QString, std::shared_ptr<SharedPending<std::optional<QByteArray>>>> downloads_;
    std::vector<QString> temps_;
};

}  // namespace brivo::chat
