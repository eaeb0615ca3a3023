#pragma once

#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"
#include "features/contrat/crochets_app.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace brivo {

// Where the user goes at each start, and what the splash page shows on the way: the logo
// scene of a first launch, the launch chooser, the offline block. The page draws these states
// and plays the way out; it decides nothing.
class SplashDecision final : public QObject {
    Q_OBJECT
public:
    static inline const QString kLogoVu = QStringLiteral("brivo-lancement-logo-vu");
    static constexpr std::int64_t kOrbePoseeMs = 560;

    // What the decision reads from subsystems that own it (in the app's hook slots); each
    // has a neutral default.
    using Sources = SourcesDemarrage;
    static Sources &sources();
    static void reinitialiserSources();
    // Whether a decision already ran in this process.
    static bool &dejaDecide();

    // Where the page goes: a route with its extra value, or into the app (no route).
    struct Sortie {
        std::optional<QString> route;
        QVariant extra;
    };

    explicit SplashDecision(QObject *parent = nullptr);

    // The scene decision, then the start decision.
    QCoro::Task<void> demarrer();

    [[nodiscard]] bool scene() const { return scene_; }
    [[nodiscard]] bool horsLigne() const { return horsLigne_; }
    [[nodiscard]] bool trousseauRefuse() const { return trousseauRefuse_; }
    [[nodiscard]] const std::optional<QList<SavedServer>> &choix() const { return choix_; }
    [[nodiscard]] bool orbePosee() const { return orbePosee_; }

    // The offline block's buttons.
    void reessayer();
    void toutEffacer(QWidget *ancre);
    // The chooser's pick.
    void choisir(SavedServer serveur, std::optional<std::int64_t> workspace = std::nullopt);

signals:
    void etatChange();
    void sortie(brivo::SplashDecision::Sortie sortie);

private:
    QCoro::Task<void> deciderScene();
    QCoro::Task<void> decider();
    QCoro::Task<void> ouvrir(SavedServer serveur);
    QCoro::Task<void> choisirEtOuvrir(SavedServer serveur, std::optional<std::int64_t> workspace);
    QCoro::Task<void> effacerTout(QPointer<QWidget> ancre);
    void go(const QString &path, QVariant extra = {});
    void entrer();
    void refuserTrousseau(const QString &message);
    void changer() { emit etatChange(); }

    bool scene_ = false;
    bool horsLigne_ = false;
    bool trousseauRefuse_ = false;
    std::optional<QList<SavedServer>> choix_;
    bool orbePosee_ = false;
};

}  // namespace brivo
