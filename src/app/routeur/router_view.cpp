#include "app/routeur/router_view.h"

#include "app/routeur/coque_navigation.h"
#include "app/routeur/coque_onglets.h"
#include "app/routeur/ecrans_routes.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "features/contrat/ecrans.h"

#include <QResizeEvent>

namespace brivo {

RouterView::RouterView(QWidget *parent) : QWidget(parent), racine_(new Navigator(this))
{
    setObjectName(QStringLiteral("routeur"));
    racine_->setObjectName(QStringLiteral("racine"));
    suivre(racine_, -1);
}

RouterView::~RouterView() = default;

void RouterView::resizeEvent(QResizeEvent *event)
{
    racine_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

Route RouterView::routePour(const RouteDef *def, const RouteContext &context)
{
    const QString ecran = def->ecran;
    return Route{
        context.location,
        [ecran, context](const QVariant &) { return EcransRoutes::construire(ecran, context); },
        {},
        true};
}

bool RouterView::coqueAffichee() const
{
    return coque_ && racine_->depth() > 0 && racine_->names().constFirst() == kCoque;
}

void RouterView::suivre(Navigator *nav, int branche)
{
    connect(nav, &Navigator::stackChanged, this, [this, nav, branche]() {
        if (branche >= 0 && coque_) {
            // A pop below the tab's last location makes the top page its location.
            auto &base = coque_->bases_[std::size_t(branche)];
            if (nav->depth() < base.profondeur) {
                base.profondeur = nav->depth();
                base.location = nav->currentName();
            }
        }
        signaler();
    });
}

void RouterView::signaler()
{
    if (lot_ > 0)
        return;
    derniere_ = location();
    emit locationChanged();
}

void RouterView::assurerCoque()
{
    if (coqueAffichee()) {
        racine_->popUntil([](const RouteInfo &info) { return info.name == kCoque; });
        return;
    }
    if (coque_)
        coque_->deleteLater();
    auto *coque = new CoqueNavigation(this);
    coque_ = coque;
    connect(coque, &CoqueNavigation::brancheDemandee, this, &RouterView::ouvrirRacineBranche);
    connect(coque, &CoqueNavigation::indexChanged, this, &RouterView::signaler);
    QPointer<CoqueNavigation> garde(coque);
    Route shell{kCoque,
                [garde](const QVariant &) -> QWidget * {
                    if (!garde)
                        return nullptr;
                    if (EcransRoutes::estEnregistre(ecrans::HomeShell)) {
                        RouteContext ctx;
                        ctx.location = AppRouter::kOnglets.constFirst();
                        ctx.path = ctx.location;
                        ctx.extra = QVariant::fromValue(static_cast<QObject *>(garde.data()));
                        return EcransRoutes::construire(ecrans::HomeShell, ctx);
                    }
                    return new CoqueOnglets(garde);
                },
                {},
                true};
    launch(racine_, racine_->resetTo(std::move(shell)));
}

Navigator *RouterView::branche(int index)
{
    Navigator *nav = coque_->assurer(index);
    if (nav && !nav->property("suivi").toBool()) {
        nav->setProperty("suivi", true);
        suivre(nav, index);
    }
    return nav;
}

void RouterView::ouvrirRacineBranche(int index)
{
    ++lot_;
    const auto match = AppRouter::resoudre(AppRouter::kOnglets[index]);
    if (const RouteMatch *m = std::get_if<RouteMatch>(&match); m && m->branch == index)
        remplirBranche(index, *m);
    --lot_;
}

void RouterView::remplirBranche(int index, const RouteMatch &match)
{
    Navigator *nav = branche(index);
    if (!nav || match.pages.empty())
        return;
    const auto &[def, ctx] = match.pages.front();
    // The tab's root page is kept when it is already the one asked for.
    if (nav->depth() > 0 && nav->names().constFirst() == ctx.location)
        nav->popUntil([](const RouteInfo &) { return false; });
    else
        launch(nav, nav->resetTo(routePour(def, ctx)));
    for (std::size_t i = 1; i < match.pages.size(); ++i)
        launch(nav, nav->push(routePour(match.pages[i].first, match.pages[i].second)));
    nav->finishTransition();
    coque_->bases_[std::size_t(index)] = {match.location, nav->depth()};
}

void RouterView::montrer(const RouteMatch &match)
{
    if (match.pages.empty())
        return;
    ++lot_;
    if (match.branch >= 0) {
        assurerCoque();
        remplirBranche(match.branch, match);
        coque_->selectionner(match.branch);
    } else {
        const auto &[def, ctx] = match.pages.front();
        launch(racine_, racine_->resetTo(routePour(def, ctx)));
    }
    racine_->finishTransition();
    --lot_;
    signaler();
}

QCoro::Task<QVariant> RouterView::empiler(RouteMatch match)
{
    if (match.pages.empty())
        return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
    if (match.branch >= 0 && match.pages.size() == 1) {
        // A tab is reached by going, never by pushing.
        montrer(match);
        return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
    }
    if (match.branch >= 0) {
        ++lot_;
        if (!coqueAffichee())
            assurerCoque();
        Navigator *nav = branche(match.branch);
        if (nav->depth() == 0)
            ouvrirRacineBranche(match.branch);
        coque_->selectionner(match.branch);
        --lot_;
        const auto &[def, ctx] = match.pages.back();
        return nav->push(routePour(def, ctx));
    }
    const auto &[def, ctx] = match.pages.front();
    return racine_->push(routePour(def, ctx));
}

bool RouterView::peutPop() const
{
    if (racine_->canPop())
        return true;
    if (coqueAffichee())
        if (Navigator *nav = coque_->navigateur(coque_->index()))
            return nav->canPop();
    return false;
}

bool RouterView::pop(QVariant value)
{
    if (racine_->canPop())
        return racine_->pop(std::move(value));
    if (coqueAffichee())
        if (Navigator *nav = coque_->navigateur(coque_->index()))
            return nav->pop(std::move(value));
    return false;
}

int RouterView::brancheCourante() const { return coqueAffichee() ? coque_->index() : -1; }

void RouterView::allerBranche(int index)
{
    if (coqueAffichee())
        coque_->allerBranche(index);
}

QString RouterView::location() const
{
    if (racine_->depth() == 0)
        return {};
    const QString top = racine_->currentName();
    if (top != kCoque)
        return top;
    if (Navigator *nav = coque_ ? coque_->navigateur(coque_->index()) : nullptr)
        return nav->currentName();
    return {};
}

QString RouterView::locationCourante() const
{
    if (racine_->depth() == 0)
        return {};
    const QString bas = racine_->names().constFirst();
    if (bas != kCoque)
        return bas;
    return coque_ ? coque_->bases_[std::size_t(coque_->index())].location : QString();
}

std::optional<QString> RouterView::chemin() const
{
    if (racine_->depth() == 0)
        return std::nullopt;
    const QString top = racine_->currentName();
    if (top != kCoque)
        return RouteLocation::pathOf(top);
    if (!coque_)
        return std::nullopt;
    const auto &base = coque_->bases_[std::size_t(coque_->index())];
    if (base.location.isEmpty())
        return std::nullopt;
    return RouteLocation::pathOf(base.location);
}

}  // namespace brivo
