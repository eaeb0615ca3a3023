#include "app/routeur/app_router.h"

#include "app/routeur/app_routes.h"
#include "app/routeur/router_view.h"
#include "core/session/app_session.h"
#include "design/kit/frame_scheduler.h"
#include "design/kit/screen_task.h"
#include "features/contrat/ecrans.h"

#include <QDebug>

namespace brivo {

namespace {

bool connecte() { return AppSession::instance().user().has_value(); }

QCoro::Task<QVariant> sansValeur() { co_return QVariant(); }

RouteContext contexte(const RouteLocation &loc, QHash<QString, QString> params, QString location)
{
    RouteContext c;
    c.location = std::move(location);
    c.path = loc.path;
    c.params = std::move(params);
    c.query = loc.query;
    return c;
}

// The pages of a location, without redirects; none when no route matches.
std::optional<RouteMatch> apparier(const QString &location, const QVariant &extra)
{
    const RouteLocation loc = RouteLocation::parse(location);
    const QStringList segments = RoutePattern::split(loc.path);
    RouteMatch m;
    m.location = location;

    const std::vector<RouteDef> &branches = AppRouter::branches();
    for (std::size_t b = 0; b < branches.size(); ++b) {
        const RoutePattern racine = RoutePattern::parse(branches[b].pattern);
        if (segments.isEmpty() || segments.constFirst() != racine.segments.constFirst())
            continue;
        if (segments.size() == 1) {
            m.branch = int(b);
            m.pages.emplace_back(&branches[b], contexte(loc, {}, location));
            m.pages.back().second.extra = extra;
            return m;
        }
        for (const RouteDef &f : AppRouter::fiches()) {
            if (auto params = RoutePattern::parse(f.pattern).match(segments, 1)) {
                m.branch = int(b);
                RouteContext racineCtx =
                    contexte(RouteLocation::parse(branches[b].pattern), {}, branches[b].pattern);
                m.pages.emplace_back(&branches[b], std::move(racineCtx));
                m.pages.emplace_back(&f, contexte(loc, std::move(*params), location));
                m.pages.back().second.extra = extra;
                return m;
            }
        }
        return std::nullopt;
    }
    for (const RouteDef &r : AppRouter::tableRacine()) {
        if (auto params = RoutePattern::parse(r.pattern).match(segments)) {
            m.pages.emplace_back(&r, contexte(loc, std::move(*params), location));
            m.pages.back().second.extra = extra;
            return m;
        }
    }
    return std::nullopt;
}

const RouteDef &pageInconnue()
{
    static const RouteDef splash{QStringLiteral("/"), ecrans::SplashPage, {}};
    return splash;
}

}  // namespace

AppRouter::AppRouter()
{
    // The redirect rules run again for the current location whenever the user changes.
    connect(&AppSession::instance(), &AppSession::userChanged, this, []() {
        if (!pret())
            return;
        const QString actuelle = location();
        if (actuelle.isEmpty())
            return;
        const auto r = resoudre(actuelle);
        if (const RouteMatch *m = std::get_if<RouteMatch>(&r); m && m->location != actuelle)
            go(m->location);
    });
}

AppRouter &AppRouter::instance()
{
    static AppRouter *router = new AppRouter;
    return *router;
}

AppRouter::Crochets &AppRouter::crochets() { return CrochetsApp::instance().routeur; }

QWidget *AppRouter::view()
{
    if (!view_) {
        view_ = new RouterView;
        connect(view_, &RouterView::locationChanged, this, &AppRouter::locationChanged);
    }
    return view_;
}

bool AppRouter::pret() { return !instance().view_.isNull(); }

std::optional<QString> AppRouter::redirectionGlobale(const QString &location)
{
    const QString path = RouteLocation::pathOf(location);
    if (path == QLatin1String("/admin") || path.startsWith(QLatin1String("/admin/"))) {
        if (connecte())
            return crochets().locationFor ? crochets().locationFor(location) : std::nullopt;
        garderLien(location);
        return QStringLiteral("/");
    }
    if (!connecte())
        return AppRoutes::estPublic(path) ? std::nullopt : std::optional(QStringLiteral("/"));
    if (path == QLatin1String("/travail") || path.startsWith(QLatin1String("/travail/")))
        return AppRoutes::kAccueil + location.mid(8);
    return std::nullopt;
}

std::variant<RouteMatch, RouteFailure> AppRouter::resoudre(const QString &location,
                                                           const QVariant &extra)
{
    QString loc = location;
    int redirections = 0;
    const auto suivante = [&redirections, &loc](const QString &cible) {
        loc = cible;
        return ++redirections <= kMaxRedirects;
    };
    for (;;) {
        if (const std::optional<QString> r = redirectionGlobale(loc); r && *r != loc) {
            if (!suivante(*r))
                return RouteFailure{QStringLiteral("Trop de redirections vers « %1 ».").arg(loc)};
            continue;
        }
        std::optional<RouteMatch> m = apparier(loc, extra);
        if (!m) {
            RouteMatch inconnue;
            inconnue.location = loc;
            inconnue.pages.emplace_back(&pageInconnue(),
                                        contexte(RouteLocation::parse(loc), {}, loc));
            return inconnue;
        }
        std::optional<QString> propre;
        for (const auto &page : m->pages) {
            if (page.first->redirect)
                propre = page.first->redirect(page.second);
            if (propre)
                break;
        }
        if (!propre)
            return std::move(*m);
        if (!suivante(*propre))
            return RouteFailure{QStringLiteral("Trop de redirections vers « %1 ».").arg(loc)};
    }
}

void AppRouter::go(const QString &location, QVariant extra)
{
    auto r = resoudre(location, extra);
    if (const RouteFailure *f = std::get_if<RouteFailure>(&r)) {
        qWarning().noquote() << f->message;
        return;
    }
    (void)instance().view();
    instance().view_->montrer(std::get<RouteMatch>(r));
}

QCoro::Task<QVariant> AppRouter::push(QString location, QVariant extra)
{
    auto r = resoudre(location, extra);
    if (const RouteFailure *f = std::get_if<RouteFailure>(&r)) {
        qWarning().noquote() << f->message;
        return sansValeur();
    }
    (void)instance().view();
    return instance().view_->empiler(std::get<RouteMatch>(std::move(r)));
}

QCoro::Task<QVariant> AppRouter::empiler(QString location)
{
    if (location.startsWith(QLatin1String("/action/"))) {
        if (crochets().executerAction)
            crochets().executerAction(location);
        return sansValeur();
    }
    return push(dansLOnglet(location));
}

QString AppRouter::dansLOnglet(const QString &location)
{
    const QString path = RouteLocation::pathOf(location);
    if (estFiche(path))
        if (const std::optional<QString> onglet = ongletCourant())
            return *onglet + location;
    return location;
}

bool AppRouter::estFiche(const QString &path)
{
    static const QStringList prefixes = {QStringLiteral("/m/"),
                                         QStringLiteral("/kanban/carte/"),
                                         QStringLiteral("/commandes/"),
                                         QStringLiteral("/retours/"),
                                         QStringLiteral("/dev"),
                                         QStringLiteral("/crm/"),
                                         QStringLiteral("/parc-robots/"),
                                         QStringLiteral("/devis/"),
                                         QStringLiteral("/fabrication/"),
                                         QStringLiteral("/stock/"),
                                         QStringLiteral("/factures/"),
                                         QStringLiteral("/facturation/catalogue"),
                                         QStringLiteral("/publications/"),
                                         QStringLiteral("/courriel/"),
                                         QStringLiteral("/web"),
                                         QStringLiteral("/studio/"),
                                         QStringLiteral("/atelier3d/"),
                                         QStringLiteral("/site-web/"),
                                         QStringLiteral("/profil"),
                                         QStringLiteral("/reglages"),
                                         QStringLiteral("/notifications"),
                                         QStringLiteral("/taches"),
                                         QStringLiteral("/bureau"),
                                         QStringLiteral("/personnage")};
    for (const QString &p : prefixes) {
        if (p.endsWith(QLatin1Char('/'))) {
            if (path.startsWith(p))
                return true;
        } else if (path == p || path.startsWith(p + QLatin1Char('/'))
                   || path.startsWith(p + QLatin1Char('?'))) {
            return true;
        }
    }
    return false;
}

bool AppRouter::pop(QVariant value) { return pret() && instance().view_->pop(std::move(value)); }

bool AppRouter::peutReculer() { return pret() && instance().view_->peutPop(); }

QString AppRouter::location() { return pret() ? instance().view_->location() : QString(); }

QString AppRouter::locationCourante()
{
    return pret() ? instance().view_->locationCourante() : QString();
}

std::optional<QString> AppRouter::cheminCourant()
{
    return pret() ? instance().view_->chemin() : std::nullopt;
}

std::optional<QString> AppRouter::ongletCourant()
{
    const std::optional<QString> path = cheminCourant();
    if (!path)
        return std::nullopt;
    for (const QString &t : kOnglets)
        if (*path == t || path->startsWith(t + QLatin1Char('/')))
            return t;
    return std::nullopt;
}

int AppRouter::brancheCourante() { return pret() ? instance().view_->brancheCourante() : -1; }

void AppRouter::allerBranche(int index)
{
    if (pret())
        instance().view_->allerBranche(index);
}

void AppRouter::entrerDansLApp()
{
    std::optional<QString> cible = prendreLien();
    go(AppRoutes::kAccueil);
    if (cible)
        rejouer(*cible, true);
}

void AppRouter::rejouer(QString cible, bool apresImage)
{
    if (cible.startsWith(QLatin1String("/admin"))) {
        const std::optional<QString> location =
            crochets().locationFor ? crochets().locationFor(cible) : std::nullopt;
        if (!location)
            return;
        cible = *location;
    }
    if (AppRoutes::estOnglet(cible)) {
        go(cible);
        return;
    }
    if (cible == AppRoutes::kAccueil || AppRoutes::estPublic(RouteLocation::pathOf(cible)))
        return;
    if (!apresImage) {
        launch(nullptr, empiler(cible));
        return;
    }
    // After the next frame, so that the home tab stands under the pushed page.
    FrameScheduler::instance().afterFrame(&instance(),
                                          [cible]() { launch(nullptr, empiler(cible)); });
}

void AppRouter::reinitialiser()
{
    AppRouter &r = instance();
    if (r.view_)
        delete r.view_.data();
    r.lienARejouer_.reset();
    r.liaisonEnAttente_ = {};
    r.liaisonCourante_ = {};
}

const std::optional<QString> &AppRouter::lienARejouer() { return instance().lienARejouer_; }

void AppRouter::garderLien(QString location) { instance().lienARejouer_ = std::move(location); }

std::optional<QString> AppRouter::prendreLien()
{
    return std::exchange(instance().lienARejouer_, std::nullopt);
}

void AppRouter::oublierLien() { instance().lienARejouer_.reset(); }

const QVariant &AppRouter::liaisonEnAttente() { return instance().liaisonEnAttente_; }

void AppRouter::garderLiaison(QVariant demande)
{
    instance().liaisonEnAttente_ = std::move(demande);
}

QVariant AppRouter::prendreLiaison()
{
    AppRouter &r = instance();
    r.liaisonCourante_ = std::exchange(r.liaisonEnAttente_, QVariant());
    return r.liaisonCourante_;
}

const QVariant &AppRouter::liaisonCourante() { return instance().liaisonCourante_; }

void AppRouter::setLiaisonCourante(QVariant demande)
{
    instance().liaisonCourante_ = std::move(demande);
}

}  // namespace brivo
