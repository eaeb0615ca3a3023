#pragma once

#include "app/demarrage/splash_decision.h"
#include "core/services/clock.h"
#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"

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

// The page of "/" (and of every location that matches no route): shows what its
// SplashDecision decides at each start (the first-launch logo scene, the launch chooser, the
// offline block) and plays the opening overlay as it leaves.
class SplashPage final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLogoVu = SplashDecision::kLogoVu;
    static constexpr std::int64_t kSceneMinMs = 1500;
    static constexpr std::int64_t kEntreeMs = 1100;
    static constexpr std::int64_t kEntreeDelaiMs = 180;
    static constexpr std::int64_t kOrbePoseeMs = SplashDecision::kOrbePoseeMs;
    static constexpr std::int64_t kGlisseMs = 520;
    static constexpr std::int64_t kChoixFonduMs = 420;

    // The decision's sources, as the decision reads them.
    using Sources = SplashDecision::Sources;
    static Sources &sources() { return SplashDecision::sources(); }
    static void reinitialiserSources() { SplashDecision::reinitialiserSources(); }
    static bool &dejaDecide() { return SplashDecision::dejaDecide(); }

    explicit SplashPage(QWidget *parent = nullptr);
    ~SplashPage() override;

    [[nodiscard]] SplashDecision &decision() const { return *decision_; }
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
    void reessayer() { decision_->reessayer(); }
    void toutEffacer(QWidget *ancre) { decision_->toutEffacer(ancre); }
    // The chooser's pick.
    void choisir(SavedServer serveur, std::optional<std::int64_t> workspace = std::nullopt)
    {
        decision_->choisir(std::move(serveur), workspace);
    }

signals:
    void etatChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void suivre();
    void partir(const SplashDecision::Sortie &sortie);
    QCoro::Task<void> sortir(std::function<void()> action);
    void changer();
    void tick();
    void construireBlocHorsLigne();
    void construireChoix();
    void placer();
    void peindreScene(QPainter &p);

    SplashDecision *decision_;
    std::int64_t debutMs_;
    std::optional<std::int64_t> entreeDebutMs_;
    std::optional<std::int64_t> choixDebutMs_;
    // What the decision shows, as last drawn.
    bool scene_ = false;
    bool horsLigne_ = false;
    bool trousseauRefuse_ = false;
    std::optional<QList<SavedServer>> choix_;
    bool orbePosee_ = false;
    bool sortie_ = false;
    Timer anim_;
    QPointer<QWidget> bloc_;
    QPointer<BrivoTextLabel> blocTitre_;
    QPointer<BrivoTextLabel> blocTexte_;
    QPointer<QWidget> choixVue_;
};

}  // namespace brivo
