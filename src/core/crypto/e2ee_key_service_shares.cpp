// File keys, names, received shares and one-time link bundles of E2eeKeyService.

#include "core/crypto/e2ee_key_service.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace brivo {

Q_LOGGING_CATEGORY(lcE2eeShares, "brivo.e2ee.shares")

namespace {

// A key text of a share: absent or null is empty, a string is itself, anything else fails.
QString shareText(const Json &share, std::string_view key)
{
    const Json *v = member(share, key);
    if (!v || v->is_null())
        return {};
    if (!v->is_string())
        throw E2eeError("partage : le champ " + std::string(key) + " n'est pas un texte");
    return qs(v->get<std::string>());
}

std::optional<SecretBytes> secretboxB64(const QString &cipher, const QString &nonce,
                                        const SecretBytes &key)
{
    return E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(cipher),
                                        E2eeHelper::fromBase64(nonce), key.view());
}

std::optional<SecretBytes> boxB64(const QString &cipher, const QString &nonce,
                                  const QString &senderB64, const SecretBytes &privateKey)
{
    return E2eeHelper::boxDecrypt(E2eeHelper::fromBase64(cipher), E2eeHelper::fromBase64(nonce),
                                  E2eeHelper::fromBase64(senderB64), privateKey.view());
}

std::optional<QString> utf8Of(const std::optional<SecretBytes> &plain)
{
    return plain ? E2eeHelper::decodeUtf8(plain->view()) : std::nullopt;
}

Json sealedJson(const char *cipherKey, const char *nonceKey, const Sealed &s)
{
    return {{cipherKey, E2eeHelper::toBase64(s.cipher).toStdString()},
            {nonceKey, E2eeHelper::toBase64(s.nonce).toStdString()}};
}

}  // namespace

NouvelleCleFichier E2eeKeyService::nouvelleCleFichier(const QString &name)
{
    _assertUnlocked();
    const SecretBytes dmk = *E2eeKeyService::dmk();
    NouvelleCleFichier out;
    out.fileKey = E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
    const Sealed key = E2eeHelper::secretboxEncrypt(out.fileKey.view(), dmk.view());
    const SealedB64 sealedName = E2eeHelper::encryptNameWithKey(name, dmk.view());
    out.encryptedKey = E2eeHelper::toBase64(key.cipher);
    out.fileKeyNonce = E2eeHelper::toBase64(key.nonce);
    out.encryptedName = sealedName.cipher;
    out.nameNonce = sealedName.nonce;
    return out;
}

std::optional<SecretBytes> E2eeKeyService::ouvrirCleFichier(const QString &sealedKey,
                                                            const QString &nonce,
                                                            const QString &ownerPublicKeyB64)
{
    const auto dmk = E2eeKeyService::dmk();
    const auto priv = privateKey();
    if (!dmk || !priv || sealedKey.isEmpty() || nonce.isEmpty())
        return std::nullopt;
    try {
        if (ownerPublicKeyB64.isEmpty())
            return secretboxB64(sealedKey, nonce, *dmk);
        return boxB64(sealedKey, nonce, ownerPublicKeyB64, *priv);
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

std::optional<QString> E2eeKeyService::decryptName(const QString &cipher,
                                                   const std::optional<QString> &nonce)
{
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk || cipher.isEmpty())
        return std::nullopt;
    if (nonce && !nonce->isEmpty())
        return E2eeHelper::decryptNameWithKey(cipher, *nonce, dmk->view());
    // Older form: "<nonce>|<cipher>" in one text.
    const qsizetype bar = cipher.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    return E2eeHelper::decryptNameWithKey(cipher.mid(bar + 1), cipher.left(bar), dmk->view());
}

std::optional<QString> E2eeKeyService::decryptBoxName(const QString &cipher, const QString &nonce,
                                                      const QString &senderPublicKeyB64)
{
    const auto priv = privateKey();
    if (!priv || cipher.isEmpty() || nonce.isEmpty() || senderPublicKeyB64.isEmpty())
        return std::nullopt;
    try {
        return utf8Of(boxB64(cipher, nonce, senderPublicKeyB64, *priv));
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

std::optional<Json> E2eeKeyService::encryptNameForUser(const QString &name,
                                                       const QString &recipientPublicKeyB64)
{
    const auto priv = privateKey();
    if (!priv || name.isEmpty())
        return std::nullopt;
    try {
        return sealedJson(
            "encrypted_name", "name_nonce",
            E2eeHelper::boxEncrypt(name.toUtf8(), E2eeHelper::fromBase64(recipientPublicKeyB64),
                                   priv->view()));
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

std::optional<Json> E2eeKeyService::reEncryptFileKeyForUser(const QString &sealedKey,
                                                            const QString &nonce,
                                                            const QString &recipientPublicKeyB64)
{
    const auto dmk = E2eeKeyService::dmk();
    const auto priv = privateKey();
    if (!dmk || !priv)
        return std::nullopt;
    try {
        const auto fileKey = secretboxB64(sealedKey, nonce, *dmk);
        if (!fileKey)
            return std::nullopt;
        return sealedJson(
            "encrypted_key", "key_nonce",
            E2eeHelper::boxEncrypt(fileKey->view(), E2eeHelper::fromBase64(recipientPublicKeyB64),
                                   priv->view()));
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

SealedB64 E2eeKeyService::encryptNameDmk(const QString &name)
{
    _assertUnlocked();
    return E2eeHelper::encryptNameWithKey(name, dmk()->view());
}

std::optional<QString> E2eeKeyService::decryptNameDmk(const QString &cipher, const QString &nonce)
{
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk)
        return std::nullopt;
    return E2eeHelper::decryptNameWithKey(cipher, nonce, dmk->view());
}

std::optional<PartageOuvert> E2eeKeyService::ouvrirPartageAvec(
    const Json &share, const SecretBytes &privateKey, const SecretBytes &dmk,
    const std::optional<QString> &driveUser)
{
    if (!share.is_object())
        throw E2eeError("partage : objet attendu");
    std::optional<SecretBytes> fileKey;
    std::optional<QString> name;

    // Already adopted: sealed under our own dmk.
    const QString recipientKey = shareText(share, "recipient_encrypted_key");
    const QString shareName = shareText(share, "share_encrypted_name");
    if (!recipientKey.isEmpty()) {
        fileKey = secretboxB64(recipientKey, shareText(share, "recipient_key_nonce"), dmk);
        const QString recipientName = shareText(share, "recipient_encrypted_name");
        if (!recipientName.isEmpty())
            name =
                utf8Of(secretboxB64(recipientName, shareText(share, "recipient_name_nonce"), dmk));
        if (fileKey && (name || shareName.isEmpty()))
            return PartageOuvert{std::move(*fileKey), name};
    }

    const auto format = intOf(share, "share_format").value_or(1);
    QString sender;
    if (format == 2) {
        ShareV2Fields fields;
        const Json *file = member(share, "file");
        fields.driveFile =
            file && file->is_object() ? textOrNumberOf(*file, "id").value_or(QString()) : QString();
        fields.recipient =
            textOrNumberOf(share, "recipient_id").value_or(driveUser.value_or(QString()));
        fields.ephemeralPublicKey = shareText(share, "share_ephemeral_public_key");
        fields.encryptedKey = shareText(share, "share_encrypted_key");
        fields.keyNonce = shareText(share, "share_key_nonce");
        fields.encryptedName = shareName;
        fields.nameNonce = shareText(share, "share_name_nonce");
        if (!E2eeHelper::verifyShareV2(fields, shareText(share, "share_signature"),
                                       shareText(share, "owner_signing_public_key")))
            return std::nullopt;
        sender = fields.ephemeralPublicKey;
    } else {
        sender = shareText(share, "owner_public_key");
    }
    if (sender.isEmpty())
        return std::nullopt;

    if (!fileKey) {
        fileKey = boxB64(shareText(share, "share_encrypted_key"),
                         shareText(share, "share_key_nonce"), sender, privateKey);
        if (!fileKey)
            return std::nullopt;
    }
    if (!name && !shareName.isEmpty())
        name = utf8Of(boxB64(shareName, shareText(share, "share_name_nonce"), sender, privateKey));
    return PartageOuvert{std::move(*fileKey), name};
}

std::optional<PartageOuvert> E2eeKeyService::openReceivedShare(const Json &share)
{
    const auto priv = privateKey();
    const auto dmk = E2eeKeyService::dmk();
    if (!priv || !dmk)
        return std::nullopt;
    return ouvrirPartageAvec(share, *priv, *dmk, currentDriveUserId());
}

std::optional<Json> E2eeKeyService::rewrapForLocalUse(const PartageOuvert &opened)
{
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk)
        return std::nullopt;
    const Sealed key = E2eeHelper::secretboxEncrypt(opened.fileKey.view(), dmk->view());
    const SealedB64 name = E2eeHelper::encryptNameWithKey(
        opened.name.value_or(e2ee_texts::kFichierPartage), dmk->view());
    return Json{{"owner_encrypted_key", ss(E2eeHelper::toBase64(key.cipher))},
                {"owner_key_nonce", ss(E2eeHelper::toBase64(key.nonce))},
                {"encrypted_name", ss(name.cipher)},
                {"name_nonce", ss(name.nonce)},
                {"owner_public_key", nullptr}};
}

LotAdoption E2eeKeyService::adoptionsAvec(const Json &shares, const SecretBytes &privateKey,
                                          const SecretBytes &dmk,
                                          const std::optional<QString> &driveUser)
{
    LotAdoption lot;
    if (!shares.is_array())
        return lot;
    for (const Json &share : shares) {
        try {
            if (!shareText(share, "recipient_encrypted_key").isEmpty()
                && !shareText(share, "recipient_encrypted_name").isEmpty())
                continue;
            auto opened = ouvrirPartageAvec(share, privateKey, dmk, driveUser);
            if (!opened) {
                ++lot.skippedUnopened;
                continue;
            }
            Json entry = Json::object();
            entry["share_id"] = ss(textOrNumberOf(share, "share_id").value_or(QString()));
            entry.update(
                sealedJson("recipient_encrypted_key", "recipient_key_nonce",
                           E2eeHelper::secretboxEncrypt(opened->fileKey.view(), dmk.view())));
            if (opened->name)
                entry.update(
                    sealedJson("recipient_encrypted_name", "recipient_name_nonce",
                               E2eeHelper::secretboxEncrypt(opened->name->toUtf8(), dmk.view())));
            lot.adoptions.push_back(std::move(entry));
        } catch (const std::exception &e) {
            // One unreadable share must not keep the others from being adopted.
            ++lot.skippedMalformed;
            qCWarning(lcE2eeShares) << "partage illisible ignoré :" << e.what();
        }
    }
    return lot;
}

QCoro::Task<LotAdoption> E2eeKeyService::preparerAdoptions(Json shares)
{
    const auto priv = privateKey();
    const auto dmk = E2eeKeyService::dmk();
    if (!priv || !dmk)
        co_return LotAdoption{};
    const auto driveUser = currentDriveUserId();
    // The future is made outside the co_await: GCC 12 destroys the captures of a lambda
    // temporary inside a co_await expression twice.
    QFuture<LotAdoption> future =
        QtConcurrent::run([shares = std::move(shares), priv, dmk, driveUser]() {
            return adoptionsAvec(shares, *priv, *dmk, driveUser);
        });
    LotAdoption lot = co_await future;
    co_return lot;
}

std::optional<Json> E2eeKeyService::createOtlBundle(const QString &sealedKey, const QString &nonce,
                                                    const QString &name)
{
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk)
        return std::nullopt;
    try {
        const SecretBytes linkKey = E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
        const auto fileKey = secretboxB64(sealedKey, nonce, *dmk);
        if (!fileKey)
            return std::nullopt;
        Json bundle = sealedJson("encrypted_key", "key_nonce",
                                 E2eeHelper::secretboxEncrypt(fileKey->view(), linkKey.view()));
        bundle.update(sealedJson("encrypted_name", "name_nonce",
                                 E2eeHelper::secretboxEncrypt(name.toUtf8(), linkKey.view())));
        bundle["link_key"] = ss(E2eeHelper::toBase64(linkKey.view()));
        return bundle;
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

}  // namespace brivo
