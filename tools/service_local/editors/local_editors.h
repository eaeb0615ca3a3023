#pragma once

// Collaborative documents of the four editors: rows seen by their owner or by a colleague
// they were shared with, the key and title envelopes the clients seal (the service never
// opens them), and the collaboration websocket "/ws/<module>/<id>/".

#include <QPointer>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "local_module_context.h"

class QWebSocket;

namespace brivo::local::editors {

inline const QString kDocuments = QStringLiteral("editors/documents");
inline const QString kUpdates = QStringLiteral("editors/updates");
inline const QString kReglages = QStringLiteral("editors/reglages");
inline const QString kClesDemo = QStringLiteral("editors/cles_demo");
inline const QString kPrevenus = QStringLiteral("editors/prevenus");
inline const QString kDossiers = QStringLiteral("drive/dossiers");

// "docs/documents" for "docs"; empty for an unknown module.
[[nodiscard]] QString resourceOf(const QString &module);
[[nodiscard]] QString cleDocument(const QString &module, std::int64_t id);
// The stored document, absent when unknown or in the trash.
[[nodiscard]] std::optional<Json> document(const Store &store, const QString &module,
                                           std::int64_t id);
// The share of the document given to a user, or nullptr.
[[nodiscard]] const Json *partageDe(const Json &doc, std::int64_t userId);
// A standard base64 text whose decoded size is `bytes` (0: any non-empty).
[[nodiscard]] bool base64De(const Json &obj, const char *key, int bytes = 0);
// The public key of an account: its key record, else its demo key.
[[nodiscard]] std::optional<QString> clePublique(const Store &store, std::int64_t userId);
[[nodiscard]] QString horodatage(const ModuleContext &ctx);

// Seeds demo keys, permissions, folders and sealed documents.
void semerDemo(ModuleContext &ctx);

// Live rooms of the collaboration websocket, one per open document.
class Salles final {
public:
    explicit Salles(ModuleContext &ctx) : ctx_(ctx) {}
    void ouvrir(const SocketOpening &opening);
    // Sends a frame to every socket of a document (rename).
    void diffuser(const QString &cle, const Json &frame, QWebSocket *sauf = nullptr);
    // Closes every socket of a document with a code (deleted, unshared).
    void fermerTout(const QString &cle, int code, std::optional<std::int64_t> seulement = {});
    void setLimite(int limite) { limite_ = limite; }

private:
    struct Membre {
        QPointer<QWebSocket> socket;
        std::int64_t userId = 0;
        bool ecriture = false;
    };
    void recevoir(const QString &cle, QWebSocket *socket, const QString &text);
    void quitter(const QString &cle, QWebSocket *socket);

    ModuleContext &ctx_;
    std::map<QString, std::vector<Membre>> salles_;
    int limite_ = 50;
};

}  // namespace brivo::local::editors
