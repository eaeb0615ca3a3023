#pragma once

#include "core/realtime/cycle_de_vie.h"
#include "core/services/clock.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QWidget>

#include <optional>

namespace brivo {
class BrivoButton;
}

namespace brivo::vault {

// The app lock: once turned on, the app opens locked and locks again on return after 60 s
// or more hidden or paused (measured on the monotonic clock), and only the owner's
// authentication lifts it. When this computer offers no owner authentication, the lock is
// never lifted silently: the session ends and the user signs in again.
class VerrouAppCoffre final : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreference = QStringLiteral("verrou_app_biometrie_v1");
    static constexpr std::int64_t kAbsenceMs = 60'000;

    static VerrouAppCoffre &instance();

    // Reads the stored setting (a failed read: off), locks when on, observes the lifecycle once.
    void init();
    // Turns the lock on after the owner authenticated; false otherwise (nothing stored). A
    // failed write of the setting reaches the caller.
    QCoro::Task<bool> activer();
    // Authenticates and lifts the lock; without any owner authentication, ends the session.
    QCoro::Task<bool> deverrouiller();
    void didChangeAppLifecycleState(EtatCycleDeVie etat);

    [[nodiscard]] bool verrouille() const { return verrouille_; }
    [[nodiscard]] bool actif() const { return actif_; }
    [[nodiscard]] bool observe() const { return observe_; }
    // The session was ended for a fresh sign-in and nobody signed in since.
    [[nodiscard]] bool reconnexionExigee() const { return reconnexion_; }

    // Back to the start state (tests).
    void reset();

signals:
    void changed();

private:
    VerrouAppCoffre();
    void poser(bool verrouille);
    bool verrouille_ = false;
    bool actif_ = false;
    bool observe_ = false;
    bool reconnexion_ = false;
    std::optional<std::int64_t> arrierePlanDepuis_;  // Clock::elapsedMs when it went away
};

// Ends the owner's authenticated state of the vault after 300 s away, and at once on close.
class VaultLifecycleObserver final : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kDelaiMs = 300'000;
    explicit VaultLifecycleObserver(QObject *parent = nullptr);
    ~VaultLifecycleObserver() override;
    void didChangeAppLifecycleState(EtatCycleDeVie etat);
    [[nodiscard]] bool enAttente() const { return minuterie_ != 0; }

private:
    void annuler();
    Clock *horloge_ = nullptr;
    Clock::TimerId minuterie_ = 0;
};

// The lock screen: it asks for the owner's authentication as soon as it shows.
class EcranVerrou final : public QWidget {
    Q_OBJECT
public:
    explicit EcranVerrou(QWidget *parent = nullptr);
    void deverrouiller();
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] BrivoButton *bouton() const { return bouton_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> action();
    void majBouton();
    BrivoButton *bouton_ = nullptr;
    QString libelle_ = QStringLiteral("Face ID");
    bool occupe_ = false;
    bool lance_ = false;
};

}  // namespace brivo::vault
