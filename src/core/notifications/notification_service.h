#pragma once

// Makes this computer a receiver of the service's notifications: the push token and its
// registration with the saved servers, the unread counters, a local notification for each
// realtime notification, and the user's answers to them (taps and actions in place).

#include "core/notifications/autorisation_push.h"
#include "core/notifications/donnees_push.h"
#include "core/notifications/notifications_locales.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/storage/app_preferences.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace brivo {

class NotificationService final : public QObject {
    Q_OBJECT
public:
    static NotificationService &instance();

    static constexpr std::int64_t kDelaiJetonMs = 20000;
    static constexpr std::int64_t kReinscriptionMs = 12LL * 3600 * 1000;
    static constexpr std::size_t kAfficheesMax = 200;
    static constexpr std::int64_t kToucheIgnoreeMs = 5000;
    static constexpr std::int64_t kConversationOuverteMs = 800;
    static inline const QString kTitreParDefaut = QStringLiteral("Brivo DAV");

    // What a tap opens, handed to the app shell.
    struct Touche {
        QString category;
        QString notificationType;
        QString targetUrl;
        std::optional<QString> meetingId;
        bool repondre = false;
        QStringList instanceHotes;
    };
    std::function<void(const Touche &)> surTouche;
    // Rings an incoming meeting (id, title); set by the app shell.
    std::function<QCoro::Task<void>(QString, QString)> sonnerReunion;

    [[nodiscard]] static const std::vector<CategorieNotification> &categories();

    QCoro::Task<void> init();
    QCoro::Task<void> enregistrerAppareil(bool force = false);
    QCoro::Task<void> enregistrerAppareilPour(SavedServer serveur);
    QCoro::Task<void> desenregistrer();
    QCoro::Task<void> refreshUnreadCount();
    QCoro::Task<void> marquerLues(QList<std::int64_t> ids);
    QCoro::Task<AutorisationPush> rafraichirAutorisation();
    QCoro::Task<void> afficherLocale(QString titre, QString corps, DonneesPush donnees,
                                     std::optional<QString> interruption,
                                     std::optional<QString> sousTitre = std::nullopt);
    QCoro::Task<void> handleWsNotification(Json frame);
    // Handles a frame without waiting.
    void suivreFrame(const Json &frame) { lancer(handleWsNotification(frame)); }
    QCoro::Task<void> conversationOuverte();
    void oublierInstance(const QString &serverId);
    void didChangeAppLifecycleState(EtatCycleDeVie etat);
    QCoro::Task<void> versProjet(std::int64_t espaceId);
    // The centre's "Tout lire" answer: (centre, count).
    QCoro::Task<void> centreLu(std::optional<std::int64_t> centre,
                               std::optional<std::int64_t> count);
    // Registers again, then asks the service for a test notification: (ok, message).
    QCoro::Task<std::pair<bool, QString>> envoyerTest();

    // The user's answer to a shown notification.
    void surToucherLocal(const ReponseNotification &reponse);
    void toucher(const DonneesPush &donnees, const std::optional<QString> &actionId);
    // A failure notice of an action answered in place: no buttons, a click opens the payload.
    QCoro::Task<void> afficherEchec(QString titre, QString corps, Json payload);

    [[nodiscard]] int nonLues() const { return nonLues_; }
    [[nodiscard]] int nonLuesCentre() const { return nonLuesCentre_; }
    [[nodiscard]] int revision() const { return revision_; }
    [[nodiscard]] AutorisationPush autorisation() const { return autorisation_; }
    [[nodiscard]] const std::optional<QString> &jetonAppareil() const { return jeton_; }
    [[nodiscard]] bool pret() const { return pret_; }
    // Work started without waiting that has not ended yet.
    [[nodiscard]] int enVol() const { return enVol_; }
    [[nodiscard]] NotificationsLocales *facilite() const { return facilite_.get(); }
    // The registration key of the active server: server, user, token, environment, cumulative.
    [[nodiscard]] QString cleInscription() const;
    [[nodiscard]] static int idLocal(const DonneesPush &donnees);

    // Tests and the runner without push: the facility used, and a token of this computer.
    void setFacilite(std::unique_ptr<NotificationsLocales> facilite);
    void injecterJeton(const QString &jeton);
    void reinitialiser();

signals:
    void nonLuesChanged(int n);
    void nonLuesCentreChanged(int n);
    void revisionChanged(int revision);
    void autorisationChanged();

private:
    NotificationService();
    QCoro::Task<void> initApns();
    QCoro::Task<void> rafraichirCentre();
    QCoro::Task<void> auRetour();
    QCoro::Task<void> marquerLueAilleurs(DonneesPush donnees);
    QCoro::Task<void> ouvrirApres(std::int64_t espaceId, Touche touche);
    void nouveaute();
    void lancer(QCoro::Task<void> tache);
    QCoro::Task<void> compter(QCoro::Task<void> tache);
    bool marquerAffichee(const std::optional<std::int64_t> &id);
    void setNonLues(int n);
    void setNonLuesCentre(int n);
    void leverRevision();
    [[nodiscard]] bool connecte() const;

    std::unique_ptr<NotificationsLocales> facilite_;
    int nonLues_ = 0;
    int nonLuesCentre_ = 0;
    int revision_ = 0;
    AutorisationPush autorisation_ = AutorisationPush::Inconnue;
    std::optional<QString> jeton_;
    std::optional<QString> derniereCle_;
    std::optional<QDateTime> derniereInscription_;
    bool pret_ = false;
    bool jetonDemande_ = false;
    int enVol_ = 0;
    std::deque<std::int64_t> affichees_;
    QHash<QString, std::int64_t> touches_;  // key → elapsed ms of the clock
};

}  // namespace brivo
