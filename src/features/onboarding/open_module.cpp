#include "features/onboarding/open_module.h"

#include "core/api/api_client.h"
#include "core/session/app_session.h"
#include "design/components/brivo_toast.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"

namespace brivo::onboarding {

std::optional<CibleNative> CibleNative::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto nav = json.find("nav_id");
    if (nav == json.end() || nav->is_null())
        return std::nullopt;
    CibleNative c;
    c.navId = nav->is_string() ? qs(nav->get<std::string>()) : qs(nav->dump());
    c.onglet = textOf(json, "onglet");
    return c;
}

QString adresseAbsolue(const QString &url)
{
    if (url.startsWith(QLatin1String("http")))
        return url;
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    QString base = client ? client->baseUrl() : QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + url;
}

QCoro::Task<void> ouvrirCible(QPointer<QWidget> context, QString titre,
                              std::optional<CibleNative> cible, std::optional<QString> url,
                              OuvrirModule onOpenModule)
{
    if (cible) {
        const QString &id = cible->navId;
        if (id == QLatin1String("admins") || id == QLatin1String("app_store")
            || id == QLatin1String("configuration")) {
            // The module registry opens their native screens.
            NavigationApp::openModule(context, id);
            co_return;
        }
        if (id == QLatin1String("dashboard")) {
            NavigationApp::goTab(QStringLiteral("/accueil"));
            co_return;
        }
        if (onOpenModule) {
            onOpenModule(context, id);
            co_return;
        }
    }
    if (!AppSession::instance().user()) {
        if (context)
            BrivoToast::warning(context, kSessionExpiree);
        co_return;
    }
    if (url && !url->isEmpty()) {
        QString adresse = adresseAbsolue(*url);
        std::optional<QString> libelle = titre;
        co_await NavigationApp::openAdminUrl(std::move(adresse), std::move(libelle));
        co_return;
    }
    if (context)
        BrivoToast::show(context, kSurOrdinateur);
}

QCoro::Task<void> choisirStyle(QPointer<QWidget> context)
{
    const CrochetsPremierLancement &k = CrochetsApp::instance().premierLancement;
    if (k.choisirStyle) {
        QWidget *ou = context.data();
        co_await k.choisirStyle(ou);
    } else if (k.ouvrirApparence && context) {
        QWidget *ou = context.data();
        co_await k.ouvrirApparence(ou);
    }
}

QCoro::Task<bool> styleDejaChoisi()
{
    const auto lire = CrochetsApp::instance().premierLancement.styleDejaChoisi;
    if (!lire)
        co_return false;
    co_return co_await lire();
}

QCoro::Task<void> openStep(QPointer<QWidget> context, Json step, OuvrirModule onOpenModule)
{
    const QString cle = step.is_object() ? textOf(step, "cle").value_or(QString()) : QString();
    if (cle == QLatin1String("style")) {
        if (context)
            co_await choisirStyle(context);
        co_return;
    }
    if (cle == QLatin1String("encaissement")) {
        // The payment collection set-up, waited for until it closes.
        QString location = kRouteEncaissement;
        co_await NavigationApp::push(std::move(location));
        co_return;
    }
    const QString titre = step.is_object() ? textOf(step, "titre").value_or(QStringLiteral("Étape"))
                                           : QStringLiteral("Étape");
    std::optional<CibleNative> cible;
    std::optional<QString> url;
    if (step.is_object()) {
        if (const auto it = step.find("cible"); it != step.end())
            cible = CibleNative::fromJson(*it);
        url = textOf(step, "url");
    }
    co_await ouvrirCible(context, titre, cible, url, std::move(onOpenModule));
}

}  // namespace brivo::onboarding
