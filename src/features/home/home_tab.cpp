#include "features/home/home_tab.h"

#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_tuile.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"
#include "features/dashboard/home_dashboard_view.h"
#include "features/dashboard/vue_accueil.h"
#include "features/home/sidebar_mac_etat.h"
#include "features/home/visite_guidee.h"

#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo::home {

using namespace dashboard;

HomeNavigation navigationAccueil(QWidget *context)
{
    QPointer<QWidget> ctx(context);
    HomeNavigation n;
    n.surModule = [ctx](const QString &cle) { NavigationApp::openModule(ctx, cle); };
    n.surLien = [ctx](const QString &lien) { launch(ctx, NavigationApp::openAdminUrl(lien)); };
    n.surActivite = [ctx](const ActiviteAccueil &a) {
        if (const auto route = routeActivite(a))
            launch(ctx, NavigationApp::push(*route));
        else if (a.url)
            launch(ctx, NavigationApp::openAdminUrl(*a.url, a.titre));
    };
    n.surJour = [ctx](const LigneJour &l) {
        if (const auto route = routeJour(l))
            launch(ctx, NavigationApp::push(*route));
        else
            NavigationApp::openModule(ctx, QStringLiteral("calendar"));
    };
    n.surIA = [ctx](const QString &question, std::optional<std::int64_t> session) {
        if (const auto &ouvrir = CrochetsApp::instance().navigation.ouvrirAssistant) {
            OptionsIA o;
            o.question = question;
            if (session)
                o.session = QString::number(*session);
            ouvrir(ctx, o, std::nullopt);
        }
    };
    n.surDiscussion = [ctx](std::int64_t id) {
        launch(ctx, NavigationApp::push(QStringLiteral("/discussion/") + QString::number(id)));
    };
    n.surProjet = [ctx](std::int64_t id) {
        launch(ctx, WorkspaceController::instance().select(id));
    };
    n.surNotifications = [ctx]() {
        launch(ctx, NavigationApp::push(QStringLiteral("/notifications")));
    };
    n.surReglages = [ctx]() { launch(ctx, NavigationApp::push(QStringLiteral("/reglages"))); };
    n.surDemarrage = [ctx]() { launch(ctx, NavigationApp::push(QStringLiteral("/demarrage"))); };
    return n;
}

HomeTab::HomeTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("home-tab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    pile_ = new QStackedWidget;
    col->addWidget(pile_);
    connect(&AppSession::instance(), &AppSession::userChanged, this, &HomeTab::construire);
    connect(&VueAccueil::instance(), &VueAccueil::changed, this, &HomeTab::suivreVue);
    construire();
}

QWidget *HomeTab::vueCourante() const { return pile_->currentWidget(); }

void HomeTab::construire()
{
    while (pile_->count() > 0) {
        QWidget *w = pile_->widget(0);
        pile_->removeWidget(w);
        w->deleteLater();
    }
    blocs_ = bureau_ = nullptr;
    const auto &user = AppSession::instance().user();
    if (!user)
        return;
    blocs_ = new HomeDashboardView(*user, navigationAccueil(this));
    blocs_->setObjectName(QStringLiteral("blocs"));
    new LanceurVisite(blocs_, QStringLiteral("accueil"));
    const BrivoTokens t = BrivoTokens::of(this);
    auto *bureau = new QWidget;
    bureau->setObjectName(QStringLiteral("bureau"));
    auto *bl = new QVBoxLayout(bureau);
    bl->setContentsMargins(24, 70, 24, 24);
    bl->addWidget(new BasculeVueAccueil, 0, Qt::AlignRight);
    bl->addWidget(new BrivoTextLabel(QStringLiteral("Bureau virtuel"),
                                     BrivoType(t).display(1.6, t.text, 700)));
    bl->addWidget(new BrivoTextLabel(
        QStringLiteral("Le bureau en 3D n’est pas encore disponible sur ce poste."),
        BrivoType(t).body(t.text3, 0.95), 2));
    bl->addStretch(1);
    bureau_ = bureau;
    pile_->addWidget(blocs_);
    pile_->addWidget(bureau_);
    suivreVue();
}

void HomeTab::suivreVue()
{
    if (!blocs_)
        return;
    pile_->setCurrentWidget(VueAccueil::instance().valeur() == QLatin1String("3d") ? bureau_
                                                                                   : blocs_);
}

AppsTab::AppsTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("apps-tab"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(&AppSession::instance(), &AppSession::userChanged, this, &AppsTab::construire);
    construire();
}

void AppsTab::construire()
{
    QLayout *l = layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const auto &user = AppSession::instance().user();
    if (!user)
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    auto *defile = new QScrollArea;
    defile->setFrameShape(QFrame::NoFrame);
    defile->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(24, 64, 24, 24);
    col->setSpacing(18);
    col->addWidget(new BrivoTextLabel(QStringLiteral("Apps"), BrivoType(t).display(1.6, t.text)));
    QPointer<QWidget> garde(this);
    for (const DashboardSection &s : UserModel::sectionsHorsReglages(user->dashboardSections)) {
        std::vector<QWidget *> lignes;
        for (const DashboardModule &m : s.modules) {
            auto *row = new QWidget;
            auto *hl = new QHBoxLayout(row);
            hl->setContentsMargins(0, 6, 0, 6);
            auto *tuile = new BrivoTuile(BrivoTuile::cleDe(m.id, m.iconPath), 28);
            tuile->setFixedSize(28, 28);
            hl->addWidget(tuile);
            hl->addWidget(new BrivoTextLabel(m.label, BrivoType(t).body(t.text, 0.95, 500)), 1);
            const QString cle = m.id;
            BrivoCard::Options o;
            o.child = row;
            o.onTap = [garde, cle]() { NavigationApp::openModule(garde, cle); };
            o.padding = QMargins(12, 4, 12, 4);
            lignes.push_back(new BrivoCard(std::move(o)));
        }
        col->addWidget(new BrivoTextLabel(s.label, BrivoType(t).body(t.text3, 0.85, 600)));
        for (QWidget *w : lignes)
            col->addWidget(w);
    }
    col->addStretch(1);
    defile->setWidget(page);
    l->addWidget(defile);
}

}  // namespace brivo::home
