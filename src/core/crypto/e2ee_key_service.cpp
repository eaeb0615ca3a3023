#include "core/crypto/e2ee_key_service.h"

#include "core/crypto/recovery_phrase.h"

namespace brivo {

namespace {

struct KeyState {
    std::optional<SecretBytes> privateKey;
    std::optional<SecretBytes> dmk;
    std::map<QString, SecretBytes> groupKeys;
    std::optional<QString> driveUserId;
    std::uint64_t generation = 0;
};

KeyState &state()
{
    static KeyState s;
    return s;
}

QString recordText(const Json &record, std::string_view key)
{
    return textOf(record, key).value_or(QString());
}

}  // namespace

bool E2eeKeyService::isUnlocked() { return state().privateKey && state().dmk; }

std::uint64_t E2eeKeyService::generation() { return state().generation; }

QProperty<bool> &E2eeKeyService::unlockedNotifier()
{
    static QProperty<bool> notifier(false);
    return notifier;
}

SecretBytes E2eeKeyService::dmkDe(const SecretBytes &privateKey)
{
    return E2eeHelper::sha512(privateKey.view()).left(32);
}

void E2eeKeyService::chargerEnMemoire(const SecretBytes &privateKey)
{
    if (privateKey.size() != std::size_t(E2eeHelper::kKeyBytes))
        throw E2eeError("Clé privée invalide (32 octets attendus)");
    state().privateKey = privateKey;
    state().dmk = dmkDe(privateKey);
    ++state().generation;
    unlockedNotifier() = true;
}

void E2eeKeyService::lock()
{
    state().privateKey.reset();
    state().dmk.reset();
    state().groupKeys.clear();
    ++state().generation;
    unlockedNotifier() = false;
}

void E2eeKeyService::_assertUnlocked()
{
    if (!isUnlocked())
        throw E2eeError(e2ee_texts::kNonDeverrouille.toStdString());
}

std::optional<SecretBytes> E2eeKeyService::privateKey() { return state().privateKey; }

std::optional<SecretBytes> E2eeKeyService::dmk() { return state().dmk; }

QByteArray E2eeKeyService::publicKey()
{
    return state().privateKey ? E2eeHelper::x25519PublicKey(state().privateKey->view())
                              : QByteArray();
}

SecretBytes E2eeKeyService::generateGroupKey()
{
    return E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
}

void E2eeKeyService::cacheGroupKey(std::int64_t groupId, std::int64_t version,
                                   const SecretBytes &key)
{
    state().groupKeys.insert_or_assign(
        QString::number(groupId) + QLatin1Char('_') + QString::number(version), key);
}

std::optional<SecretBytes> E2eeKeyService::groupKey(std::int64_t groupId, std::int64_t version)
{
    const auto &keys = state().groupKeys;
    const auto it =
        keys.find(QString::number(groupId) + QLatin1Char('_') + QString::number(version));
    if (it == keys.end())
        return std::nullopt;
    return it->second;
}

void E2eeKeyService::setCurrentDriveUserId(std::optional<QString> id)
{
    state().driveUserId = std::move(id);
}

std::optional<QString> E2eeKeyService::currentDriveUserId() { return state().driveUserId; }

QCoro::Task<Json> E2eeKeyService::_enveloppes(SecretBytes privateKey, QByteArray publicKey,
                                              QString password, QString recoveryPhrase)
{
    const QByteArray salt = E2eeHelper::randomBytes(16);
    const QByteArray recoverySalt = E2eeHelper::randomBytes(16);
    const SecretBytes a = co_await E2eeHelper::deriveAesKey(password, salt);
    const SecretBytes b = co_await E2eeHelper::deriveAesKey(recoveryPhrase, recoverySalt);
    Json env = Json::object();
    env["public_key"] = js(E2eeHelper::toBase64(publicKey));
    env["encrypted_private_key"] =
        js(E2eeHelper::toBase64(E2eeHelper::aesEncrypt(a.view(), privateKey.view())));
    env["salt"] = js(E2eeHelper::toBase64(salt));
    env["recovery_encrypted_private_key"] =
        js(E2eeHelper::toBase64(E2eeHelper::aesEncrypt(b.view(), privateKey.view())));
    env["recovery_salt"] = js(E2eeHelper::toBase64(recoverySalt));
    co_return env;
}

QCoro::Task<ClesPreparees> E2eeKeyService::preparerCles(QString password)
{
    ClesPreparees out;
    out.privateKey = E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
    const QByteArray pub = E2eeHelper::x25519PublicKey(out.privateKey.view());
    out.recoverySequence = tirerSequence();
    out.envelopes =
        co_await _enveloppes(out.privateKey, pub, password, phraseDeSequence(out.recoverySequence));
    co_return out;
}

namespace {

// Opens one AES envelope of the record; nullopt when the tag check fails.
QCoro::Task<std::optional<SecretBytes>> ouvrirEnveloppe(QString secret, QString envelopeB64,
                                                        QString saltB64)
{
    QByteArray envelope;
    QByteArray salt;
    try {
        envelope = E2eeHelper::fromBase64(envelopeB64);
        salt = E2eeHelper::fromBase64(saltB64);
    } catch (const E2eeError &) {
        throw E2eeStateError("Enregistrement de clés illisible (base64 invalide)");
    }
    // Too short to hold a nonce and a tag: it cannot open, as with a wrong password.
    if (envelope.size() < E2eeHelper::kAesNonceBytes + E2eeHelper::kAesTagBytes)
        co_return std::nullopt;
    const SecretBytes key = co_await E2eeHelper::deriveAesKey(secret, salt);
    try {
        SecretBytes plain = E2eeHelper::aesDecrypt(key.view(), envelope);
        // Anything but a 32-byte key cannot be the private key: treat it as not opened.
        if (plain.size() != std::size_t(E2eeHelper::kKeyBytes))
            co_return std::nullopt;
        co_return plain;
    } catch (const E2eeError &) {
        co_return std::nullopt;
    }
}

}  // namespace

QCoro::Task<std::optional<SecretBytes>> E2eeKeyService::ouvrirAvecMotDePasse(Json record,
                                                                             QString password)
{
    const auto envelope = textOf(record, "encrypted_private_key");
    const auto salt = textOf(record, "salt");
    if (!envelope || !salt || envelope->isEmpty() || salt->isEmpty())
        throw E2eeStateError("Enregistrement de clés incomplet");
    auto key = co_await ouvrirEnveloppe(password, *envelope, *salt);
    co_return key;
}

QCoro::Task<std::optional<SecretBytes>> E2eeKeyService::ouvrirAvecSequence(Json record,
                                                                           QString typedSequence)
{
    const QString envelope = recordText(record, "recovery_encrypted_private_key");
    const QString salt = recordText(record, "recovery_salt");
    if (envelope.isEmpty() || salt.isEmpty())
        throw E2eeStateError(e2ee_texts::kSansSequence.toStdString());
    const QString phrase = normaliserSaisie(typedSequence);
    if (phrase.isEmpty())
        co_return std::nullopt;
    auto key = co_await ouvrirEnveloppe(phrase, envelope, salt);
    co_return key;
}

bool E2eeKeyService::clePerimeeSelon(const Json &record)
{
    if (!state().privateKey)
        return true;
    const QString pub = recordText(record, "public_key");
    if (pub.isEmpty())
        return true;
    try {
        return E2eeHelper::fromBase64(pub) != publicKey();
    } catch (const E2eeError &) {
        return true;
    }
}

}  // namespace brivo
