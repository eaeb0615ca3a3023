#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace brivo {

// The app lock as the shell sees it: whether the app is locked now and the screen that covers
// it meanwhile. The vault subsystem installs its lock; with none installed the app is never
// locked.
class VerrouApp final : public QObject {
    Q_OBJECT
public:
    struct Verrou {
        std::function<bool()> verrouille;
        // A fresh lock screen.
        std::function<QWidget *()> ecran;
    };

    static VerrouApp &instance();
    // Registers the lock's lifecycle observer once; the lock starts disabled and unlocked.
    static QCoro::Task<void> init();
    // Installs the lock (an empty one removes it); the gates follow at once.
    static void installer(Verrou verrou);
    [[nodiscard]] static bool verrouille();
    // A fresh lock screen of the installed lock (nullptr without one).
    [[nodiscard]] static QWidget *ecranVerrou();
    // The installed lock's state changed.
    static void signaler() { emit instance().changed(); }

signals:
    void changed();

private:
    VerrouApp() = default;
    Verrou verrou_;
};

// Wraps the app: while the app lock is locked, the child is covered by the lock screen.
class VerrouAppGate final : public QWidget {
    Q_OBJECT
public:
    explicit VerrouAppGate(QWidget *enfant, QWidget *parent = nullptr);
    [[nodiscard]] QWidget *couverture() const { return couverture_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void suivre();
    QPointer<QWidget> enfant_;
    QPointer<QWidget> couverture_;
};

}  // namespace brivo
