#pragma once

// The collaborative documents as the service lists them: the four kinds, one row with its
// decrypted title, and the REST client that lists, creates, renames, moves, deletes and
// shares them. Only envelopes built by EditorsCrypto leave the app.

#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace brivo {
struct UserModel;
}

namespace brivo::editors {

enum class EditorKind { docs, sheets, slides, draw };

struct EditorKindInfo {
    QString module;     // "docs": module key, staff permission, socket path, drive type
    QString resource;   // "docs/documents"
    QString singulier;  // "Document"
    QString pluriel;    // "Documents"
    QString glyphe;     // module tile key
    QString couleur;    // hex colour of the kind
};

[[nodiscard]] const EditorKindInfo &infos(EditorKind kind);
[[nodiscard]] const std::vector<EditorKind> &tousLesTypes();
[[nodiscard]] std::optional<EditorKind> kindFromModule(const QString &module);
// False without a signed-in user; true for a superuser; else the staff permission.
[[nodiscard]] bool permis(EditorKind kind, const std::optional<UserModel> &user);
[[nodiscard]] bool permis(EditorKind kind);
// The kinds the signed-in user may open, in declaration order.
[[nodiscard]] std::vector<EditorKind> disponibles();

inline const QString kSansTitre = QStringLiteral("Sans titre");

// One document row with its decrypted title.
struct EditorItem {
    EditorKind kind = EditorKind::docs;
    Json ligne = Json::object();
    QString titre;
    bool titreLisible = false;

    [[nodiscard]] static EditorItem from(EditorKind kind, Json row);

    [[nodiscard]] QString id() const;
    [[nodiscard]] QString permission() const;
    [[nodiscard]] bool lectureSeule() const { return permission() == QStringLiteral("read"); }
    [[nodiscard]] std::optional<QString> misAJour() const;
    [[nodiscard]] QString proprietaireNom() const;
    [[nodiscard]] bool estProprietaire() const;
    [[nodiscard]] int nbPartages() const;
    [[nodiscard]] bool aLaRacine() const;  // "dossier" is null or absent
};

// Static REST client of the four resources; failures are BrivoApiError, except
// ChiffrementVerrouille from creer and renommer.
class EditorsApi final {
public:
    EditorsApi() = delete;

    static QCoro::Task<std::vector<EditorItem>> lister(EditorKind kind);
    static QCoro::Task<EditorItem> creer(EditorKind kind, QString titre,
                                         std::optional<QString> dossier = std::nullopt,
                                         std::optional<QString> source = std::nullopt);
    static QCoro::Task<void> supprimer(EditorItem item);
    static QCoro::Task<void> deplacer(EditorItem item, std::optional<QString> dossier);
    static QCoro::Task<EditorItem> renommer(EditorItem item, QString titre);
    static QCoro::Task<Json> lesPartages(EditorItem item);
    static QCoro::Task<Json> destinataires(EditorKind kind);
    static QCoro::Task<void> partager(EditorItem item, Json candidat, QString permission);
    static QCoro::Task<void> retirerPartage(EditorItem item, Json partage);
};

}  // namespace brivo::editors
