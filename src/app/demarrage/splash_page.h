#pragma once

#include "core/services/clock.h"
#include "core/storage/app_preferences.h"
#include "core/session/user_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

class BrivoButton;
class BrivoTextLabel;

// The page of "/" (and of every location that matches no route): decides where the user
// goes at each start, shows the first-launch logo scene, the launch chooser and the offline
// block, and plays the opening overlay as it leaves.
class SplashPage final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLogoVu = QStringLiteral("brivo-lancement-logo-vu");
    static constexpr std::int64_t kSceneMinMs = 1500;
    static constexpr std::int64_t kEntreeMs = 1100;
    static constexpr std::int64_t kEntreeDelaiMs = 180;
    static constexpr std::int64_t kOrbePoseeMs = 560;
    static constexpr std::int64_t kGlisseMs = 520;
    static constexpr std::int64_t kChoixFonduMs = 420;

    // What the decision reads from subsystems that own it; each has a neutral default.
    struct Sources {
        // The one-time move to device sessions: true when it signed a server out.
        std::function<QCoro::Task<bool>()> migrer;
        // Awaits the server switch in flight; true when there was one.
        std::function<QCoro::Task<bool>()> attendreBascule;
        std::function<bool()> basculeParLien;
        std::function<bool()> reunionEnAttente;
        // Opens the signed-in user's session (keys, live services).
        std::function<QCoro::Task<void>(UserModel)> ouvrirSession;
        // Remembers the project picked in the chooser for a server.
        std::function<void(const QString &serverId, std::optional<std::int64_t> workspace)>
            memoriserProjet;
        // Forgets the home snapshot and the search entries ("Tout effacer").
        std::function<QCoro::Task<void>()> oublierTout;
        // Asks the "Tout effacer" confirmation anchored on the button.
        std::function<QCoro::Task<bool>(QWidget *ancre)> confirmer;
    };
    static Sources &sources();
    static void reinitialiserSources();
    // Whether a decision already ran in this process.
    static bool &dejaDecide();

    explicit SplashPage(QWidget *parent = nullptr);
    ~SplashPage() override;

    [[nodiscard]] bool scene() const { return scene_; }
    [[nodiscard]] bool horsLigne() const { return horsLigne_; }
    [[nodiscard]] bool trousseauRefuse() const { return trousseauRefuse_; }
    [[nodiscard]] const std::optional<QList<SavedServer>> &choix() const { return choix_; }
    [[nodiscard]] bool orbePosee() const { return orbePosee_; }
    [[nodiscard]] bool sortie() const { return sortie_; }
    // The orb's phase: seconds since the page appeared + 10.2.
    [[nodiscard]] double secondes() const;
    // The entrance's raw progress, 0..1.
    [[nodiscard]] double entree() const;
    [[nodiscard]] double halo() const;

    // The offline block's buttons.
    void reessayer();
    void toutEffacer(QWidget *ancre);
    // The chooser's pick.
    void choisir(SavedServer serveur, std::optional<std::int64_t> workspace = std::nullopt);

signals:
    void etatChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> demarrer();
    QCoro::Task<void> deciderScene();
    QCoro::Task<void> decider();
    QCoro::Task<void> ouvrir(SavedServer serveur);
    QCoro::Task<void> choisirEtOuvrir(SavedServer serveur, std::optional<std::int64_t> workspace);
    QCoro::Task<void> effacerTout(QPointer<QWidget> ancre);
    void go(const QString &path, QVariant extra = {});
    QCoro::Task<void> sortir(std::function<void()> action);
    void refuserTrousseau(const QString &message);
    void changer();
    void tick();
    void construireBlocHorsLigne();
    void construireChoix();
    void placer();
    void peindreScene(QPainter &p);

    std::int64_t debutMs_;
    std::optional<std::int64_t> entreeDebutMs_;
    std::optional<std::int64_t> choixDebutMs_;
    bool scene_ = false;
    bool sortie_ = false;
    bool horsLigne_ = false;
    bool trousseauRefuse_ = false;
    std::optional<QList<SavedServer>> choix_;
    bool orbePosee_ = false;
    Timer anim_;
    QPointer<QWidget> bloc_;
    QPointer<BrivoTextLabel> blocTitre_;
    QPointer<BrivoTextLabel> blocTexte_;
    QPointer<QWidget> choixVue_;
};

}  // namespace brivo
