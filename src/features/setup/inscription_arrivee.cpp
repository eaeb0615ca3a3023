#include "features/setup/inscription_arrivee.h"

#include <QEvent>
#include <QPointer>

#include "core/adresses/server_address.h"
#include "core/erreurs/launch.h"
#include "core/liaison/demande_liaison.h"
#include "core/session/app_session.h"
#include "design/kit/pending_result.h"
#include "features/contrat/navigation_app.h"
#include "features/contrat/registre_app.h"
#include "features/setup/activation_native_screen.h"
#include "features/setup/code_secours_screen.h"
#include "features/setup/invitation_screen.h"
#include "features/setup/liaison_screen.h"
#include "features/setup/suite_guidee_screen.h"

namespace brivo::setup {

namespace {

std::optional<CrochetsRouteur::LienLiaison> lireLienLiaison(const QUrl &u)
{
    const AnalyseLien a = analyserLienLiaison(u.toString(QUrl::FullyEncoded));
    if (const auto *refus = std::get_if<RefusLien>(&a)) {
        if (*refus != RefusLien::incomplet)
            return std::nullopt;
        return CrochetsRouteur::LienLiaison{};
    }
    const DemandeLiaison d = DemandeLiaison::qr(std::get<LienLiaison>(a));
    return CrochetsRouteur::LienLiaison{QVariant::fromValue(d), d.empreinte()};
}

// Keeps a screen shown over its host the host's size.
class Recouvrement final : public QObject {
public:
    Recouvrement(QWidget *hote, QWidget *ecran) : QObject(ecran), ecran_(ecran)
    {
        hote->installEventFilter(this);
        ecran->setGeometry(hote->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ecran_->setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

private:
    QWidget *ecran_;
};

// The activation that a refused password sign-in asks to finish, over the sign-in screen.
QCoro::Task<void> terminerActivation(QPointer<QWidget> contexte, DemandeActivationConnexion d)
{
    QWidget *hote = NavigationApp::rootContext() ? NavigationApp::rootContext() : contexte.data();
    if (!hote)
        co_return;
    auto *ecran = new ActivationNativeScreen(
        DemandeActivation{normalizeServerUrl(d.url), std::nullopt, d.email, d.motDePasse}, hote);
    new Recouvrement(hote, ecran);
    ecran->setAutoFillBackground(true);
    ecran->show();
    ecran->raise();
    const std::shared_ptr<PendingResult> fin = PendingResult::create();
    ecran->setSurFermeture([ecran, fin]() {
        ecran->deleteLater();
        fin->complete();
    });
    QObject::connect(ecran, &QObject::destroyed, [fin]() { fin->complete(); });
    co_await PendingResult::wait(fin);
}

}  // namespace

void inscrireArrivee(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::ActivationNativeScreen, [](const RouteContext &c) -> QWidget * {
        if (c.extra.canConvert<DemandeActivation>())
            return new ActivationNativeScreen(c.extra.value<DemandeActivation>());
        const std::optional<DemandeActivation> d = demandeActivationDepuis(
            c.queryText(QStringLiteral("hote")), c.queryText(QStringLiteral("t")));
        return d ? new ActivationNativeScreen(*d) : nullptr;
    });
    registre.ecranRoute(ecrans::LiaisonScreen, [](const RouteContext &c) -> QWidget * {
        std::optional<DemandeLiaison> d;
        if (c.extra.canConvert<DemandeLiaison>())
            d = c.extra.value<DemandeLiaison>();
        else if (!c.queryText(QStringLiteral("code")).isEmpty())
            d = DemandeLiaison::depuisCode(c.queryText(QStringLiteral("hote")),
                                           c.queryText(QStringLiteral("code")));
        if (!d)
            return nullptr;
        auto *e = new LiaisonScreen(*d);
        QObject::connect(e, &LiaisonScreen::navigateurDemande, e,
                         []() { NavigationApp::goTab(QStringLiteral("/installation")); });
        return e;
    });
    registre.ecranRoute(ecrans::InvitationScreen, [](const RouteContext &c) -> QWidget * {
        const std::optional<DemandeInvitation> d = demandeInvitationDepuis(
            c.queryText(QStringLiteral("hote")), c.queryText(QStringLiteral("t")));
        return d ? new InvitationScreen(*d) : nullptr;
    });
    registre.ecranRoute(ecrans::SuiteGuideeScreen, [](const RouteContext &) -> QWidget * {
        const std::optional<UserModel> user = AppSession::instance().user();
        return user ? new SuiteGuideeScreen(*user) : nullptr;
    });
    registre.ecranRoute(ecrans::CodeConnexionScreen,
                        [](const RouteContext &) -> QWidget * { return new CodeSecoursScreen; });
    registre.crochets().routeur.lireLienLiaison = lireLienLiaison;
    registre.crochets().connexion.activationATerminer = [](QWidget *contexte,
                                                           DemandeActivationConnexion d) {
        return terminerActivation(contexte, std::move(d));
    };
}

}  // namespace brivo::setup
