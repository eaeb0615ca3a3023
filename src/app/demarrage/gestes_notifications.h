#pragma once

#include "core/storage/app_preferences.h"
#include "features/contrat/crochets_app.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

// The two ways the system hands the app a gesture at any time after start: the tap on a
// notification and the acceptance of an incoming meeting call. Each brings the user to the
// right server and screen, or holds the target until the app can show it.
class GestesNotifications final : public QObject {
    Q_OBJECT
public:
    static inline const QString kEspaceInconnu = QStringLiteral(
        "Cette notification vient d’un espace Brivo DAV qui n’est plus relié à ce téléphone.");

    // A tapped notification. An empty target or "#" means none.
    struct Tap {
        QString category;
        QStringList instanceHotes;  // the hosts of the server that sent it; empty when unnamed
        std::optional<QString> meetingId;
        QString notificationType;
        bool repondre = false;  // the user chose the reply action
        QString targetUrl;
    };

    static GestesNotifications &instance();

    // Installed as the notifications' tap callback.
    static void onNotificationTap(Tap tap);
    // Installed as the incoming calls' accept callback.
    static void onVisioCallkitAccept(QStringList instanceHotes, QString meetingId,
                                     std::optional<QString> meetingTitle = std::nullopt);

    // Switches to the saved server the hosts designate, holding the target for after sign-in.
    static QCoro::Task<void> ouvrirSurSonInstance(QStringList hotes, QString location,
                                                  std::optional<QString> meetingId);
    // Stores a target for later: a meeting, else a location other than "#".
    static void rejouerALEntree(const QString &location, const std::optional<QString> &meetingId);
    // True while the start page is deciding.
    [[nodiscard]] static bool encoreAuDemarrage();

    // The first saved server whose host is among the hosts (lower case); none when no match.
    [[nodiscard]] static std::optional<SavedServer> serveurPour(const QStringList &hotes);
    // Makes the server the active one.
    static void basculer(const SavedServer &serveur);
    // Holds a server switch in flight until it ends (its failures are swallowed).
    static void suivre(QCoro::Task<void> bascule);
    [[nodiscard]] static bool basculeEnCours();
    // Waits for the switch in flight; true when there was one.
    static QCoro::Task<bool> attendreBascule();

    // Hooks of subsystems not reached from here (in the app's hook slots); unset ones are skipped.
    using Crochets = CrochetsGestes;
    static Crochets &crochets();

signals:
    void basculeTerminee();

private:
    GestesNotifications() = default;
    static QCoro::Task<void> tenir(QCoro::Task<void> bascule, int generation);
    int generation_ = 0;
    bool enCours_ = false;
};

}  // namespace brivo
