#include "app/pages/pages_routes.h"

#include "app/deep_links.h"
#include "app/demarrage/splash_page.h"
#include "app/ecrans_natifs.h"
#include "app/modules/module_navigator.h"
#include "app/pages/page_message.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "app/routeur/ecrans_routes.h"
#include "core/session/app_session.h"
#include "features/contrat/registre_app.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace brivo {

namespace {

const QString kSessionExpiree = QStringLiteral("Session expirée");
const QString kReconnecte = QStringLiteral("Reconnecte-toi pour continuer.");

QString argument(const RouteContext &c, const char *nom)
{
    return c.param(QString::fromLatin1(nom));
}

}  // namespace

ModuleRoutePage::ModuleRoutePage(QString cle, QWidget *parent)
    : QWidget(parent), cle_(std::move(cle))
{
    setObjectName(QStringLiteral("module-route"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    connect(&AppSession::instance(), &AppSession::userChanged, this,
            &ModuleRoutePage::reconstruire);
    reconstruire();
}

void ModuleRoutePage::reconstruire()
{
    if (contenu_)
        contenu_->deleteLater();
    QWidget *w = nullptr;
    const std::optional<UserModel> &user = AppSession::instance().user();
    if (!user) {
        w = new PageMessage(kSessionExpiree, kReconnecte);
    } else if (const std::optional<DashboardModule> module = ModuleNavigator::moduleOf(*user, cle_);
               !module) {
        w = new PageMessage(QStringLiteral("Module indisponible"),
                            QStringLiteral("Ce module n’est pas ouvert à ton rôle. Demande-le à "
                                           "ton administrateur."));
    } else if (const std::optional<QString> refus = ModuleNavigator::denial(*module, *user)) {
        w = new PageMessage(module->label, *refus);
    } else if (!(w = ModuleNavigator::screenFor(*module, *user))) {
        w = new PageMessage(module->label,
                            QStringLiteral("Ce module n’a pas encore d’écran dans l’app."));
    }
    contenu_ = w;
    layout()->addWidget(w);
}

QWidget *ecranAdminNatifPage(const QString &adresse, const std::optional<QString> &titre)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user)
        return new PageMessage(kSessionExpiree, kReconnecte);
    if (const std::optional<EcranCible> cible = EcransNatifs::pour(adresse, *user)) {
        if (QWidget *w = EcransNatifs::construire(adresse, *user))
            return w;
        return EcransRoutes::pageAbsente(cible->ecran);
    }
    const QUrl url(adresse);
    QString chemin =
        url.isValid() && !url.path().isEmpty() ? url.path() : QStringLiteral("/admin/");
    if (!chemin.endsWith(QLatin1Char('/')))
        chemin += QLatin1Char('/');
    if (const std::optional<ModuleTableau> module = DeepLinks::moduleForPath(chemin, user))
        if (QWidget *w = ModuleNavigator::screenFor(*module, *user))
            return w;
    const QString titrePage = titre.value_or(QStringLiteral("Écran introuvable"));
    if (!CheminAdmin::lire(adresse)) {
        const QString cible = adresse;
        return new PageMessage(
            titrePage,
            QStringLiteral(
                "Cette page n’appartient pas à ton espace : elle s’ouvre dans ton navigateur."),
            QStringLiteral("Ouvrir dans le navigateur"),
            [cible]() { QDesktopServices::openUrl(QUrl(cible)); });
    }
    return new PageMessage(
        titrePage, QStringLiteral("Cet écran n’existe pas dans l’app, ou ton rôle ne l’ouvre pas."),
        QStringLiteral("Retour à l’accueil"), []() { AppRouter::go(AppRoutes::kAccueil); });
}

QWidget *documentPage(const QString &kind, const QString &id)
{
    static const QStringList connus = {QStringLiteral("docs"), QStringLiteral("sheets"),
                                       QStringLiteral("slides"), QStringLiteral("draw")};
    if (!connus.contains(kind))
        return new PageMessage(QStringLiteral("Document"),
                               QStringLiteral("Type de document inconnu."));
    RouteContext c;
    c.location = AppRoutes::document(kind, id);
    c.path = c.location;
    c.params = {{QStringLiteral("kind"), kind}, {QStringLiteral("id"), id}};
    return EcransRoutes::construire(ecrans::EditeurDocument, c);
}

void inscrirePagesRoutes(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::SplashPage, [](const RouteContext &) { return new SplashPage; });
    registre.ecranRoute(ecrans::ModuleRoutePage, [](const RouteContext &c) {
        return new ModuleRoutePage(argument(c, "id"));
    });
    registre.ecranRoute(ecrans::EcranAdminNatifPage, [](const RouteContext &c) {
        return ecranAdminNatifPage(
            c.queryValue(QStringLiteral("url")).value_or(QStringLiteral("/admin/")),
            c.queryValue(QStringLiteral("titre")));
    });
    registre.ecranRoute(ecrans::DocumentPage, [](const RouteContext &c) {
        return documentPage(argument(c, "kind"), argument(c, "id"));
    });
}

}  // namespace brivo
