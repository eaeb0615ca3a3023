// Password vault folders: the folder key and name sealed for the owner (dmk) and for
// colleagues (box from the owner's private key), entries sealed with the folder key, and the
// AES-GCM attached files.

#include "core/crypto/e2ee_key_service.h"

namespace brivo {

namespace {

Json sealedJson(const char *cipherKey, const char *nonceKey, const Sealed &s)
{
    return {{cipherKey, ss(E2eeHelper::toBase64(s.cipher))},
            {nonceKey, ss(E2eeHelper::toBase64(s.nonce))}};
}

// Opens a blob's cipher and nonce: with the dmk for "owner", else boxed from "owner_pubkey".
std::optional<SecretBytes> ouvrirBlob(const Json &blob, std::string_view cipherKey,
                                      std::string_view nonceKey)
{
    const auto dmk = E2eeKeyService::dmk();
    const auto priv = E2eeKeyService::privateKey();
    if (!dmk || !priv || !blob.is_object())
        return std::nullopt;
    const QString cipher = textOf(blob, cipherKey).value_or(QString());
    const QString nonce = textOf(blob, nonceKey).value_or(QString());
    if (cipher.isEmpty() || nonce.isEmpty())
        return std::nullopt;
    try {
        if (textOf(blob, "type").value_or(QString()) == QLatin1String("owner"))
            return E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(cipher),
                                                E2eeHelper::fromBase64(nonce), dmk->view());
        const QString owner = textOf(blob, "owner_pubkey").value_or(QString());
        if (owner.isEmpty())
            return std::nullopt;
        return E2eeHelper::boxDecrypt(E2eeHelper::fromBase64(cipher), E2eeHelper::fromBase64(nonce),
                                      E2eeHelper::fromBase64(owner), priv->view());
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

}  // namespace

Json E2eeKeyService::createVaultBundle(const QString &name)
{
    _assertUnlocked();
    const SecretBytes dmk = *E2eeKeyService::dmk();
    const SecretBytes folderKey = E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
    Json out = sealedJson("encrypted_name", "name_nonce",
                          E2eeHelper::secretboxEncrypt(name.toUtf8(), dmk.view()));
    out.update(sealedJson("owner_encrypted_key", "owner_key_nonce",
                          E2eeHelper::secretboxEncrypt(folderKey.view(), dmk.view())));
    return out;
}

std::optional<SecretBytes> E2eeKeyService::unlockVaultKey(const Json &keyBlob)
{
    auto key = ouvrirBlob(keyBlob, "encrypted_key", "key_nonce");
    if (!key || key->size() != std::size_t(E2eeHelper::kKeyBytes))
        return std::nullopt;
    return key;
}

std::optional<QString> E2eeKeyService::decryptVaultName(const Json &nameBlob)
{
    const auto plain = ouvrirBlob(nameBlob, "encrypted_name", "name_nonce");
    return plain ? E2eeHelper::decodeUtf8(plain->view()) : std::nullopt;
}

std::optional<QString> E2eeKeyService::decryptVaultEntry(const SecretBytes &folderKey,
                                                         const QString &encryptedData,
                                                         const QString &dataNonce)
{
    if (encryptedData.isEmpty() || dataNonce.isEmpty())
        return std::nullopt;
    try {
        const auto plain =
            E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(encryptedData),
                                         E2eeHelper::fromBase64(dataNonce), folderKey.view());
        return plain ? E2eeHelper::decodeUtf8(plain->view()) : std::nullopt;
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

Json E2eeKeyService::encryptVaultEntry(const SecretBytes &folderKey, const QString &json)
{
    return sealedJson("encrypted_data", "data_nonce",
                      E2eeHelper::secretboxEncrypt(json.toUtf8(), folderKey.view()));
}

std::optional<Json> E2eeKeyService::shareVaultKey(const QString &recipientPublicKeyB64,
                                                  const SecretBytes &folderKey, const QString &name)
{
    const auto priv = privateKey();
    if (!priv)
        return std::nullopt;
    try {
        const QByteArray recipient = E2eeHelper::fromBase64(recipientPublicKeyB64);
        if (recipient.size() != E2eeHelper::kKeyBytes)
            return std::nullopt;
        Json out = sealedJson("encrypted_key", "key_nonce",
                              E2eeHelper::boxEncrypt(folderKey.view(), recipient, priv->view()));
        out.update(sealedJson("encrypted_name", "name_nonce",
                              E2eeHelper::boxEncrypt(name.toUtf8(), recipient, priv->view())));
        return out;
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

std::optional<SecretBytes> E2eeHelper::decryptFile(QByteArrayView data, QByteArrayView key,
                                                   QByteArrayView iv)
{
    if (key.size() != kKeyBytes || iv.size() != kAesNonceBytes || data.size() < kAesTagBytes)
        return std::nullopt;
    return aesGcmDecrypt(key, iv, data.first(data.size() - kAesTagBytes), {},
                         data.last(kAesTagBytes));
}

}  // namespace brivo
