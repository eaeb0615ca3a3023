#include "features/chat/core/chat_crypto.h"

#include "core/api/api_endpoints.h"
#include "core/api/shared_pending.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/services/clock.h"
#include "features/chat/core/chat_http.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sodium.h>

#include <chrono>

Q_LOGGING_CATEGORY(lcChatCrypto, "brivo.chat.crypto")

namespace brivo::chat {

namespace {

std::optional<QByteArray> decode(const QString &b64)
{
    try {
        return E2eeHelper::fromBase64(b64);
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    sodium_memzero(bytes.data(), size_t(bytes.size()));
}

std::optional<std::int64_t> intField(const Json &o, const char *key)
{
    if (!o.is_object())
        return std::nullopt;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number())
        return std::nullopt;
    return it->is_number_integer() ? it->get<std::int64_t>() : std::int64_t(it->get<double>());
}

std::optional<QString> textField(const Json &o, const char *key)
{
    if (!o.is_object())
        return std::nullopt;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return qs(it->get<std::string>());
}

}  // namespace

ChatCrypto &ChatCrypto::instance()
{
    static ChatCrypto shared;
    return shared;
}

ChatCrypto::ChatCrypto(std::shared_ptr<HttpClient> client, std::optional<QString> hote,
                       std::optional<SecretBytes> priv)
    : client_(std::move(client)), hote_(std::move(hote)), priv_(std::move(priv))
{
}

ChatCrypto::~ChatCrypto() { reset(); }

std::unique_ptr<ChatCrypto> ChatCrypto::pourInstance(std::shared_ptr<HttpClient> client,
                                                     QString hote, SecretBytes priv)
{
    return std::make_unique<ChatCrypto>(std::move(client), std::move(hote), std::move(priv));
}

SealedText ChatCrypto::seal(QByteArrayView key, const QString &text)
{
    const Sealed s = E2eeHelper::secretboxEncrypt(text.toUtf8(), key);
    return {E2eeHelper::toBase64(s.cipher), E2eeHelper::toBase64(s.nonce)};
}

std::optional<QString> ChatCrypto::open(QByteArrayView key, const QString &ct, const QString &nonce)
{
    if (ct.isEmpty() || nonce.isEmpty() || key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    const auto c = decode(ct);
    const auto n = decode(nonce);
    if (!c || !n || n->size() != crypto_secretbox_NONCEBYTES
        || c->size() < crypto_secretbox_MACBYTES)
        return std::nullopt;
    try {
        const auto plain = E2eeHelper::secretboxDecrypt(*c, *n, key);
        if (!plain)
            return std::nullopt;
        // Malformed sequences are replaced, not refused.
        return QString::fromUtf8(plain->view().data(), plain->view().size());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::vector<std::optional<QString>> ChatCrypto::openAll(const std::vector<OpenJob> &jobs)
{
    std::vector<std::optional<QString>> out;
    out.reserve(jobs.size());
    for (const OpenJob &j : jobs)
        out.push_back(j.key ? open(*j.key, j.ct, j.nonce) : std::nullopt);
    return out;
}

QCoro::Task<std::vector<std::optional<QString>>> ChatCrypto::openBatch(std::vector<OpenJob> jobs)
{
    if (jobs.size() < std::size_t(kBatchOnWorker))
        co_return openAll(jobs);
    auto future = QtConcurrent::run([jobs = std::move(jobs)]() { return openAll(jobs); });
    auto result = co_await future;
    co_return result;
}

QByteArray ChatCrypto::randomBytes(int n) { return E2eeHelper::randomBytes(n); }

EncryptedFile ChatCrypto::encryptFileWith(const QByteArray &bytes, const QByteArray &key,
                                          const QByteArray &iv)
{
    QByteArray tag;
    QByteArray cipher = E2eeHelper::aesGcmEncrypt(key, iv, bytes, {}, &tag);
    cipher.append(tag);
    EncryptedFile f;
    f.sha256 = E2eeHelper::toBase64(E2eeHelper::sha256(cipher));
    f.data = std::move(cipher);
    f.iv = iv;
    f.key = key;
    return f;
}

QCoro::Task<EncryptedFile> ChatCrypto::encryptFile(QByteArray bytes)
{
    // Key and nonce are drawn before the worker starts.
    const QByteArray key = randomBytes(32);
    const QByteArray iv = randomBytes(12);
    auto future = QtConcurrent::run(
        [bytes = std::move(bytes), key, iv]() { return encryptFileWith(bytes, key, iv); });
    auto result = co_await future;
    co_return result;
}

std::optional<QByteArray> ChatCrypto::decryptFileNow(const QByteArray &blob, const QByteArray &key,
                                                     const QByteArray &iv)
{
    if (blob.size() < 16 || key.size() != 32 || iv.size() != 12)
        return std::nullopt;
    try {
        const auto plain =
            E2eeHelper::aesGcmDecrypt(key, iv, QByteArrayView(blob).first(blob.size() - 16), {},
                                      QByteArrayView(blob).last(16));
        if (!plain)
            return std::nullopt;
        return plain->view().toByteArray();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> ChatCrypto::decryptFile(QByteArray blob, QByteArray key,
                                                               QByteArray iv)
{
    auto future =
        QtConcurrent::run([blob = std::move(blob), key = std::move(key), iv = std::move(iv)]() {
            return decryptFileNow(blob, key, iv);
        });
    auto result = co_await future;
    co_return result;
}

std::optional<QByteArray> ChatCrypto::agree(QByteArrayView peerPublicKey, QByteArrayView privateKey)
{
    if (peerPublicKey.size() != crypto_box_PUBLICKEYBYTES
        || privateKey.size() != crypto_box_SECRETKEYBYTES)
        return std::nullopt;
    QByteArray key(crypto_box_BEFORENMBYTES, Qt::Uninitialized);
    if (crypto_box_beforenm(reinterpret_cast<unsigned char *>(key.data()),
                            reinterpret_cast<const unsigned char *>(peerPublicKey.data()),
                            reinterpret_cast<const unsigned char *>(privateKey.data()))
        != 0)
        return std::nullopt;
    return key;
}

Json ChatCrypto::envelope(std::int64_t userId, QByteArrayView groupKey,
                          QByteArrayView memberPublicKey, QByteArrayView priv)
{
    const Sealed s = E2eeHelper::boxEncrypt(groupKey, memberPublicKey, priv);
    return {{"user_id", userId},
            {"encrypted_group_key", ss(E2eeHelper::toBase64(s.cipher))},
            {"nonce", ss(E2eeHelper::toBase64(s.nonce))}};
}

PlanGeneral ChatCrypto::planDistributionGeneral(const Json &pending, std::int64_t myId,
                                                const std::set<std::int64_t> &held)
{
    PlanGeneral plan;
    const Json *list =
        pending.is_object() && pending.contains("pending") ? &pending["pending"] : nullptr;
    if (!list || !list->is_array())
        return plan;
    for (const Json &p : *list) {
        if (!p.is_object() || !p.contains("user_id") || !p["user_id"].is_number_integer())
            continue;
        const std::int64_t uid = p["user_id"].get<std::int64_t>();
        const auto pk = textField(p, "public_key");
        if (uid == myId || !pk || pk->isEmpty())
            continue;
        const auto vit = p.find("versions");
        if (vit == p.end() || !vit->is_array())
            continue;
        for (const Json &v : *vit) {
            if (!v.is_number())
                continue;
            const std::int64_t version =
                v.is_number_integer() ? v.get<std::int64_t>() : std::int64_t(v.get<double>());
            if (!held.count(version))
                continue;
            auto it = std::find_if(plan.begin(), plan.end(),
                                   [&](const auto &e) { return e.first == version; });
            if (it == plan.end()) {
                plan.push_back({version, {}});
                it = plan.end() - 1;
            }
            it->second.emplace_back(uid, *pk);
        }
    }
    return plan;
}

std::optional<SecretBytes> ChatCrypto::privateKey() const
{
    if (priv_)
        return priv_;
    return E2eeKeyService::privateKey();
}

std::int64_t ChatCrypto::nowUs() const
{
    if (nowUs_)
        return nowUs_();
    return Clock::instance().elapsedMs() * 1000;
}

void ChatCrypto::setHooks(WriteHook write, ReadHook read)
{
    write_ = std::move(write);
    read_ = std::move(read);
}

QCoro::Task<std::optional<QByteArray>> ChatCrypto::pubKey(std::int64_t userId)
{
    // QCoro moves from what co_return names: return copies of the caches, never their entries.
    if (const auto it = publicKeys_.find(userId); it != publicKeys_.end()) {
        std::optional<QByteArray> cached = it->second;
        co_return cached;
    }
    const QString name = QStringLiteral("pub:") + QString::number(userId);
    bool failed = false;
    Json answer;
    try {
        answer = co_await chatGet(ApiEndpoints::chatPubKey(userId), {}, client_);
    } catch (...) {
        failed = true;
    }
    if (!failed) {
        const auto text = textField(answer, "public_key");
        if (!text)
            co_return std::nullopt;
        const auto bytes = decode(*text);
        if (!bytes || bytes->size() != crypto_box_PUBLICKEYBYTES)
            co_return std::nullopt;
        if (write_)
            co_await write_(name, *text);
        publicKeys_[userId] = *bytes;
        co_return *bytes;
    }
    if (!read_)
        co_return std::nullopt;
    const auto stored = co_await read_(name);
    if (!stored)
        co_return std::nullopt;
    const auto bytes = decode(*stored);
    if (!bytes || bytes->size() != crypto_box_PUBLICKEYBYTES)
        co_return std::nullopt;
    publicKeys_[userId] = *bytes;
    co_return *bytes;
}

QCoro::Task<std::optional<QByteArray>> ChatCrypto::sharedKey(std::int64_t peerId)
{
    if (const auto it = directKeys_.find(peerId); it != directKeys_.end()) {
        std::optional<QByteArray> cached = it->second;
        co_return cached;
    }
    const auto priv = privateKey();
    if (!priv || priv->size() != crypto_box_SECRETKEYBYTES)
        co_return std::nullopt;
    const auto pub = co_await pubKey(peerId);
    const auto privNow = privateKey();  // may have been locked meanwhile
    if (!pub || !privNow)
        co_return std::nullopt;
    const auto key = agree(*pub, privNow->view());
    if (!key)
        co_return std::nullopt;
    directKeys_[peerId] = *key;
    co_return key;
}

std::optional<QByteArray> ChatCrypto::gdk(std::int64_t groupId, std::int64_t version) const
{
    const auto g = groupKeys_.find(groupId);
    if (g == groupKeys_.end())
        return std::nullopt;
    const auto v = g->second.find(version);
    if (v == g->second.end())
        return std::nullopt;
    return v->second;
}

std::int64_t ChatCrypto::currentVersion(std::int64_t groupId) const
{
    const auto g = groupKeys_.find(groupId);
    if (g == groupKeys_.end() || g->second.empty())
        return 0;
    return g->second.rbegin()->first;
}

std::set<std::int64_t> ChatCrypto::heldVersions(std::int64_t groupId) const
{
    std::set<std::int64_t> out;
    if (const auto g = groupKeys_.find(groupId); g != groupKeys_.end())
        for (const auto &[v, k] : g->second)
            out.insert(v);
    return out;
}

QCoro::Task<void> ChatCrypto::restaurerGroupe(std::int64_t groupId)
{
    if (perServer() || !read_ || currentVersion(groupId) != 0)
        co_return;
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk)
        co_return;
    const QString g = QString::number(groupId);
    const auto list = co_await read_(QStringLiteral("gdkv:") + g);
    if (!list)
        co_return;
    const auto versions = parseJson(list->toUtf8());
    if (!versions || !versions->is_array())
        co_return;
    std::vector<std::int64_t> remembered;
    for (const Json &v : *versions)
        if (v.is_number_integer())
            remembered.push_back(v.get<std::int64_t>());
    remembered_[groupId] = remembered;
    for (std::int64_t v : remembered) {
        const QString name = QStringLiteral("gdk:") + g + u':' + QString::number(v);
        const auto stored = co_await read_(name);
        if (!stored)
            continue;
        const auto obj = parseJson(stored->toUtf8());
        if (!obj || !obj->is_object())
            continue;
        const auto ct = textField(*obj, "ct");
        const auto nonce = textField(*obj, "nonce");
        const auto dmkNow = E2eeKeyService::dmk();
        if (!ct || !nonce || !dmkNow)
            continue;
        const auto opened = open(dmkNow->view(), *ct, *nonce);
        if (!opened)
            continue;
        const auto key = decode(*opened);
        if (!key || key->size() != 32)
            continue;
        groupKeys_[groupId][v] = *key;
        if (native_)
            native_(name, *opened, std::nullopt);
    }
}

QCoro::Task<void> ChatCrypto::loadGroupKeys(std::int64_t groupId, bool force)
{
    co_await restaurerGroupe(groupId);
    co_await loadFromServer(groupId, force);
}

QCoro::Task<void> ChatCrypto::loadFromServer(std::int64_t groupId, bool force)
{
    if (const auto it = loads_.find(groupId); it != loads_.end()) {
        auto pending = it->second;
        co_await pending->wait();
        co_return;
    }
    if (!force && currentVersion(groupId) != 0)
        co_return;
    const std::int64_t now = nowUs();
    if (force) {
        const auto last = lastLoad_.find(groupId);
        if (last != lastLoad_.end() && now - last->second < kForcedLoadGapUs)
            co_return;
    }
    lastLoad_[groupId] = now;
    auto pending = SharedPending<bool>::create();
    loads_[groupId] = pending;
    try {
        co_await charger(groupId);
    } catch (...) {
        qCDebug(lcChatCrypto) << "group key load failed for group" << groupId;
    }
    if (const auto it = loads_.find(groupId); it != loads_.end() && it->second == pending)
        loads_.erase(it);
    pending->complete(true);
}

QCoro::Task<void> ChatCrypto::rechargerCles(std::int64_t groupId)
{
    co_await restaurerGroupe(groupId);
    if (const auto it = loads_.find(groupId); it != loads_.end()) {
        auto pending = it->second;
        co_await pending->wait();
    }
    lastLoad_.erase(groupId);
    co_await loadFromServer(groupId, true);
}

QCoro::Task<void> ChatCrypto::charger(std::int64_t groupId)
{
    if (!privateKey())
        co_return;
    Json body;
    try {
        body = co_await chatGet(ApiEndpoints::chatGroupKeyMe(groupId), {}, client_);
    } catch (...) {
        co_return;
    }
    if (!body.is_object())
        co_return;
    std::vector<Json> entries;
    if (const auto it = body.find("versions"); it != body.end() && it->is_array())
        for (const Json &e : *it)
            if (e.is_object())
                entries.push_back(e);
    if (entries.empty())
        entries.push_back(body);
    std::optional<QByteArray> adminKey;
    for (const Json &e : entries) {
        const auto version = intField(e, "key_version");
        if (!version || gdk(groupId, *version))
            continue;
        const auto sealedKey = textField(e, "encrypted_group_key");
        const auto nonce = textField(e, "nonce");
        if (!sealedKey || !nonce)
            continue;  // an entry without its envelope is skipped
        std::optional<QByteArray> distributor;
        if (const auto d = textField(e, "distributor_public_key"))
            distributor = decode(*d);
        if (!distributor) {
            if (!adminKey) {
                // Fetched when first needed, kept once it gave a key.
                try {
                    const Json detail =
                        co_await chatGet(ApiEndpoints::chatGroupDetail(groupId), {}, client_);
                    std::optional<std::int64_t> chosen;
                    if (const auto m = detail.find("members"); m != detail.end() && m->is_array()) {
                        for (const Json &member : *m)
                            if (textField(member, "role") == QStringLiteral("admin")) {
                                chosen = intField(member, "user_id");
                                break;
                            }
                        if (!chosen && !m->empty())
                            chosen = intField((*m)[0], "user_id");
                    }
                    if (chosen)
                        adminKey = co_await pubKey(*chosen);
                } catch (...) {
                }
            }
            distributor = adminKey;
        }
        if (!distributor)
            continue;
        const auto priv = privateKey();
        const auto c = decode(*sealedKey);
        const auto n = decode(*nonce);
        if (!priv || !c || !n)
            continue;
        try {
            const auto key = E2eeHelper::boxDecrypt(*c, *n, *distributor, priv->view());
            if (key && key->size() == 32)
                rememberGdk(groupId, *version, key->view().toByteArray());
        } catch (const std::exception &) {
        }
    }
}

void ChatCrypto::rememberGdk(std::int64_t groupId, std::int64_t version, const QByteArray &key)
{
    const bool held = gdk(groupId, version).has_value();
    groupKeys_[groupId][version] = key;
    const QString name = QStringLiteral("gdk:%1:%2").arg(groupId).arg(version);
    const QString keyB64 = E2eeHelper::toBase64(key);
    if (!held && native_)
        native_(name, keyB64, hote_);
    if (perServer())
        return;
    E2eeKeyService::cacheGroupKey(groupId, version, SecretBytes(QByteArrayView(key)));
    const auto dmk = E2eeKeyService::dmk();
    if (held || !dmk || !write_)
        return;
    const SealedText sealed = seal(dmk->view(), keyB64);
    auto &versions = remembered_[groupId];
    if (std::find(versions.begin(), versions.end(), version) == versions.end())
        versions.push_back(version);
    const Json record{{"ct", ss(sealed.ct)}, {"nonce", ss(sealed.nonce)}};
    const Json list(versions);
    // Fire and forget: the tables in memory are the authority while the app runs.
    auto writeBoth = [](WriteHook w, QString n1, QString v1, QString n2,
                        QString v2) -> QCoro::Task<> {
        co_await w(n1, v1);
        co_await w(n2, v2);
    };
    launch(nullptr,
           writeBoth(write_, name, qs(record.dump()),
                     QStringLiteral("gdkv:") + QString::number(groupId), qs(list.dump())),
           [](const BrivoApiError &) {});
}

QCoro::Task<std::optional<std::int64_t>> ChatCrypto::rotateGroupKey(
    std::int64_t groupId, std::map<std::int64_t, QString> members)
{
    if (!privateKey() || members.empty())
        co_return std::nullopt;
    co_await loadGroupKeys(groupId, true);
    const std::int64_t v = currentVersion(groupId);
    const QByteArray key = randomBytes(32);
    const auto priv = privateKey();
    if (!priv)
        co_return std::nullopt;
    Json shares = Json::array();
    for (const auto &member : members) {
        const std::int64_t uid = member.first;
        const QString &pkB64 = member.second;
        const auto pk = decode(pkB64);
        if (!pk || pk->size() != crypto_box_PUBLICKEYBYTES)
            continue;
        shares.push_back(envelope(uid, key, *pk, priv->view()));
    }
    Json body{{"shares", shares}, {"key_version", v + 1}};
    co_await chatPost(ApiEndpoints::chatGroupKeyMe(groupId), std::move(body), client_);
    rememberGdk(groupId, v + 1, key);
    co_return v + 1;
}

QCoro::Task<bool> ChatCrypto::shareCurrentKey(std::int64_t groupId,
                                              std::map<std::int64_t, QString> members)
{
    co_await loadGroupKeys(groupId, false);
    const std::int64_t v = currentVersion(groupId);
    const auto key = gdk(groupId, v);
    const auto priv = privateKey();
    if (!priv || !key || members.empty())
        co_return false;
    Json shares = Json::array();
    for (const auto &member : members) {
        const std::int64_t uid = member.first;
        const QString &pkB64 = member.second;
        const auto pk = decode(pkB64);
        if (pk && pk->size() == crypto_box_PUBLICKEYBYTES)
            shares.push_back(envelope(uid, *key, *pk, priv->view()));
    }
    Json body{{"key_version", v}, {"shares", shares}};
    co_await chatPost(ApiEndpoints::chatGroupKeyMe(groupId), std::move(body), client_);
    co_return true;
}

QCoro::Task<void> ChatCrypto::distribuerGeneral(std::int64_t groupId, std::int64_t myId)
{
    if (const auto it = distributions_.find(groupId); it != distributions_.end()) {
        auto pending = it->second;
        co_await pending->wait();
        co_return;
    }
    auto pending = SharedPending<bool>::create();
    distributions_[groupId] = pending;
    try {
        co_await distribuerUneFois(groupId, myId);
    } catch (...) {
        qCDebug(lcChatCrypto) << "general key upkeep ended early for group" << groupId;
    }
    if (const auto it = distributions_.find(groupId);
        it != distributions_.end() && it->second == pending)
        distributions_.erase(it);
    pending->complete(true);
}

QCoro::Task<void> ChatCrypto::distribuerUneFois(std::int64_t groupId, std::int64_t myId)
{
    if (!privateKey())
        co_return;
    co_await rechargerCles(groupId);
    const QString pendingPath = QStringLiteral("/chat/groups/%1/keys/pending/").arg(groupId);
    bool conflict = false;
    Json pending;
    for (;;) {
        pending = co_await chatGet(pendingPath, {}, client_);
        const std::int64_t current = intField(pending, "current_version").value_or(0);
        const bool renew = pending.is_object() && pending.contains("cle_a_renouveler")
                           && pending["cle_a_renouveler"].is_boolean()
                           && pending["cle_a_renouveler"].get<bool>();
        if (!renew || conflict)
            break;
        std::map<std::int64_t, QString> members;
        if (const auto m = pending.find("members"); m != pending.end() && m->is_array())
            for (const Json &e : *m) {
                const auto uid = intField(e, "user_id");
                const auto pk = textField(e, "public_key");
                if (e.is_object() && uid && pk)
                    members[*uid] = *pk;
            }
        if (!members.count(myId))
            break;
        const QByteArray key = randomBytes(32);
        const auto priv = privateKey();
        if (!priv)
            co_return;
        Json shares = Json::array();
        for (const auto &member : members) {
            const std::int64_t uid = member.first;
            const QString &pkB64 = member.second;
            const auto pk = decode(pkB64);
            if (pk && pk->size() == crypto_box_PUBLICKEYBYTES)
                shares.push_back(envelope(uid, key, *pk, priv->view()));
        }
        try {
            Json body{{"key_version", current + 1}, {"shares", shares}};
            co_await chatPost(ApiEndpoints::chatGroupKeyMe(groupId), std::move(body), client_);
            rememberGdk(groupId, current + 1, key);
            break;
        } catch (...) {
            if (chatStatus(std::current_exception()) != 409)
                co_return;
        }
        // Another member renewed first: take theirs and look again, without renewing.
        co_await rechargerCles(groupId);
        conflict = true;
    }
    const PlanGeneral plan = planDistributionGeneral(pending, myId, heldVersions(groupId));
    for (const auto &planned : plan) {
        const std::int64_t version = planned.first;
        const auto &recipients = planned.second;
        const auto key = gdk(groupId, version);
        const auto priv = privateKey();
        if (!key || !priv)
            continue;
        Json shares = Json::array();
        for (const auto &recipient : recipients) {
            const std::int64_t uid = recipient.first;
            const QString &pkB64 = recipient.second;
            const auto pk = decode(pkB64);
            if (pk && pk->size() == crypto_box_PUBLICKEYBYTES)
                shares.push_back(envelope(uid, *key, *pk, priv->view()));
        }
        try {
            Json body{{"key_version", version}, {"shares", shares}};
            co_await chatPost(ApiEndpoints::chatGroupKeyMe(groupId), std::move(body), client_);
        } catch (...) {
        }
    }
}

void ChatCrypto::reset()
{
    for (auto &[id, k] : directKeys_)
        wipe(k);
    for (auto &[g, versions] : groupKeys_)
        for (auto &[v, k] : versions)
            wipe(k);
    publicKeys_.clear();
    directKeys_.clear();
    groupKeys_.clear();
    loads_.clear();
    lastLoad_.clear();
    remembered_.clear();
    distributions_.clear();
}

}  // namespace brivo::chat
