#pragma once

// Value records of the encrypted drive, read from the service's JSON answers. Names stay sealed
// inside the records; they are opened for display only (drive_noms.h).

#include "core/json/brivo_json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brivo::drive {

// A malformed answer: a required field missing or of the wrong type.
class DriveFormatError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using DriveMap = std::map<std::string, Json>;

struct DrivePersonne {
    QString nom;
    QString initiales;
    std::optional<QString> photo;

    [[nodiscard]] QString prenom() const { return prenomDe(nom); }
    [[nodiscard]] static QString prenomDe(const QString &text);
    [[nodiscard]] static std::optional<DrivePersonne> lire(const Json &value);
    [[nodiscard]] static std::vector<DrivePersonne> liste(const Json &value);
};

struct DriveProjetBadge {
    QString name;
    std::optional<QString> color;
    QString initials;
    std::optional<QString> logoUrl;
    [[nodiscard]] static std::optional<DriveProjetBadge> lire(const Json &value);
};

struct DriveFile {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> nameNonce;
    std::optional<QString> ownerPublicKey;
    std::optional<QString> mimeType;
    std::int64_t size = 0;
    std::optional<std::int64_t> folderId;
    QDateTime date;
    QString visibility = QStringLiteral("private");
    bool isOwner = true;
    std::optional<QString> ownerEncryptedKey;
    std::optional<QString> ownerKeyNonce;
    std::optional<QString> fileIv;
    std::int64_t formatChiffre = 1;
    std::int64_t tailleUnite = 0;
    std::optional<QString> ownerName;
    std::optional<QString> publicToken;
    bool isPublished = false;
    std::vector<DriveMap> shares;
    std::vector<DriveMap> partagesSociete;
    std::optional<std::int64_t> receivedShareId;
    std::optional<std::int64_t> viaDossier;
    std::vector<DrivePersonne> partageAvec;
    std::optional<DrivePersonne> owner;
    std::optional<QString> auteurNom;
    std::optional<std::int64_t> auteurId;

    [[nodiscard]] bool isShared() const;
    // Throws DriveFormatError on a malformed entry.
    [[nodiscard]] static DriveFile fromJson(const Json &json);
};

struct DriveFolder {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> nameNonce;
    std::optional<std::int64_t> parentId;
    QDateTime createdAt;
    std::vector<DrivePersonne> partageAvec;
    std::optional<DriveProjetBadge> projet;
    [[nodiscard]] static DriveFolder fromJson(const Json &json);
};

struct DriveSociete {
    QString cle;
    QString nom;
    bool mere = false;
    std::int64_t membres = 0;
    [[nodiscard]] static DriveSociete fromJson(const Json &json);
};

struct DriveUser {
    std::int64_t id = 0;
    QString email;
    std::optional<QString> name;
    std::optional<QString> publicKey;
    bool hasCrypto = false;
    std::optional<QString> profilePhoto;

    [[nodiscard]] QString displayName() const;
    [[nodiscard]] bool canReceive() const;
    [[nodiscard]] static DriveUser fromJson(const Json &json);
};

struct DriveProjet {
    QString nom;
    bool mere = false;
    std::int64_t membres = 0;
    [[nodiscard]] QString libellePartage() const;
    [[nodiscard]] static std::optional<DriveProjet> depuis(const Json &value);
};

struct DriveQuota {
    std::int64_t quotaOctets = 0;
    std::int64_t usageOctets = 0;
};

struct DriveResume {
    std::int64_t fichiers = 0;
    std::int64_t octets = 0;
    std::int64_t corbeilleElements = 0;
    std::int64_t corbeilleOctets = 0;
    std::int64_t recus = 0;
    std::vector<DriveFile> recents;
    std::optional<DriveQuota> quota;
    [[nodiscard]] static DriveResume fromJson(const Json &json);
};

struct DriveTrashItem {
    std::int64_t id = 0;
    bool estDossier = false;
    std::optional<QString> genre;
    std::optional<QString> genreLibelle;
    std::optional<QString> documentId;
    QString encryptedName;
    std::optional<QString> nameNonce;
    std::optional<QString> publicName;
    std::optional<QString> mimeType;
    std::int64_t taille = 0;
    std::int64_t nbFichiers = 0;
    QDateTime supprimeLe;
    QDateTime purgeLe;
    std::optional<DriveFolder> origine;
    bool disponible = true;

    [[nodiscard]] QString cle() const;
    [[nodiscard]] static DriveTrashItem fromJson(const Json &json);
};

struct DriveReceivedFolder {
    std::int64_t shareId = 0;
    std::int64_t folderId = 0;
    bool herite = false;
    QString encryptedName;
    QString nameNonce;
    QString ownerName;
    std::optional<QString> ownerPublicKey;
    QDateTime sharedAt;
    std::optional<DrivePersonne> owner;
    QString permission = QStringLiteral("lecture");
    std::optional<DriveProjetBadge> projet;

    [[nodiscard]] QString prenomProprietaire() const;
    [[nodiscard]] static DriveReceivedFolder fromJson(const Json &json);
};

struct DriveReceivedDocument {
    QString type;
    QString id;
    QString encryptedTitle;
    QString titleNonce;
    QString encryptedKey;
    QString keyNonce;
    QString permission = QStringLiteral("edit");
    std::int64_t ownerId = 0;
    QString ownerName;
    std::optional<QString> ownerPubkey;
    QDateTime updatedAt;
    bool estProprietaire = false;

    [[nodiscard]] Json ligneEditeur() const;
    [[nodiscard]] static DriveReceivedDocument fromJson(const Json &json);
};

struct DriveFolderAccess {
    std::int64_t shareId = 0;
    std::int64_t id = 0;
    QString name;
    std::optional<QString> photo;
    bool herite = false;
    QString permission = QStringLiteral("modifier");
    [[nodiscard]] static DriveFolderAccess fromJson(const Json &json);
};

struct DriveListing {
    std::vector<DriveFolder> folders;
    std::vector<DriveFile> files;
};

struct DriveReceivedListing {
    std::optional<DriveReceivedFolder> dossier;
    std::vector<DriveReceivedFolder> dossiers;
    std::vector<DriveFile> fichiers;
    std::vector<DriveReceivedDocument> documents;
};

struct DriveTrash {
    std::vector<DriveTrashItem> items;
    std::int64_t octets = 0;
    std::int64_t jours = 30;
};

struct DriveCrumb {
    std::int64_t id = 0;
    QString nom;
};

// Shared reading rules, exposed for the service's own answers.
namespace lecture {
// Alternatives left to right, first non-null wins; throws unless it is a JSON integer.
std::int64_t entierRequis(const Json &json, std::initializer_list<std::string_view> keys);
// Any JSON number, truncated; the default when null or absent; throws on another kind.
std::int64_t nombre(const Json &json, std::initializer_list<std::string_view> keys,
                    std::int64_t defaut = 0);
std::optional<std::int64_t> nombreOuNull(const Json &json,
                                         std::initializer_list<std::string_view> keys);
// The text form of whatever is there; `defaut` when null or absent.
QString texte(const Json &json, std::initializer_list<std::string_view> keys,
              const QString &defaut = {});
// A JSON string or null; throws on another kind.
std::optional<QString> texteOuNull(const Json &json, std::initializer_list<std::string_view> keys);
// A boolean or null; throws on another kind.
std::optional<bool> booleenOuNull(const Json &json, std::string_view key);
// ISO 8601 in local time; now when missing or unparsable.
QDateTime date(const Json &json, std::initializer_list<std::string_view> keys);
}  // namespace lecture

}  // namespace brivo::drive
