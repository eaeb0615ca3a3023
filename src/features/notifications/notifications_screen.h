#pragma once

// The notification centre: the user's notifications on the active server, grouped by day in
// the service's order; marks read one by one or all at once, opens what a notification is
// about. On a large window the list and a detail pane sit side by side.

#include "core/cache/brivo_cache.h"
#include "core/services/clock.h"
#include "design/components/brivo_menu.h"
#include "features/notifications/app_notification.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace brivo {
class BrivoButton;
class BrivoPage;
class BrivoPaintedList;
}  // namespace brivo

namespace brivo::notifications {

class ModeleCentre;
class VoletNotification;

class NotificationsScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitre = QStringLiteral("Notifications");
    static inline const QString kErreur =
        QStringLiteral("Les notifications n’ont pas pu être chargées.");
    static inline const QString kToutLireEchec =
        QStringLiteral("Impossible de marquer les notifications comme lues.");
    static constexpr int kRelectureMs = 400;
    static constexpr int kDoubleClicMs = 300;

    explicit NotificationsScreen(QWidget *parent = nullptr);
    ~NotificationsScreen() override;

    [[nodiscard]] const std::vector<AppNotification> &notificationsAffichees() const
    {
        return notifications_;
    }
    [[nodiscard]] bool listeDetail() const { return listeDetail_; }
    [[nodiscard]] std::optional<std::int64_t> choisieId() const { return choisieId_; }
    [[nodiscard]] bool chargement() const { return chargement_; }
    [[nodiscard]] BrivoPaintedList *liste() const { return liste_; }
    [[nodiscard]] BrivoButton *boutonToutLire() const { return toutLire_; }
    [[nodiscard]] QWidget *volet() const;
    // What the list shows now: "chargement", "erreur", "vide" or "liste".
    [[nodiscard]] QString etat() const;

    void onNotificationTap(const AppNotification &n);
    void voisine(int pas);
    void ouvrir(const AppNotification &n);
    void marquerLue(const AppNotification &n);
    [[nodiscard]] std::vector<BrivoMenuAction> menu(const AppNotification &n);
    QCoro::Task<void> markAllRead();
    QCoro::Task<void> load();
    // Shows a list as a load would (benchmarks, previews).
    void montrerListe(std::vector<AppNotification> liste);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool filtrer(QObject *watched, QEvent *event);
    void appliquer();
    void disposer();
    void surRevision();
    QCoro::Task<void> ouvrirApres(AppNotification n);
    [[nodiscard]] const AppNotification *choisie() const;
    [[nodiscard]] const AppNotification *aLaLigne(int ligne) const;

    std::vector<AppNotification> notifications_;
    bool listeDetail_ = false;
    std::optional<std::int64_t> choisieId_;
    bool chargement_ = true;
    std::optional<QString> erreur_;
    std::optional<CacheStatus> etatCache_;
    Debouncer minuteur_{kRelectureMs};
    std::int64_t dernierAppui_ = -1;

    ModeleCentre *modele_ = nullptr;
    BrivoPage *page_ = nullptr;
    QStackedWidget *pile_ = nullptr;
    QVBoxLayout *colonne_ = nullptr;
    QWidget *bandeau_ = nullptr;
    BrivoPaintedList *liste_ = nullptr;
    QWidget *erreurEtat_ = nullptr;
    BrivoButton *toutLire_ = nullptr;
    QWidget *separateur_ = nullptr;
    VoletNotification *volet_ = nullptr;
};

}  // namespace brivo::notifications
