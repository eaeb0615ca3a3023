#pragma once

// The password vault's records as the service sends them, the texts the screens derive from
// them, and the opening of a folder (key, name, entries) that both screens and the benchmark
// use.

#include "core/crypto/secret_bytes.h"
#include "core/json/brivo_json.h"
#include "design/components/brivo_glyphes_kit.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivo::vault {

// An answer of the service that does not have the expected form.
class ReponseIllisible final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace chemins {
inline const QString kCoffres = QStringLiteral("/vault/vaults/");
inline const QString kUtilisateurs = QStringLiteral("/vault/users/");
[[nodiscard]] QString coffre(std::int64_t id);
[[nodiscard]] QString entrees(std::int64_t id);
[[nodiscard]] QString entree(std::int64_t id, std::int64_t entree);
}  // namespace chemins

struct VaultSummary {
    std::int64_t id = 0;
    bool isOwner = true;
    QString encryptedName;
    QString nameNonce;
    std::optional<QString> ownerPubkey;
    std::optional<QString> ownerName;
    std::int64_t entryCount = 0;

    // Throws ReponseIllisible without an integer "id".
    [[nodiscard]] static VaultSummary fromJson(const Json &row);
    [[nodiscard]] Json nameBlob() const;
    // "N entrée(s)", then " · partagé par " and the owner for a shared folder.
    [[nodiscard]] QString sousTitre() const;
};

struct VaultEntry {
    std::int64_t id = 0;
    QString entryType = QStringLiteral("login");
    QString encryptedData;
    QString dataNonce;
    QString fileIv;

    // Throws ReponseIllisible without an integer "id", or when "has_file", "file_size" or
    // "mime_type" is present with another type.
    [[nodiscard]] static VaultEntry fromJson(const Json &row);
};

struct VaultUser {
    std::int64_t id = 0;
    QString displayName;
    QString email;
    std::optional<QString> publicKey;
    [[nodiscard]] static std::optional<VaultUser> fromJson(const Json &row);
};

// The list answer: owned and shared folders; a missing list is empty. Throws ReponseIllisible
// when a list is not a list or a row has no integer id.
struct ListeCoffres {
    std::vector<VaultSummary> owned, shared;
    [[nodiscard]] static ListeCoffres fromJson(const Json &answer);
};

// An opened folder: the owner flag, the key when it opens, the name when the answer gives one
// that opens, the entries and their contents.
struct CoffreOuvert {
    bool isOwner = true;
    std::optional<SecretBytes> cle;
    std::optional<QString> nom;
    bool nomDonne = false;  // the answer had a "name_blob"
    std::vector<VaultEntry> entries;
    std::map<std::int64_t, Json> contents;

    // Reads the answer of GET "/vault/vaults/<id>/" and decrypts what the held keys open; an
    // entry that does not open reads {"title": "(illisible)"}. Throws ReponseIllisible for a
    // malformed answer or an opened text that is not a JSON object.
    [[nodiscard]] static CoffreOuvert depuis(const Json &answer);
};

// Entry types, their labels and glyphs; fields by type.
[[nodiscard]] QString libelleType(const QString &type);
[[nodiscard]] GlyphePath glypheType(const QString &type);
[[nodiscard]] QString libelleChamp(const QString &champ);
[[nodiscard]] QStringList champsVus(const QString &type);         // entry view, in order
[[nodiscard]] QStringList champsFormulaire(const QString &type);  // form, after "title"
[[nodiscard]] bool champSecret(const QString &champ);

// A content's text value ("" when missing or not a text).
[[nodiscard]] QString texte(const Json &content, const char *cle);
[[nodiscard]] QString titreEntree(const Json &content);
[[nodiscard]] QString sousTitreEntree(const QString &type, const Json &content);
// The content an entry form gives: every field as typed, "Sans titre" for a blank title.
[[nodiscard]] Json contenuSaisi(const QString &type, const std::map<QString, QString> &valeurs);
// "N entrée(s) · chiffré", then " · partagé avec toi" for a colleague.
[[nodiscard]] QString ligneEntrees(std::size_t n, bool proprietaire);
[[nodiscard]] QString nEntrees(std::int64_t n);

// The rows (indices into entries) whose title or subtitle holds every word of the query,
// without regard to case or accents; all rows for a blank query.
[[nodiscard]] std::vector<int> filtrer(const std::vector<VaultEntry> &entries,
                                       const std::map<std::int64_t, Json> &contents,
                                       const QString &query);

}  // namespace brivo::vault
