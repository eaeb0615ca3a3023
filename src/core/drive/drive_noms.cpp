#include "core/drive/drive_noms.h"

#include "core/crypto/e2ee_key_service.h"

#include <QHash>
#include <QMutex>

namespace brivo::drive {

namespace {

QString n(std::int64_t id) { return QString::number(id); }

struct Cache {
    QMutex mutex;
    std::uint64_t generation = 0;  // of the keys the cached names were opened with
    QHash<QString, std::optional<QString>> noms;
    std::int64_t ouvertures = 0;
};

Cache &cache()
{
    static Cache c;
    return c;
}

constexpr qsizetype kCacheMax = 200000;

// The name behind (cipher, nonce, sender): from the cache, else opened once.
template <typename Ouvrir>
std::optional<QString> ouvrir(const QString &cipher, const QString &nonce, const QString &sender,
                              Ouvrir &&ouvrirNom)
{
    if (!E2eeKeyService::isUnlocked()) {
        return std::nullopt;
    }
    const std::uint64_t generation = E2eeKeyService::generation();
    const QString cle = cipher + u'\n' + nonce + u'\n' + sender;
    Cache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        if (c.generation != generation) {
            c.noms.clear();
            c.generation = generation;
        }
        const auto it = c.noms.constFind(cle);
        if (it != c.noms.constEnd()) {
            return *it;
        }
    }
    std::optional<QString> nom;
    try {
        nom = ouvrirNom();
    } catch (const std::exception &) {
        nom.reset();
    }
    QMutexLocker lock(&c.mutex);
    ++c.ouvertures;
    if (c.generation != generation) {
        return nom;  // the keys changed meanwhile
    }
    if (c.noms.size() >= kCacheMax) {
        c.noms.clear();
    }
    c.noms.insert(cle, nom);
    return nom;
}

std::optional<QString> sousDmk(const QString &cipher, const std::optional<QString> &nonce)
{
    return ouvrir(cipher, nonce.value_or(QString()), {},
                  [&]() { return E2eeKeyService::decryptName(cipher, nonce); });
}

std::optional<QString> enBoite(const QString &cipher, const QString &nonce, const QString &from)
{
    return ouvrir(cipher, nonce, from,
                  [&]() { return E2eeKeyService::decryptBoxName(cipher, nonce, from); });
}

}  // namespace

QString DriveEndpoints::fileBlob(std::int64_t id) { return "/drive/files/" + n(id) + "/blob/"; }
QString DriveEndpoints::fileAnnexe(std::int64_t id, const QString &nom)
{
    return "/drive/files/" + n(id) + "/annexes/" + nom + "/";
}
QString DriveEndpoints::fileMove(std::int64_t id) { return "/drive/files/" + n(id) + "/move/"; }
QString DriveEndpoints::fileRename(std::int64_t id) { return "/drive/files/" + n(id) + "/rename/"; }
QString DriveEndpoints::fileSociete(std::int64_t id)
{
    return "/drive/files/" + n(id) + "/societe/";
}
QString DriveEndpoints::fileUnpublish(std::int64_t id)
{
    return "/drive/files/" + n(id) + "/unpublish/";
}
QString DriveEndpoints::fileSharedRetirer(std::int64_t shareId)
{
    return "/drive/files/shared/" + n(shareId) + "/retirer/";
}
QString DriveEndpoints::folderMove(std::int64_t id) { return "/drive/folders/" + n(id) + "/move/"; }
QString DriveEndpoints::folderShare(std::int64_t id)
{
    return "/drive/folders/" + n(id) + "/share/";
}
QString DriveEndpoints::folderProjet(std::int64_t id)
{
    return "/drive/folders/" + n(id) + "/projet/";
}
QString DriveEndpoints::folderUnshare(std::int64_t shareId)
{
    return "/drive/folders/shares/" + n(shareId) + "/";
}
QString DriveEndpoints::folderShareDroit(std::int64_t shareId)
{
    return "/drive/folders/shares/" + n(shareId) + "/droit/";
}
QString DriveEndpoints::folderProjetUnshare(std::int64_t shareId)
{
    return "/drive/folders/projet-shares/" + n(shareId) + "/";
}
QString DriveEndpoints::societeUnshare(std::int64_t shareId)
{
    return "/drive/societe-shares/" + n(shareId) + "/";
}
QString DriveEndpoints::envoi(const QString &envoiId) { return "/drive/envois/" + envoiId + "/"; }
QString DriveEndpoints::envoiMorceau(const QString &envoiId, std::int64_t index)
{
    return "/drive/envois/" + envoiId + "/morceaux/" + n(index) + "/";
}
QString DriveEndpoints::envoiTerminer(const QString &envoiId)
{
    return "/drive/envois/" + envoiId + "/terminer/";
}
QString DriveEndpoints::envoisReservationDetail(const QString &reservationId)
{
    return "/drive/envois/reservation/" + reservationId + "/";
}

std::optional<QString> DriveCryptoOps::nomFichier(const DriveFile &file)
{
    if (file.ownerPublicKey && !file.ownerPublicKey->isEmpty() && file.nameNonce) {
        return enBoite(file.name, *file.nameNonce, *file.ownerPublicKey);
    }
    return sousDmk(file.name, file.nameNonce);
}

std::optional<QString> DriveCryptoOps::nomDossier(const DriveFolder &folder)
{
    if (folder.projet) {
        return folder.projet->name;
    }
    return sousDmk(folder.name, folder.nameNonce);
}

std::optional<QString> DriveCryptoOps::nomDossierRecu(const DriveReceivedFolder &folder)
{
    if (folder.projet) {
        return folder.projet->name;
    }
    if (folder.encryptedName.isEmpty() || !folder.ownerPublicKey
        || folder.ownerPublicKey->isEmpty()) {
        return std::nullopt;
    }
    return enBoite(folder.encryptedName, folder.nameNonce, *folder.ownerPublicKey);
}

Json DriveCryptoOps::nomSousDmk(const QString &nom)
{
    const SealedB64 s = E2eeKeyService::encryptNameDmk(nom);
    return Json{{"encrypted_name", ss(s.cipher)}, {"name_nonce", ss(s.nonce)}};
}

std::optional<Json> DriveCryptoOps::nomPour(const QString &nom, const QString &recipientPublicKey)
{
    try {
        return E2eeKeyService::encryptNameForUser(nom.isEmpty() ? QStringLiteral("Fichier") : nom,
                                                  recipientPublicKey);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Json> DriveCryptoOps::nomDossierPour(const Json &folderEntry,
                                                   const QString &recipientPublicKey)
{
    const QString cipher = textOf(folderEntry, "encrypted_name").value_or(QString());
    const std::optional<QString> nonce = textOf(folderEntry, "name_nonce");
    const QString nom = sousDmk(cipher, nonce).value_or(QStringLiteral("Dossier"));
    try {
        return E2eeKeyService::encryptNameForUser(nom, recipientPublicKey);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Json> DriveCryptoOps::enveloppeFichier(const QString &recipientPublicKey,
                                                     const QString &sealedKey, std::int64_t fileId,
                                                     const QString &keyNonce, const QString &nom)
{
    std::optional<Json> cle;
    try {
        cle = E2eeKeyService::reEncryptFileKeyForUser(sealedKey, keyNonce, recipientPublicKey);
    } catch (const std::exception &) {
        cle.reset();
    }
    const std::optional<Json> name = nomPour(nom, recipientPublicKey);
    if (!cle || !name || !cle->is_object() || !name->is_object()) {
        return std::nullopt;
    }
    Json out{{"file_id", fileId}};
    for (const Json *part : std::initializer_list<const Json *>{&*cle, &*name}) {
        for (auto it = part->begin(); it != part->end(); ++it) {
            out[it.key()] = it.value();
        }
    }
    return out;
}

std::optional<Json> DriveCryptoOps::enveloppeDepuisServeur(const Json &entry,
                                                           const QString &recipientPublicKey)
{
    const QString key = lecture::texte(entry, {"owner_encrypted_key"});
    const QString nonce = lecture::texte(entry, {"owner_key_nonce"});
    const std::int64_t id = lecture::entierRequis(entry, {"file_id", "id"});
    if (key.isEmpty() || nonce.isEmpty()) {
        return std::nullopt;
    }
    const QString nom =
        sousDmk(textOf(entry, "encrypted_name").value_or(QString()), textOf(entry, "name_nonce"))
            .value_or(QStringLiteral("Fichier"));
    return enveloppeFichier(recipientPublicKey, key, id, nonce, nom);
}

std::int64_t DriveCryptoOps::ouverturesFaites()
{
    QMutexLocker lock(&cache().mutex);
    return cache().ouvertures;
}

void DriveCryptoOps::viderCache()
{
    QMutexLocker lock(&cache().mutex);
    cache().noms.clear();
}

}  // namespace brivo::drive
