#pragma once

// The notification settings: presets, each type group by group, followed mailboxes, the agents'
// mail watch, the scheduled sends, projects, and whether this computer receives push
// notifications.

#include "core/notifications/autorisation_push.h"
#include "features/notifications/reglages_notifications.h"

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace brivo::notifications {

// The card on the permission state at the top of the settings.
class EtatSysteme final : public QWidget {
    Q_OBJECT
public:
    struct Textes {
        QString titre, badge, texte;
        BrivoTone ton;
    };
    [[nodiscard]] static Textes textes(AutorisationPush etat);
    explicit EtatSysteme(AutorisationPush etat, QWidget *parent = nullptr);
};

class NotificationSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitre = QStringLiteral("Réglages des notifications");
    static inline const QString kNonEnregistre = QStringLiteral("Réglage non enregistré.");
    static inline const QString kIndisponibles =
        QStringLiteral("Réglages indisponibles — tire vers le bas pour réessayer.");

    explicit NotificationSettingsScreen(QWidget *parent = nullptr);

    QCoro::Task<void> load();
    QCoro::Task<void> enregistrer(Changements types, Changements societes, Changements boites);
    QCoro::Task<void> appliquerPrereglage(QString cle);
    QCoro::Task<void> envoyerTest();

    [[nodiscard]] const std::optional<ReglagesNotifications> &reglages() const { return reglages_; }
    [[nodiscard]] bool enregistrement() const { return enregistrement_; }
    [[nodiscard]] bool chargement() const { return chargement_; }
    void basculerGroupe(const QString &cle);

private:
    QCoro::Task<void> chargerPreferences();
    QCoro::Task<void> chargerAppareils();
    void reconstruire();
    [[nodiscard]] QWidget *sectionAppareil();
    [[nodiscard]] QWidget *sectionPrereglages();
    [[nodiscard]] QWidget *sectionGroupe(const GroupeReglages &groupe);
    [[nodiscard]] QWidget *sectionBoites();
    [[nodiscard]] QWidget *sectionSocietes();

    std::optional<ReglagesNotifications> reglages_;
    std::optional<EtatAppareils> appareils_;
    bool chargement_ = true;
    bool enregistrement_ = false;
    bool testEnCours_ = false;
    QSet<QString> groupesOuverts_;
    QVBoxLayout *col_ = nullptr;
    QWidget *envois_ = nullptr;
    QWidget *veille_ = nullptr;
};

// The failure's message of a save or a preset change.
[[nodiscard]] QString messageEchec(std::exception_ptr erreur);

}  // namespace brivo::notifications
