#pragma once

// The chat's key material and sealing: NaCl secretbox texts, direct keys agreed from the two
// X25519 key pairs, versioned group keys wrapped for each member with a NaCl box, their
// loading, local remembering and rotation, the "Général" key upkeep, and AES-256-GCM files.
// Keys are never logged.

#include "core/api/http_client.h"
#include "core/crypto/secret_bytes.h"
#include "core/json/brivo_json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace brivo {
template <typename T>
class SharedPending;
}

namespace brivo::chat {

struct SealedText {
    QString ct;     // base64: tag then encrypted bytes, without the nonce
    QString nonce;  // base64 of 24 bytes
};

struct OpenJob {
    std::optional<QByteArray> key;
    QString ct;
    QString nonce;
};

struct EncryptedFile {
    QByteArray data;  // ciphertext then the 16-byte tag
    QByteArray iv;    // 12 bytes
    QByteArray key;   // 32 bytes
    QString sha256;   // base64 of SHA-256(data)
};

// Version → recipients (user id, public key base64), versions in first-met order.
using PlanGeneral =
    std::vector<std::pair<std::int64_t, std::vector<std::pair<std::int64_t, QString>>>>;

class ChatCrypto final {
public:
    static constexpr int kBatchOnWorker = 24;
    static constexpr std::int64_t kForcedLoadGapUs = 10'000'000;

    static ChatCrypto &instance();
    explicit ChatCrypto(std::shared_ptr<HttpClient> client = {}, std::optional<QString> hote = {},
                        std::optional<SecretBytes> priv = {});
    ~ChatCrypto();
    [[nodiscard]] static std::unique_ptr<ChatCrypto> pourInstance(
        std::shared_ptr<HttpClient> client, QString hote, SecretBytes priv);

    [[nodiscard]] static SealedText seal(QByteArrayView key, const QString &text);
    [[nodiscard]] static std::optional<QString> open(QByteArrayView key, const QString &ct,
                                                     const QString &nonce);
    // 24 jobs or more run on a worker thread; results keep the order.
    static QCoro::Task<std::vector<std::optional<QString>>> openBatch(std::vector<OpenJob> jobs);
    [[nodiscard]] static std::vector<std::optional<QString>> openAll(
        const std::vector<OpenJob> &jobs);
    [[nodiscard]] static QByteArray randomBytes(int n);
    static QCoro::Task<EncryptedFile> encryptFile(QByteArray bytes);
    [[nodiscard]] static EncryptedFile encryptFileWith(const QByteArray &bytes,
                                                       const QByteArray &key, const QByteArray &iv);
    static QCoro::Task<std::optional<QByteArray>> decryptFile(QByteArray blob, QByteArray key,
                                                              QByteArray iv);
    [[nodiscard]] static std::optional<QByteArray> decryptFileNow(const QByteArray &blob,
                                                                  const QByteArray &key,
                                                                  const QByteArray &iv);
    [[nodiscard]] static PlanGeneral planDistributionGeneral(const Json &pending, std::int64_t myId,
                                                             const std::set<std::int64_t> &held);
    // The direct-conversation key: crypto_box_beforenm(peer public key, private key).
    [[nodiscard]] static std::optional<QByteArray> agree(QByteArrayView peerPublicKey,
                                                         QByteArrayView privateKey);
    // {user_id, encrypted_group_key, nonce}: the key boxed from priv to the member.
    [[nodiscard]] static Json envelope(std::int64_t userId, QByteArrayView groupKey,
                                       QByteArrayView memberPublicKey, QByteArrayView priv);

    QCoro::Task<std::optional<QByteArray>> pubKey(std::int64_t userId);
    QCoro::Task<std::optional<QByteArray>> sharedKey(std::int64_t peerId);
    [[nodiscard]] std::optional<QByteArray> gdk(std::int64_t groupId, std::int64_t version) const;
    [[nodiscard]] std::int64_t currentVersion(std::int64_t groupId) const;
    [[nodiscard]] std::set<std::int64_t> heldVersions(std::int64_t groupId) const;
    QCoro::Task<void> loadGroupKeys(std::int64_t groupId, bool force = false);
    QCoro::Task<void> rechargerCles(std::int64_t groupId);
    void rememberGdk(std::int64_t groupId, std::int64_t version, const QByteArray &key);
    QCoro::Task<std::optional<std::int64_t>> rotateGroupKey(
        std::int64_t groupId, std::map<std::int64_t, QString> members);
    QCoro::Task<bool> shareCurrentKey(std::int64_t groupId,
                                      std::map<std::int64_t, QString> members);
    QCoro::Task<void> distribuerGeneral(std::int64_t groupId, std::int64_t myId);
    void reset();

    using WriteHook = std::function<QCoro::Task<void>(QString key, std::optional<QString> value)>;
    using ReadHook = std::function<QCoro::Task<std::optional<QString>>(QString key)>;
    void setHooks(WriteHook write, ReadHook read);
    // The native hand-off of a key (name, base64 value, host); nothing is registered here.
    using NativeHandoff =
        std::function<void(const QString &, const QString &, const std::optional<QString> &)>;
    void setNativeHandoff(NativeHandoff handoff) { native_ = std::move(handoff); }
    // Test seam: the monotonic clock in microseconds.
    void setNowUs(std::function<std::int64_t()> nowUs) { nowUs_ = std::move(nowUs); }

private:
    [[nodiscard]] std::optional<SecretBytes> privateKey() const;
    [[nodiscard]] bool perServer() const { return client_ != nullptr; }
    QCoro::Task<void> restaurerGroupe(std::int64_t groupId);
    QCoro::Task<void> loadFromServer(std::int64_t groupId, bool force);
    QCoro::Task<void> charger(std::int64_t groupId);
    QCoro::Task<void> distribuerUneFois(std::int64_t groupId, std::int64_t myId);
    [[nodiscard]] std::int64_t nowUs() const;

    std::shared_ptr<HttpClient> client_;
    std::optional<QString> hote_;
    std::optional<SecretBytes> priv_;
    WriteHook write_;
    ReadHook read_;
    NativeHandoff native_;
    std::function<std::int64_t()> nowUs_;
    std::map<std::int64_t, QByteArray> publicKeys_;
    std::map<std::int64_t, QByteArray> directKeys_;
    std::map<std::int64_t, std::map<std::int64_t, QByteArray>> groupKeys_;
    std::map<std::int64_t, std::shared_ptr<SharedPending<bool>>> loads_;
    std::map<std::int64_t, std::int64_t> lastLoad_;
    std::map<std::int64_t, std::vector<std::int64_t>> remembered_;
    std::map<std::int64_t, std::shared_ptr<SharedPending<bool>>> distributions_;
};

}  // namespace brivo::chat
