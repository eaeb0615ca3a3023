#include "features/vault/verrou_app_coffre.h"

#include "core/api/api_client.h"
#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"
#include "core/vault/vault_service.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::vault {

VerrouAppCoffre &VerrouAppCoffre::instance()
{
    static VerrouAppCoffre *v = new VerrouAppCoffre;
    return *v;
}

VerrouAppCoffre::VerrouAppCoffre()
{
    // Signed out after a forced end of session: the app beneath holds nothing of the session
    // any more, the cover goes so that the user can sign in again.
    connect(&AppSession::instance(), &AppSession::userChanged, this, [this]() {
        if (!reconnexion_)
            return;
        if (!AppSession::instance().user()) {
            poser(false);
        } else {
            reconnexion_ = false;
        }
    });
}

void VerrouAppCoffre::poser(bool verrouille)
{
    if (verrouille_ == verrouille)
        return;
    verrouille_ = verrouille;
    emit changed();
}

void VerrouAppCoffre::init()
{
    bool stocke = false;
    try {
        stocke = PreferencesStore::instance().boolean(kPreference).value_or(false);
    } catch (...) {
        stocke = false;
    }
    actif_ = stocke;
    poser(actif_);
    if (!observe_) {
        connect(&CycleDeVie::instance(), &CycleDeVie::changed, this,
                &VerrouAppCoffre::didChangeAppLifecycleState);
        observe_ = true;
    }
}

QCoro::Task<bool> VerrouAppCoffre::activer()
{
    const bool ok = co_await VaultService::verifierIdentite(QStringLiteral("Protéger Brivo DAV"));
    if (!ok)
        co_return false;
    PreferencesStore::instance().setBool(kPreference, true);
    actif_ = true;
    co_return true;
}

QCoro::Task<bool> VerrouAppCoffre::deverrouiller()
{
    if (co_await VaultService::isAvailable()) {
        const bool ok =
            co_await VaultService::verifierIdentite(QStringLiteral("Déverrouiller Brivo DAV"));
        if (ok) {
            reconnexion_ = false;
            poser(false);
        }
        co_return ok;
    }
    // No owner authentication on this computer: never lift the lock silently. The session
    // ends; a fresh sign-in to the service takes its place.
    reconnexion_ = true;
    ApiClient::instance().publierSessionTerminee(
        {ActiveServerState::instance().activeServerId(), QStringLiteral("verrou_app")});
    if (!AppSession::instance().user())
        poser(false);
    co_return false;
}

void VerrouAppCoffre::didChangeAppLifecycleState(EtatCycleDeVie etat)
{
    switch (etat) {
    case EtatCycleDeVie::hidden:
    case EtatCycleDeVie::paused:
        if (!arrierePlanDepuis_)
            arrierePlanDepuis_ = Clock::instance().elapsedMs();
        break;
    case EtatCycleDeVie::resumed: {
        const std::optional<std::int64_t> depuis = arrierePlanDepuis_;
        arrierePlanDepuis_.reset();
        if (actif_ && depuis && Clock::instance().elapsedMs() - *depuis >= kAbsenceMs)
            poser(true);
        break;
    }
    case EtatCycleDeVie::inactive:
    case EtatCycleDeVie::detached: break;
    }
}

void VerrouAppCoffre::reset()
{
    if (observe_)
        disconnect(&CycleDeVie::instance(), nullptr, this, nullptr);
    observe_ = false;
    actif_ = false;
    reconnexion_ = false;
    arrierePlanDepuis_.reset();
    poser(false);
}

VaultLifecycleObserver::VaultLifecycleObserver(QObject *parent) : QObject(parent)
{
    connect(&CycleDeVie::instance(), &CycleDeVie::changed, this,
            &VaultLifecycleObserver::didChangeAppLifecycleState);
}

VaultLifecycleObserver::~VaultLifecycleObserver() { annuler(); }

void VaultLifecycleObserver::annuler()
{
    if (minuterie_ && horloge_ == &Clock::instance())
        horloge_->cancel(minuterie_);
    minuterie_ = 0;
    horloge_ = nullptr;
}

void VaultLifecycleObserver::didChangeAppLifecycleState(EtatCycleDeVie etat)
{
    switch (etat) {
    case EtatCycleDeVie::detached:
        annuler();
        VaultService::lock();
        break;
    case EtatCycleDeVie::resumed: annuler(); break;
    case EtatCycleDeVie::inactive:
    case EtatCycleDeVie::hidden:
    case EtatCycleDeVie::paused:
        if (minuterie_)
            break;
        horloge_ = &Clock::instance();
        minuterie_ = horloge_->schedule(kDelaiMs, [this]() {
            minuterie_ = 0;
            horloge_ = nullptr;
            VaultService::lock();
        });
        break;
    }
}

EcranVerrou::EcranVerrou(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ecran-verrou"));
    setAttribute(Qt::WA_NoMousePropagation);
    const BrivoTokens t = BrivoTokens::of(this);
    auto *col = new QVBoxLayout(this);
    col->addStretch(1);
    auto *orbe = new BrivoOrb(96);
    col->addWidget(orbe, 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto *titre = new BrivoTextLabel(QStringLiteral("Brivo DAV est verrouillée"),
                                     BrivoType(t).display(1.6, t.text, 700));
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre, 0, Qt::AlignHCenter);
    auto *ligne =
        new BrivoTextLabel(QStringLiteral("Déverrouille pour reprendre là où tu en étais."),
                           BrivoType(t).body(t.text3, 0.95));
    col->addWidget(ligne, 0, Qt::AlignHCenter);
    col->addSpacing(22);
    bouton_ = new BrivoButton({QStringLiteral("Déverrouiller avec Face ID"),
                               BrivoButtonVariant::Primary, BrivoButtonSize::Lg},
                              [this]() { deverrouiller(); });
    bouton_->setObjectName(QStringLiteral("bouton-deverrouiller"));
    col->addWidget(bouton_, 0, Qt::AlignHCenter);
    col->addStretch(1);
    QPointer<EcranVerrou> garde(this);
    launch(this, [](QPointer<EcranVerrou> g) -> QCoro::Task<void> {
        const VaultAvailability a = co_await VaultService::checkAvailability();
        if (!g)
            co_return;
        g->libelle_ = VaultService::biometricLabel(a);
        g->majBouton();
    }(garde));
}

void EcranVerrou::majBouton()
{
    BrivoButton::State s = bouton_->state();
    s.label = QStringLiteral("Déverrouiller avec ") + libelle_;
    s.loading = occupe_;
    bouton_->setState(s);
}

void EcranVerrou::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (lance_)
        return;
    lance_ = true;
    // The prompt comes up without a click, once the screen is drawn.
    QTimer::singleShot(0, this, [this]() { deverrouiller(); });
}

void EcranVerrou::deverrouiller()
{
    if (occupe_)
        return;
    launch(this, action());
}

QCoro::Task<void> EcranVerrou::action()
{
    QPointer<EcranVerrou> garde(this);
    occupe_ = true;
    majBouton();
    co_await VerrouAppCoffre::instance().deverrouiller();
    if (!garde)
        co_return;
    occupe_ = false;
    majBouton();
}

void EcranVerrou::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
}

}  // namespace brivo::vault
