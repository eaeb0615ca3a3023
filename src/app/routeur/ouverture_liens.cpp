// Addresses that reach the app from outside, turned into app locations or pending targets.
#include "app/routeur/app_router.h"

#include "app/deep_links.h"
#include "app/liens_systeme.h"
#include "app/routeur/app_routes.h"
#include "core/session/app_session.h"
#include "design/kit/screen_task.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace brivo {

namespace {

const QString kSchema = QStringLiteral("dadididi");

bool connecte() { return AppSession::instance().user().has_value(); }
bool navigateurPret() { return AppRouter::pret(); }

void montrer()
{
    if (AppRouter::crochets().montrer)
        AppRouter::crochets().montrer();
}

bool web(const QUrl &u)
{
    return (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"))
           && !u.host().isEmpty();
}

QString origine(const QUrl &u)
{
    return u
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                  | QUrl::RemoveUserInfo)
        .toString(QUrl::StripTrailingSlash);
}

bool jetonValide(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-')
            && c != QLatin1Char('_'))
            return false;
    return true;
}

QString parametre(const QUrl &u, const QString &nom)
{
    return QUrlQuery(u).queryItemValue(nom, QUrl::FullyDecoded);
}

// "hote" and "t" of a link of the app's scheme: the request's origin and token.
std::optional<std::pair<QString, QString>> demandeSchema(const QUrl &u)
{
    const QUrl hote(parametre(u, QStringLiteral("hote")), QUrl::StrictMode);
    const QString t = parametre(u, QStringLiteral("t"));
    if (!web(hote) || !jetonValide(t))
        return std::nullopt;
    return std::pair{origine(hote), t};
}

// A web address whose non-empty path segments are exactly `chemin` then a token.
std::optional<std::pair<QString, QString>> demandeWeb(const QUrl &u, const QStringList &chemin)
{
    if (!web(u) || parametre(u, QStringLiteral("navigateur")) == QLatin1String("1"))
        return std::nullopt;
    const QStringList segments = u.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != chemin.size() + 1 || segments.mid(0, chemin.size()) != chemin
        || !jetonValide(segments.last()))
        return std::nullopt;
    return std::pair{origine(u), segments.last()};
}

// New-device locations (activation, invitation).
void nouvelAppareil(const QString &location)
{
    if (!navigateurPret())
        AppRouter::garderLien(location);
    else if (!connecte())
        AppRouter::go(location);
    else
        launch(nullptr, AppRouter::push(location));
}

// Pushes the location when the app can show it, else keeps it for later.
void empilerOuGarder(const QString &location)
{
    if (connecte() && navigateurPret())
        launch(nullptr, AppRouter::empiler(location));
    else
        AppRouter::garderLien(location);
}

QSet<QString> &liaisonsOuvertes()
{
    static QSet<QString> ouvertes;
    return ouvertes;
}

}  // namespace

void AppRouter::ouvrirLien(const QString &adresse)
{
    QUrl u(adresse, QUrl::StrictMode);
    if (!u.isValid())
        return;
    const Crochets &k = crochets();

    // Device links of the app's scheme become their web page; admin links an https address.
    if (u.scheme() == kSchema && u.host() == QLatin1String("connecter")) {
        const QUrl hote(parametre(u, QStringLiteral("hote")), QUrl::StrictMode);
        if (web(hote))
            u = QUrl(origine(hote) + QStringLiteral("/mobile/connecter/#")
                     + u.fragment(QUrl::FullyEncoded));
    }
    u = lienSystemeVersHttps(u);

    if (const std::optional<QString> action = emplacementActionSysteme(u)) {
        montrer();
        if (connecte() && navigateurPret() && k.executerAction)
            k.executerAction(*action);
        else
            garderLien(*action);
        return;
    }
    if (u.scheme() == QLatin1String("vidorizo-didaviv")) {
        if (k.verifierPartages)
            k.verifierPartages();
        return;
    }
    if (u.scheme() == kSchema && u.host() == QLatin1String("assistant")) {
        const QStringList segments = u.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString geste = segments.isEmpty() ? QString() : segments.constFirst();
        if (geste == QLatin1String("raccrocher")) {
            if (k.raccrocherAssistant)
                k.raccrocherAssistant();
            return;
        }
        empilerOuGarder(geste == QLatin1String("valider") ? QStringLiteral("/assistant?valider=1")
                                                          : QStringLiteral("/assistant"));
        return;
    }
    if (u.scheme() == kSchema && u.host() == QLatin1String("bureau")) {
        empilerOuGarder(QStringLiteral("/bureau"));
        return;
    }
    if (u.path().startsWith(QLatin1String("/mobile/connecter"))) {
        const std::optional<Crochets::LienLiaison> lien =
            k.lireLienLiaison ? k.lireLienLiaison(u) : std::nullopt;
        if (lien && lien->demande.isValid()) {
            ouvrirLiaison(lien->demande, lien->empreinte);
        } else if (lien && navigateurPret()) {
            if (!connecte())
                go(QStringLiteral("/installation"), kLienIncomplet);
            else if (k.avertir)
                k.avertir(kLienIncomplet);
        }
        return;
    }
    if (const auto activation =
            demandeWeb(u, {QStringLiteral("admin"), QStringLiteral("activer")})) {
        montrer();
        nouvelAppareil(AppRoutes::activation(activation->first, activation->second));
        return;
    }
    std::optional<std::pair<QString, QString>> invitation;
    if (u.scheme() == kSchema && u.host() == QLatin1String("invitation"))
        invitation = demandeSchema(u);
    else
        invitation = demandeWeb(u, {QStringLiteral("invite")});
    if (invitation) {
        montrer();
        nouvelAppareil(AppRoutes::invitation(invitation->first, invitation->second));
        return;
    }
    if (k.lienAutreEspace && k.lienAutreEspace(u))
        return;

    const std::optional<QString> location =
        DeepLinks::locationForUri(u, AppSession::instance().user());
    if (!location)
        return;
    if (!navigateurPret())
        garderLien(*location);
    else if (AppRoutes::estPublic(RouteLocation::pathOf(*location)))
        launch(nullptr, push(*location));
    else if (!connecte())
        garderLien(*location);
    else if (AppRoutes::estOnglet(*location))
        go(*location);
    else
        launch(nullptr, empiler(*location));
}

void AppRouter::ouvrirLiaison(QVariant demande, const QString &empreinte)
{
    if (liaisonsOuvertes().contains(empreinte))
        return;
    liaisonsOuvertes().insert(empreinte);
    montrer();
    if (!pret()) {
        garderLiaison(demande);
        return;
    }
    setLiaisonCourante(demande);
    if (!connecte())
        go(QStringLiteral("/liaison"), demande);
    else
        launch(nullptr, push(QStringLiteral("/liaison"), demande));
}

}  // namespace brivo
