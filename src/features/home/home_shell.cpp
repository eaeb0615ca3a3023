#include "features/home/home_shell.h"

#include <QPointer>

#include "design/kit/brivo_immersif.h"
#include "features/home/couches_shell.h"
#include "features/home/creations_rapides.h"

#include "core/erreurs/launch.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "design/components/brivo_page.h"
#include "design/kit/navigator.h"
#include "design/mac/brivo_mac_chrome.h"
#include "features/contrat/navigation_app.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QShortcut>
#include <QTimer>

namespace brivo::home {

ServicesCoque &ServicesCoque::instance()
{
    static ServicesCoque s;
    return s;
}

const QStringList &ServicesCoque::ordreDemarrage()
{
    static const QStringList ordre = {
        QStringLiteral("minuterie-non-lus"), QStringLiteral("non-lus"),
        QStringLiteral("chat-non-lus"),      QStringLiteral("espaces-de-travail"),
        QStringLiteral("espaces-appareil"),  QStringLiteral("vue-accueil"),
        QStringLiteral("notifications"),     QStringLiteral("bureau-presence"),
        QStringLiteral("bureau-son"),        QStringLiteral("bureau-dock"),
        QStringLiteral("activite-ia"),       QStringLiteral("agents"),
        QStringLiteral("agents-centre"),     QStringLiteral("studio")};
    return ordre;
}

const QStringList &ServicesCoque::ordreArret()
{
    static const QStringList ordre = {
        QStringLiteral("arret-minuterie-non-lus"),  QStringLiteral("arret-chat-non-lus"),
        QStringLiteral("arret-espaces-de-travail"), QStringLiteral("arret-agents"),
        QStringLiteral("arret-agents-centre"),      QStringLiteral("arret-activite-ia"),
        QStringLiteral("arret-bureau-dock"),        QStringLiteral("arret-bureau-son"),
        QStringLiteral("arret-bureau-presence")};
    return ordre;
}

void ServicesCoque::definir(const QString &etape, std::function<void()> action)
{
    etapes_[etape] = std::move(action);
}

void ServicesCoque::retirer(const QString &etape) { etapes_.erase(etape); }

bool ServicesCoque::defini(const QString &etape) const
{
    const auto it = etapes_.find(etape);
    return it != etapes_.end() && it->second;
}

void ServicesCoque::executer(const QString &etape) const
{
    const auto it = etapes_.find(etape);
    if (it != etapes_.end() && it->second)
        it->second();
}

void ServicesCoque::reset()
{
    etapes_.clear();
    premierLancement = {};
    recherche = {};
    reglages = {};
    ouvrirModule = {};
    nonLusMessagerie = {};
}

BranchDepthObserver::BranchDepthObserver(QObject *parent) : QObject(parent) {}

void BranchDepthObserver::attacher(Navigator *navigateur)
{
    if (nav_)
        disconnect(nav_, nullptr, this, nullptr);
    nav_ = navigateur;
    if (nav_)
        connect(nav_, &Navigator::stackChanged, this, &BranchDepthObserver::_publier);
    _publier();
}

std::optional<QString> BranchDepthObserver::sommet() const
{
    if (pile_.isEmpty())
        return std::nullopt;
    return pile_.constLast();
}

bool BranchDepthObserver::immersif() const
{
    if (!nav_ || nav_->depth() == 0)
        return false;
    if (BrivoImmersif::estImmersive(nav_->currentWidget()))
        return true;
    for (int i = 0; i < nav_->depth(); ++i)
        if (BrivoImmersif::estTransmise(nav_->widgetAt(i)))
            return true;
    return false;
}

void BranchDepthObserver::_publier()
{
    pile_ = nav_ ? nav_->names() : QStringList();
    // Listeners hear of it after the event, never while the navigator handles it.
    if (prevu_)
        return;
    prevu_ = true;
    QTimer::singleShot(0, this, [this]() {
        prevu_ = false;
        ++mouvements_;
        emit mouvementsChanged(mouvements_);
    });
}

namespace {

std::vector<OngletSidebar> ongletsSidebar(int nonLusMessagerie = 0)
{
    return {{QStringLiteral("Ma journée"), QStringLiteral("dashboard"), 0},
            {QStringLiteral("Messagerie"), QStringLiteral("chat"), nonLusMessagerie},
            {QStringLiteral("Apps"), QStringLiteral("app_store"), 0}};
}

}  // namespace

int HomeShell::positionDe(int index)
{
    for (int p = 0; p < 3; ++p)
        if (kSequence[p] == index)
            return p;
    return -1;
}

HomeShell::HomeShell(QObject *coque, QWidget *parent)
    : QWidget(parent),
      coque_(coque),
      rafraichissement_(std::make_unique<Timer>()),
      lancement_(std::make_unique<Timer>())
{
    setObjectName(QStringLiteral("home-shell"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BrivoSidebarMac::Options o;
    o.onglets = ongletsSidebar();
    o.courant = positionDe(indexCourant());
    o.allerA = [this](int p) { allerA(p); };
    o.ouvrirModule = [this](const DashboardModule &m) { _ouvrirDepuisSidebar(m); };
    o.moduleAffiche = [this]() { return _moduleAffiche(); };
    o.location = [this]() -> QString {
        if (BranchDepthObserver *obs = observateur(indexCourant()))
            return obs->sommet().value_or(QString());
        return {};
    };
    o.rechercher = [this]() {
        if (ServicesCoque::instance().recherche)
            ServicesCoque::instance().recherche(this);
    };
    o.reglages = [this]() {
        if (ServicesCoque::instance().reglages)
            ServicesCoque::instance().reglages(this);
    };
    sidebar_ = new BrivoSidebarMac(std::move(o));
    row->addWidget(sidebar_);
    if (ServicesCoque::instance().nonLusMessagerie)
        ServicesCoque::instance().nonLusMessagerie(sidebar_, [s = QPointer(sidebar_)](int n) {
            if (s)
                s->setOnglets(ongletsSidebar(n));
        });
    QWidget *pile = nullptr;
    if (coque_)
        QMetaObject::invokeMethod(coque_, "pile", Qt::DirectConnection,
                                  Q_RETURN_ARG(QWidget *, pile));
    activite_ = new CoucheActiviteIA(pile ? pile : new QWidget);
    agents_ = new CoucheAgents(activite_);
    auto *etat =
        new MacSidebarEtat(new ShellChrome(agents_, 0), !SidebarMacEtat::instance().ouverte());
    contenu_ = etat;
    row->addWidget(etat, 1);
    // Over the content while files from the desktop are dragged over the window.
    new VoileDepotMac(etat);
    bouton_ = new BoutonSidebarMac(this);
    const auto suivreEtat = [this, etat]() {
        const bool ouverte = SidebarMacEtat::instance().ouverte();
        etat->setBarreVisible(!ouverte);
        bouton_->setVisible(!ouverte);
        bouton_->move(78, 13);
        bouton_->raise();
    };
    connect(&SidebarMacEtat::instance(), &SidebarMacEtat::changed, this, suivreEtat);
    suivreEtat();

    auto *bascule = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Meta+S")), this);
    connect(bascule, &QShortcut::activated, this, []() { SidebarMacEtat::instance().basculer(); });
    auto *chercher = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), this);
    connect(chercher, &QShortcut::activated, this, [this]() {
        if (ServicesCoque::instance().recherche)
            ServicesCoque::instance().recherche(this);
    });
    // ⇧⌘J: the agent the current page declared, when it declared one.
    auto *agent = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+J")), this);
    connect(agent, &QShortcut::activated, this, [this]() {
        if (const std::optional<QString> cle = CoucheAgents::agentDeLaPage().value())
            launch(this, NavigationApp::push(QStringLiteral("/agent/") + *cle));
    });
    auto *retour = new QShortcut(QKeySequence(QStringLiteral("Alt+Left")), this);
    connect(retour, &QShortcut::activated, this, []() { NavigationApp::pop(); });

    suivreBranches();
    demarrer();
}

HomeShell::~HomeShell() { arreter(); }

int HomeShell::indexCourant() const { return coque_ ? coque_->property("index").toInt() : 0; }

BranchDepthObserver *HomeShell::observateur(int index) const
{
    if (index < 0 || index >= int(observateurs_.size()))
        return nullptr;
    return observateurs_[std::size_t(index)];
}

void HomeShell::suivreBranches()
{
    for (int i = 0; i < 4; ++i) {
        auto *obs = new BranchDepthObserver(this);
        observateurs_.push_back(obs);
        connect(obs, &BranchDepthObserver::mouvementsChanged, this, [this]() {
            sidebar_->setCourant(positionDe(indexCourant()));
            majCouches();
        });
    }
    connect(&RegistreImmersif::instance(), &RegistreImmersif::changed, this,
            &HomeShell::majCouches);
    const auto attacher = [this]() {
        if (!coque_)
            return;
        for (int i = 0; i < 4; ++i) {
            QWidget *vue = nullptr;
            QMetaObject::invokeMethod(coque_, "vueBranche", Qt::DirectConnection,
                                      Q_RETURN_ARG(QWidget *, vue), Q_ARG(int, i));
            auto *nav = qobject_cast<Navigator *>(vue);
            if (nav && observateurs_[std::size_t(i)]->pile().isEmpty())
                observateurs_[std::size_t(i)]->attacher(nav);
        }
        sidebar_->setCourant(positionDe(indexCourant()));
        majCouches();
    };
    if (coque_) {
        // Branch navigators appear on first visit: attach them when the index moves.
        QTimer *t = new QTimer(this);
        t->setInterval(0);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, attacher);
        connect(coque_, SIGNAL(indexChanged(int)), t, SLOT(start()));
    }
    QTimer::singleShot(0, this, attacher);
}

void HomeShell::majCouches()
{
    // The layers hide over an immersive page of the current branch.
    const BranchDepthObserver *obs = observateur(indexCourant());
    const bool immersif = obs && obs->immersif();
    agents_->setImmersif(immersif);
    activite_->setImmersif(immersif);
}

void HomeShell::demarrer()
{
    userAuDebut_ = AppSession::instance().user();
    const ServicesCoque &s = ServicesCoque::instance();
    for (const QString &etape : ServicesCoque::ordreDemarrage()) {
        if (etape == QLatin1String("minuterie-non-lus")) {
            rafraichissement_->startPeriodic(kRafraichissementMs, []() {
                ServicesCoque::instance().executer(QStringLiteral("non-lus"));
            });
            s.executer(etape);
            continue;
        }
        const bool selonUtilisateur =
            etape == QLatin1String("notifications") || etape == QLatin1String("agents")
            || etape == QLatin1String("agents-centre") || etape == QLatin1String("studio");
        if (selonUtilisateur && !userAuDebut_)
            continue;
        s.executer(etape);
    }
}

void HomeShell::arreter()
{
    const ServicesCoque &s = ServicesCoque::instance();
    for (const QString &etape : ServicesCoque::ordreArret()) {
        if (etape == QLatin1String("arret-minuterie-non-lus"))
            rafraichissement_->stop();
        s.executer(etape);
    }
}

void HomeShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!premierAffichage_)
        return;
    premierAffichage_ = false;
    if (!userAuDebut_)
        return;
    QPointer<HomeShell> garde(this);
    lancement_->start(kPremierLancementMs, [garde]() {
        if (!garde || !garde->userAuDebut_)
            return;
        if (ServicesCoque::instance().premierLancement)
            ServicesCoque::instance().premierLancement(garde, *garde->userAuDebut_);
    });
}

void HomeShell::allerA(int position)
{
    moduleSidebar_.reset();
    if (position < 0 || position > 2)
        return;
    _select(kSequence[position], true);
}

void HomeShell::_select(int index, bool racine)
{
    if (!coque_)
        return;
    const bool memeBranche = index == indexCourant();
    QMetaObject::invokeMethod(coque_, "allerBranche", Qt::DirectConnection, Q_ARG(int, index));
    if (racine || memeBranche) {
        QWidget *vue = nullptr;
        QMetaObject::invokeMethod(coque_, "vueBranche", Qt::DirectConnection,
                                  Q_RETURN_ARG(QWidget *, vue), Q_ARG(int, index));
        if (auto *nav = qobject_cast<Navigator *>(vue))
            nav->popUntil([](const RouteInfo &) { return false; });
    }
    ServicesCoque::instance().executer(QStringLiteral("chat-non-lus-rafraichir"));
    sidebar_->setCourant(positionDe(index));
}

void HomeShell::_ouvrirDepuisSidebar(const DashboardModule &module)
{
    const int index = indexCourant();
    QWidget *vue = nullptr;
    if (coque_)
        QMetaObject::invokeMethod(coque_, "vueBranche", Qt::DirectConnection,
                                  Q_RETURN_ARG(QWidget *, vue), Q_ARG(int, index));
    if (auto *nav = qobject_cast<Navigator *>(vue))
        nav->popUntil([](const RouteInfo &) { return false; });
    if (ServicesCoque::instance().ouvrirModule)
        ServicesCoque::instance().ouvrirModule(this, module);
    else
        NavigationApp::openModule(this, module.id);
    // The module's page is the sidebar's root: it shows no back button.
    const auto marquerRacine = [this]() {
        QWidget *v = nullptr;
        if (coque_)
            QMetaObject::invokeMethod(coque_, "vueBranche", Qt::DirectConnection,
                                      Q_RETURN_ARG(QWidget *, v), Q_ARG(int, indexCourant()));
        auto *n = qobject_cast<Navigator *>(v);
        if (n && n->depth() >= 2)
            MacChrome::setRouteRacine(n->currentWidget());
    };
    marquerRacine();
    QPointer<HomeShell> garde(this);
    const QString cle = module.id;
    QTimer::singleShot(0, this, [garde, cle, marquerRacine]() {
        if (!garde)
            return;
        BranchDepthObserver *obs = garde->observateur(garde->indexCourant());
        if (!obs || obs->pile().size() < 2)
            return;
        marquerRacine();
        garde->moduleSidebar_ = std::make_pair(cle, *obs->sommet());
        garde->sidebar_->rafraichir();
    });
}

std::optional<QString> HomeShell::_moduleAffiche() const
{
    if (!moduleSidebar_)
        return std::nullopt;
    BranchDepthObserver *obs = observateur(indexCourant());
    if (obs && obs->sommet() == moduleSidebar_->second)
        return moduleSidebar_->first;
    return std::nullopt;
}

}  // namespace brivo::home
