#pragma once

// Files sent through the user's encrypted drive: the drive side the chat needs (upload, the
// file record, colleagues, sharing) behind `DriveService`, the deposit and sharing of one
// attachment, its error texts, and the send copies of files whose source may vanish.

#include "core/api/brivo_api_error.h"
#include "core/json/brivo_json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo::chat {

struct DriveFile {
    std::int64_t id = 0;
    QString name;
    QString mime;
    std::int64_t size = 0;
    QString encryptedKey;  // the file key sealed under the reader's data master key
    QString keyNonce;
    QString encryptedName;
    QString nameNonce;
    // None when "id" is not a number.
    [[nodiscard]] static std::optional<DriveFile> fromJson(const Json &object);
};

struct DriveUser {
    std::int64_t id = 0;
    QString email;
    QString displayName;
    QString publicKey;
    bool hasCrypto = false;
    [[nodiscard]] bool canReceive() const { return hasCrypto && !publicKey.isEmpty(); }
    [[nodiscard]] static std::optional<DriveUser> fromJson(const Json &object);
};

// The drive's lack of space, with the missing amount in bytes.
class PlaceInsuffisanteErreur final : public std::exception {
public:
    PlaceInsuffisanteErreur(std::int64_t manque, std::int64_t libre, std::int64_t quota,
                            std::int64_t corbeille);
    [[nodiscard]] const char *what() const noexcept override { return "place insuffisante"; }
    std::int64_t manque = 0;
    std::int64_t libre = 0;
    std::int64_t quota = 0;
    std::int64_t corbeille = 0;
};

inline const QString kEnvoiAnnule = QStringLiteral("Envoi annulé.");

// The drive as the chat uses it.
class DriveService {
public:
    virtual ~DriveService() = default;
    static DriveService &instance();
    // Null puts back the service's own drive.
    static void setInstance(std::shared_ptr<DriveService> service);

    // Uploads the file encrypted; the new file id, or none when the answer has none.
    // Throws PlaceInsuffisanteErreur, or BrivoApiError (code "annule" when cancelled).
    virtual QCoro::Task<std::optional<std::int64_t>> televerserFichier(
        QString path, QString name, std::optional<std::int64_t> folder, QString mime,
        std::function<void(double)> progres) = 0;
    virtual QCoro::Task<std::vector<DriveUser>> collegues(std::int64_t myId) = 0;
    // Gives the colleague the file key sealed for their public key.
    virtual QCoro::Task<void> partagerFichier(DriveFile file, QString name,
                                              DriveUser colleague) = 0;
    virtual QCoro::Task<DriveFile> fichier(std::int64_t id) = 0;
};

// The service's drive over REST: "/drive/files/", "/drive/files/{id}/",
// "/drive/files/{id}/share/" and "/drive/users/". A file is one AES-256-GCM ciphertext under
// a fresh key; the name is sealed under that key; the key is sealed for each reader.
class DriveServiceChiffre final : public DriveService {
public:
    static constexpr qint64 kMaxFichier = 32 * 1024 * 1024 - 64 * 1024;

    QCoro::Task<std::optional<std::int64_t>> televerserFichier(
        QString path, QString name, std::optional<std::int64_t> folder, QString mime,
        std::function<void(double)> progres) override;
    QCoro::Task<std::vector<DriveUser>> collegues(std::int64_t myId) override;
    QCoro::Task<void> partagerFichier(DriveFile file, QString name, DriveUser colleague) override;
    QCoro::Task<DriveFile> fichier(std::int64_t id) override;
};

struct Depot {
    std::int64_t id = 0;
    int sansCle = 0;
};

class PieceDrive final {
public:
    PieceDrive() = delete;
    static inline const QString kSansId =
        QStringLiteral("Le Drive n’a pas rendu le fichier envoyé.");

    static QCoro::Task<Depot> deposer(QString path, std::optional<std::int64_t> fileId,
                                      std::vector<std::int64_t> recipients, QString mime,
                                      std::int64_t myId, QString name,
                                      std::function<void(std::int64_t)> surDepot = {},
                                      std::function<void(double)> progres = {});
    [[nodiscard]] static QString messageErreur(std::exception_ptr error, const QString &name);
    [[nodiscard]] static QString _taille(std::int64_t n);
};

// Copies of files to send whose source may vanish before their upload ends.
class CopieEnvoi final {
public:
    CopieEnvoi() = delete;
    [[nodiscard]] static QString dossier();
    // A fresh path in the copies folder for that name (the folder is made); empty on failure.
    [[nodiscard]] static QString nouveauChemin(const QString &name);
    static QCoro::Task<QString> garder(QString source, QString name);
    // Deletes the path only when it is a copy, compared as canonical paths.
    static void liberer(const QString &path);
};

}  // namespace brivo::chat
