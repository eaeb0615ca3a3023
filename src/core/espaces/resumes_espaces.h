#pragma once

// For each saved server: who the user is there, unread count, workspaces and whether its
// session still holds, refreshed through that server's own client and cached in the
// preferences; plus the per-server remembered workspace and last use.

#include "core/api/http_client.h"
#include "core/api/shared_pending.h"
#include "core/storage/app_preferences.h"
#include "core/workspaces/workspace_controller.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace brivo {

enum class EtatSessionEspace { inconnu, connecte, aReconnecter, horsLigne };

struct ResumeEspace {
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> roleName;
    std::optional<QString> profilePhotoUrl;
    std::int64_t nonLus = 0;
    QList<Workspace> projets;
    bool canRoot = false;
    QString nomGroupe;
    std::optional<std::int64_t> current;
    QString scope = QStringLiteral("none");
    std::optional<QDateTime> luLe;
    EtatSessionEspace etat = EtatSessionEspace::inconnu;
    bool chiffrementOuvert = true;

    [[nodiscard]] bool aDesProjets() const { return !projets.isEmpty(); }
    [[nodiscard]] ResumeEspace avecEtat(EtatSessionEspace e,
                                        std::optional<bool> cle = std::nullopt) const;
    // Reads a server summary (or the cached one); `etat` connecte.
    [[nodiscard]] static ResumeEspace depuisResume(const QString &id, const Json &object,
                                                   std::optional<QDateTime> luLe = std::nullopt);
    // The cached form, read back with depuisResume.
    [[nodiscard]] Json toCache() const;
};

// "first last" of an account, else its e-mail.
[[nodiscard]] QString nomAfficheCompte(const Json &me);

class ResumesEspaces final : public QObject {
    Q_OBJECT
public:
    static ResumesEspaces &instance();

    static inline const QString kPrefixeResume = QStringLiteral("espace_resume_");
    static inline const QString kPrefixeUtilise = QStringLiteral("espace_utilise_");
    static constexpr int kDelaiMs = 8000;

    [[nodiscard]] std::optional<ResumeEspace> de(const QString &serverId) const;
    // One refresh per server at a time, shared by every caller.
    QCoro::Task<ResumeEspace> rafraichir(SavedServer server);
    QCoro::Task<void> rafraichirTout(QList<SavedServer> servers);
    void oublier(const QString &serverId);

    static void memoriserProjet(const QString &serverId, std::optional<std::int64_t> workspaceId);
    [[nodiscard]] static std::optional<QString> projetMemorise(const QString &serverId);
    static void marquerUtilise(const QString &serverId);
    [[nodiscard]] static std::optional<QDateTime> derniereUtilisation(const QString &serverId);

    void resetForTests();

signals:
    void changed();

private:
    ResumesEspaces() = default;
    QCoro::Task<ResumeEspace> lire(SavedServer server);
    QCoro::Task<ResumeEspace> repli(std::shared_ptr<HttpClient> client, SavedServer server,
                                    std::optional<QString> workspace, ResumeEspace base);
    void garder(const ResumeEspace &resume);

    std::map<QString, ResumeEspace> resumes_;
    std::map<QString, std::shared_ptr<SharedPending<ResumeEspace>>> enCours_;
};

}  // namespace brivo
