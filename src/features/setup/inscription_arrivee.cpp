#include "features/setup/inscription_arrivee.h"

#include "core/liaison/demande_liaison.h"
#include "core/session/app_session.h"
#include "features/contrat/navigation_app.h"
#include "features/contrat/registre_app.h"
#include "features/setup/activation_native_screen.h"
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
    registre.crochets().routeur.lireLienLiaison = lireLienLiaison;
}

}  // namespace brivo::setup
