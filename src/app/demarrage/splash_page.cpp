#include "app/demarrage/splash_page.h"

#include "app/demarrage/ouverture_splash.h"
#include "app/routeur/app_router.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/frame_scheduler.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

namespace brivo {

SplashPage::SplashPage(QWidget *parent)
    : QWidget(parent), decision_(new SplashDecision(this)), debutMs_(Clock::instance().elapsedMs())
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    construireBlocHorsLigne();
    connect(decision_, &SplashDecision::etatChange, this, [this]() { suivre(); });
    connect(decision_, &SplashDecision::sortie, this,
            [this](const SplashDecision::Sortie &s) { partir(s); });
    // After the first frame: the scene decision, then the start decision.
    FrameScheduler::instance().afterFrame(this, [this]() { launch(this, decision_->demarrer()); });
}

SplashPage::~SplashPage() = default;

double SplashPage::secondes() const
{
    const double ecoule = double(Clock::instance().elapsedMs() - debutMs_) / 1000.0;
    return std::fmod(ecoule, 3600.0) + 10.2;
}

double SplashPage::entree() const
{
    if (!entreeDebutMs_)
        return 0.0;
    const double t = double(Clock::instance().elapsedMs() - *entreeDebutMs_) / double(kEntreeMs);
    return std::clamp(t, 0.0, 1.0);
}

void SplashPage::changer()
{
    const bool anime = scene_ || choix_.has_value();
    if (anime && !anim_.isActive()) {
        QPointer<SplashPage> self(this);
        anim_.startPeriodic(16, [self]() {
            if (self)
                self->tick();
        });
    } else if (!anime) {
        anim_.stop();
    }
    construireChoix();
    placer();
    update();
    emit etatChange();
}

void SplashPage::suivre()
{
    const SplashDecision &d = *decision_;
    if (d.scene() && !scene_) {
        // The entrance starts a moment later; the decision does not wait for it.
        QPointer<SplashPage> self(this);
        Clock::instance().schedule(kEntreeDelaiMs, [self]() {
            if (self)
                self->entreeDebutMs_ = Clock::instance().elapsedMs();
        });
    }
    if (d.choix() && !choix_)
        choixDebutMs_ = Clock::instance().elapsedMs();
    scene_ = d.scene();
    horsLigne_ = d.horsLigne();
    trousseauRefuse_ = d.trousseauRefuse();
    choix_ = d.choix();
    orbePosee_ = d.orbePosee();
    changer();
}

void SplashPage::partir(const SplashDecision::Sortie &sortie)
{
    if (!sortie.route) {
        launch(this, sortir([]() { AppRouter::entrerDansLApp(); }));
        return;
    }
    const QString cible = *sortie.route;
    const QVariant extra = sortie.extra;
    launch(this, sortir([cible, extra]() { AppRouter::go(cible, extra); }));
}

QCoro::Task<void> SplashPage::sortir(std::function<void()> action)
{
    QPointer<SplashPage> self(this);
    if (sortie_)
        co_return;
    sortie_ = true;
    const bool reduit = BrivoMotion::reduced();
    if (scene_) {
        const std::int64_t reste = kSceneMinMs - (Clock::instance().elapsedMs() - debutMs_);
        if (!reduit && reste > 0) {
            co_await delay(reste);
            if (!self)
                co_return;
        }
        if (!reduit) {
            // Over the window root that holds the routes, else the whole window.
            QWidget *racine = window();
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (qobject_cast<WindowRoot *>(w))
                    racine = w;
            OuvertureSplash::inserer(racine, secondes());
        }
    }
    action();
}

}  // namespace brivo
