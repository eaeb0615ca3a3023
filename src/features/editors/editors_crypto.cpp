#include "features/editors/editors_crypto.h"

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/storage/secure_storage.h"

namespace brivo::editors {

namespace {

struct Cles {
    std::optional<std::int64_t> userId;
    std::optional<SecretBytes> prive;
    std::optional<SecretBytes> proprietaire;
    int lectures = 0;
};

Cles &cles()
{
    static Cles c;
    return c;
}

bool estProprietaire(const Json &row) { return textOf(row, "type_cle") == QStringLiteral("owner"); }

QString texte(const Json &row, const char *key) { return textOf(row, key).value_or(QString()); }

std::optional<QByteArray> decode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        return E2eeHelper::fromBase64(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Json scelle(const Sealed &s, const char *cipherKey, const char *nonceKey)
{
    Json out = Json::object();
    out[cipherKey] = ss(E2eeHelper::toBase64(s.cipher));
    out[nonceKey] = ss(E2eeHelper::toBase64(s.nonce));
    return out;
}

}  // namespace

QCoro::Task<bool> EditorsCrypto::charger(std::int64_t userId)
{
    if (!E2eeKeyService::isUnlocked())
        co_return false;
    Cles &c = cles();
    if (c.userId == userId && c.prive && c.proprietaire)
        co_return true;
    ++c.lectures;
    const std::optional<QString> stocke = co_await SecureStorage::getChatPrivKey(userId);
    if (!stocke || stocke->isEmpty())
        co_return false;
    SecretBytes prive;
    try {
        prive = E2eeHelper::fromBase64Secret(*stocke);
    } catch (const std::exception &) {
        co_return false;
    }
    if (prive.size() != std::size_t(E2eeHelper::kKeyBytes))
        co_return false;
    chargerCles(userId, prive);
    co_return true;
}

void EditorsCrypto::chargerCles(std::int64_t userId, const SecretBytes &privateKey)
{
    Cles &c = cles();
    c.userId = userId;
    c.prive = privateKey;
    c.proprietaire = E2eeHelper::sha512(privateKey.view()).left(E2eeHelper::kKeyBytes);
}

void EditorsCrypto::oublier()
{
    Cles &c = cles();
    c.userId.reset();
    c.prive.reset();
    c.proprietaire.reset();
}

bool EditorsCrypto::estCharge() { return cles().prive && cles().proprietaire; }

std::optional<std::int64_t> EditorsCrypto::utilisateur() { return cles().userId; }

int EditorsCrypto::lecturesStockage() { return cles().lectures; }

std::optional<SecretBytes> EditorsCrypto::ouvrir(const Json &row, const char *cipherKey,
                                                 const char *nonceKey)
{
    const Cles &c = cles();
    const std::optional<QByteArray> cipher = decode(texte(row, cipherKey));
    const std::optional<QByteArray> nonce = decode(texte(row, nonceKey));
    if (!cipher || !nonce || nonce->size() != E2eeHelper::kNonceBytes)
        return std::nullopt;
    if (estProprietaire(row)) {
        if (!c.proprietaire)
            return std::nullopt;
        return E2eeHelper::secretboxDecrypt(*cipher, *nonce, c.proprietaire->view());
    }
    const std::optional<QByteArray> publique = decode(texte(row, "owner_public_key"));
    if (!publique || publique->size() != E2eeHelper::kKeyBytes || !c.prive)
        return std::nullopt;
    try {
        return E2eeHelper::boxDecrypt(*cipher, *nonce, *publique, c.prive->view());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<SecretBytes> EditorsCrypto::_cleProprietaire(const Json &row)
{
    if (!cles().proprietaire || !estProprietaire(row))
        return std::nullopt;
    std::optional<SecretBytes> cle = ouvrir(row, "encrypted_key", "key_nonce");
    if (cle && cle->size() != std::size_t(E2eeHelper::kKeyBytes))
        return std::nullopt;
    return cle;
}

std::optional<SecretBytes> EditorsCrypto::cleDeContenu(const Json &row)
{
    if (estProprietaire(row))
        return _cleProprietaire(row);
    std::optional<SecretBytes> cle = ouvrir(row, "encrypted_key", "key_nonce");
    if (cle && cle->size() != std::size_t(E2eeHelper::kKeyBytes))
        return std::nullopt;
    return cle;
}

std::optional<QString> EditorsCrypto::titre(const Json &row)
{
    if (texte(row, "encrypted_title").isEmpty() || texte(row, "title_nonce").isEmpty()
        || !estCharge())
        return std::nullopt;
    const std::optional<SecretBytes> clair = ouvrir(row, "encrypted_title", "title_nonce");
    if (!clair)
        return std::nullopt;
    return E2eeHelper::decodeUtf8(clair->view());
}

Json EditorsCrypto::nouveauDocument(const QString &titre)
{
    const Cles &c = cles();
    if (!c.proprietaire)
        throw ChiffrementVerrouille();
    const SecretBytes cle = E2eeHelper::randomSecret(E2eeHelper::kKeyBytes);
    Json out = scelle(E2eeHelper::secretboxEncrypt(cle.view(), c.proprietaire->view()),
                      "encrypted_key", "key_nonce");
    out.update(scelle(E2eeHelper::secretboxEncrypt(titre.toUtf8(), c.proprietaire->view()),
                      "encrypted_title", "title_nonce"));
    return out;
}

std::optional<Json> EditorsCrypto::partage(const Json &row, const QString &titre,
                                           std::int64_t destinataire,
                                           const QString &clePubliqueDestinataire,
                                           const QString &permission)
{
    const Cles &c = cles();
    const std::optional<SecretBytes> cle = _cleProprietaire(row);
    if (!cle || !c.prive)
        return std::nullopt;
    const std::optional<QByteArray> publique = decode(clePubliqueDestinataire);
    if (!publique || publique->size() != E2eeHelper::kKeyBytes)
        return std::nullopt;
    try {
        Json out = {{"destinataire", destinataire}};
        out.update(scelle(E2eeHelper::boxEncrypt(cle->view(), *publique, c.prive->view()),
                          "encrypted_key", "key_nonce"));
        out.update(scelle(E2eeHelper::boxEncrypt(titre.toUtf8(), *publique, c.prive->view()),
                          "encrypted_title", "title_nonce"));
        out["permission"] = ss(permission);
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Json EditorsCrypto::renommage(const QString &titre, const Json &partages)
{
    const Cles &c = cles();
    if (!c.proprietaire || !c.prive)
        throw ChiffrementVerrouille();
    const QByteArray clair = titre.toUtf8();
    Json out = scelle(E2eeHelper::secretboxEncrypt(clair, c.proprietaire->view()),
                      "encrypted_title", "title_nonce");
    Json titres = Json::array();
    if (partages.is_array()) {
        for (const Json &entree : partages) {
            if (!entree.is_object())
                continue;
            const QString cle =
                entree.contains("public_key") ? asText(entree.at("public_key")) : QString();
            const std::optional<QByteArray> publique = decode(cle);
            if (!publique || publique->size() != E2eeHelper::kKeyBytes)
                continue;
            try {
                Json t = {{"perm_id", entree.value("id", Json())}};
                t.update(scelle(E2eeHelper::boxEncrypt(clair, *publique, c.prive->view()),
                                "encrypted_title", "title_nonce"));
                titres.push_back(std::move(t));
            } catch (const std::exception &) {
                continue;
            }
        }
    }
    out["collab_titles"] = std::move(titres);
    return out;
}

}  // namespace brivo::editors
