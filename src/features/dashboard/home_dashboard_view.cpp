#include "features/dashboard/home_dashboard_view.h"

#include "design/components/brivo_rafraichissement.h"
#include "design/components/brivo_states.h"
#include "design/kit/brivo_raccourcis.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/erreurs/launch.h"
#include "core/storage/preferences_store.h"
#include "design/components/brivo_a_faire.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_offline_banner.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_tableau_bord.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_workspace_switcher.h"
#include "design/kit/brivo_visite.h"
#include "design/theme/brivo_type.h"
#include "features/dashboard/blocs_accueil.h"
#include "features/dashboard/home_dashboard_notifier.h"
#include "features/dashboard/vue_accueil.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo::dashboard {

std::optional<QString> routeActivite(const ActiviteAccueil &a)
{
    static const std::pair<const char *, const char *> routes[] = {
        {"commande_id", "/commandes/"}, {"devis_id", "/devis/"},
        {"facture_id", "/factures/"},   {"ticket_id", "/retours/"},
        {"carte_id", "/kanban/carte/"}, {"publication_id", "/publications/"}};
    for (const auto &[cle, route] : routes)
        if (const auto id = a.id(cle))
            return QString::fromLatin1(route) + QString::number(*id);
    return std::nullopt;
}

std::optional<QString> routeJour(const LigneJour &l)
{
    if (l.cardId)
        return QStringLiteral("/kanban/carte/") + QString::number(*l.cardId);
    if (l.meetingId)
        return QStringLiteral("/visio/") + QString(QUrl::toPercentEncoding(*l.meetingId))
               + QStringLiteral("?titre=") + QString(QUrl::toPercentEncoding(l.titre));
    return std::nullopt;
}

namespace {

BrivoTokens tokens() { return BrivoTokens::of(nullptr); }

// The bell of the top bar with its unread dot.
class BoutonCloche final : public QWidget {
public:
    explicit BoutonCloche(std::function<void()> action) : action_(std::move(action))
    {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Notifications"));
        setAccessibleName(QStringLiteral("Notifications"));
        setObjectName(QStringLiteral("cloche"));
    }
    int nonLues = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BrivoIcon::paint(p, QRectF(8, 8, 18, 18), QStringLiteral("notifications"), t.text2);
        if (nonLues > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.danger.qcolor());
            p.drawEllipse(QPointF(24, 10), 3.5, 3.5);
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (action_)
            action_();
    }

private:
    std::function<void()> action_;
};

QWidget *espace(int h)
{
    auto *w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

}  // namespace

HomeDashboardView::HomeDashboardView(UserModel user, HomeNavigation navigation, QWidget *parent)
    : QWidget(parent), user_(std::move(user)), nav_(std::move(navigation)), bus_(this)
{
    setObjectName(QStringLiteral("home-dashboard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    barre_ = new QWidget;
    barre_->setObjectName(QStringLiteral("barre-accueil"));
    barre_->setFixedHeight(52);
    auto *row = new QHBoxLayout(barre_);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(0);
    // The chip is 36 high but asks for less: its box gives it the room.
    auto *boite = new QWidget;
    boite->setFixedHeight(36);
    auto *bl = new QHBoxLayout(boite);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new BrivoWorkspaceSwitcher(false));
    row->addWidget(boite, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *bascule = new BasculeVueAccueil;
    bascule->setFixedSize(bascule->sizeHint());
    AncreVisite::poser(bascule, QStringLiteral("accueil-bascule"));
    row->addWidget(bascule);
    row->addSpacing(8);
    row->addWidget(new BoutonCloche(nav_.surNotifications));
    col->addWidget(barre_);
    defile_ = new QScrollArea;
    defile_->setObjectName(QStringLiteral("defile-accueil"));
    defile_->setWidgetResizable(true);
    defile_->setFrameShape(QFrame::NoFrame);
    defile_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defile_->viewport()->setAutoFillBackground(false);
    // Pulling down on the desktop: the wheel or trackpad past the top of the page; the
    // screen's refresh command runs through the same indicator.
    rafraichissement_ = new BrivoRafraichissement(defile_, [this]() { return _refresh(); });
    rafraichissement_->setObjectName(QStringLiteral("rafraichissement-accueil"));
    CommandesEcran commandes;
    commandes.actualiser = [r = QPointer<BrivoRafraichissement>(rafraichissement_)]() {
        if (r)
            r->declencher();
    };
    col->addWidget(new RaccourcisEcran(rafraichissement_, std::move(commandes)), 1);

    HomeDashboardNotifier &n = HomeDashboardNotifier::instance();
    n.surveiller(1);
    connect(&n, &HomeDashboardNotifier::changed, this, &HomeDashboardView::reconstruire);
    bus_.relireQuandModifie({DonneesModifiees::kTout}, [this]() { launch(this, _refresh()); });
    n.assurer();
    reconstruire();
}

HomeDashboardView::~HomeDashboardView() { HomeDashboardNotifier::instance().surveiller(-1); }

double HomeDashboardView::margeCote(double largeur)
{
    return largeur > 1220 ? (largeur - 1180) / 2 : 0;
}

double HomeDashboardView::margeColonne(double largeur) { return largeur >= 700 ? 24 : 16; }

QString HomeDashboardView::prenom() const
{
    if (user_.firstName && !user_.firstName->isEmpty())
        return *user_.firstName;
    if (const auto &l = HomeDashboardNotifier::instance().load())
        return l->dashboard.entete.prenom;
    return user_.email.section(QLatin1Char('@'), 0, 0);
}

void HomeDashboardView::setEnLigne(QList<QVariantMap> enLigne)
{
    QList<QVariantMap> garde;
    for (const QVariantMap &m : enLigne) {
        const QVariant id = m.value(QStringLiteral("id"));
        bool ok = false;
        const double v = id.toDouble(&ok);
        if (ok && std::int64_t(v) == user_.id && v == std::floor(v))
            continue;
        garde.append(m);
    }
    enLigne_ = std::move(garde);
    reconstruire();
}

QCoro::Task<void> HomeDashboardView::_refresh()
{
    reconstruire();
    co_await HomeDashboardNotifier::instance().refresh();
}

void HomeDashboardView::bandeauNote()
{
    bandeauMasque_ = true;
    reconstruire();
    if (std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal()) {
        launch(
            this,
            [](std::shared_ptr<HttpClient> c) -> QCoro::Task<void> {
                try {
                    co_await c->post(QStringLiteral("/api/v1/organisation/bandeau/"), HttpBody{});
                } catch (...) {
                }
            }(client),
            [](const BrivoApiError &) {});
    }
}

void HomeDashboardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
}

void HomeDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double w = event->size().width();
    const int m = int(margeCote(w) + margeColonne(w));
    if (page_)
        page_->layout()->setContentsMargins(m, 18, m, 40);
}

void HomeDashboardView::reconstruire()
{
    const HomeDashboardNotifier &n = HomeDashboardNotifier::instance();
    const std::optional<HomeLoad> &load = n.load();
    const BrivoTokens t = tokens();
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page-accueil"));
    page->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(page);
    const double w = width();
    const int m = int(margeCote(w) + margeColonne(w));
    col->setContentsMargins(m, 18, m, 40);
    col->setSpacing(0);
    const EnteteAccueil entete = load ? load->dashboard.entete : EnteteAccueil{};
    col->addWidget(EnteteAccueilVue(entete, prenom(), enLigne_,
                                    {[nav = nav_](const PointASurveiller &p) {
                                         if (p.url && nav.surLien)
                                             nav.surLien(*p.url);
                                     },
                                     nav_.surDiscussion,
                                     [nav = nav_](std::int64_t s) {
                                         if (nav.surIA)
                                             nav.surIA(QString(), s);
                                     }}));
    blocs_.clear();
    if (n.etat() == HomeDashboardNotifier::Etat::Erreur && !load) {
        col->addWidget(espace(22));
        auto *alerte = new BrivoAlert(
            QStringLiteral("L’accueil n’a pas pu être chargé. Tire vers le bas pour réessayer."),
            BrivoTone::Warning);
        alerte->setObjectName(QStringLiteral("erreur-accueil"));
        col->addWidget(alerte);
    } else if (!load) {
        col->addWidget(espace(22));
        col->addWidget(squeletteAccueil());
    } else {
        if (load->status.fromCache && load->status.error) {
            col->addWidget(espace(16));
            auto *b = new BrivoOfflineBanner(load->status, [this]() { launch(this, _refresh()); });
            b->setObjectName(QStringLiteral("bandeau-hors-ligne"));
            col->addWidget(b);
        }
        col->addWidget(espace(20));
        col->addWidget(contenu());
    }
    col->addStretch(1);
    QWidget *ancienne = defile_->takeWidget();
    if (ancienne)
        ancienne->deleteLater();
    page_ = page;
    defile_->setWidget(page);
}

QWidget *HomeDashboardView::squeletteAccueil()
{
    // The page sketched: three pills, two rows of two tiles, one tall block.
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("chargement-accueil"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto *pilules = new QHBoxLayout;
    pilules->setSpacing(10);
    pilules->addStretch(1);
    for (int i = 0; i < 3; ++i)
        pilules->addWidget(brivoSkeleton(96, 32, 16));
    pilules->addStretch(1);
    col->addLayout(pilules);
    for (int r = 0; r < 2; ++r) {
        auto *rang = new QHBoxLayout;
        rang->setSpacing(16);
        rang->addWidget(brivoSkeleton(std::nullopt, 132, 18), 1);
        rang->addWidget(brivoSkeleton(std::nullopt, 132, 18), 1);
        col->addLayout(rang);
    }
    col->addWidget(brivoSkeleton(std::nullopt, 260, 18));
    return w;
}

QWidget *HomeDashboardView::contenu()
{
    const HomeDashboard &d = HomeDashboardNotifier::instance().load()->dashboard;
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("colonne-blocs"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(26);
    const BrivoTokens t = tokens();
    if (d.bandeauApplications && !bandeauMasque_ && user_.isSuperuser) {
        auto *corps = new QWidget;
        auto *cl = new QVBoxLayout(corps);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(new BrivoTextLabel(
            QStringLiteral("Chaque projet choisit maintenant ses applications : son équipe ne "
                           "voit que celles qui le concernent. Jette un œil à celles de tes "
                           "projets."),
            BrivoType(t).body(t.text, 0.92), 4));
        auto *boutons = new QHBoxLayout;
        boutons->addWidget(new BrivoButton(
            {QStringLiteral("Voir les projets"), BrivoButtonVariant::Primary, BrivoButtonSize::Md},
            [nav = nav_]() {
                if (nav.surLien)
                    nav.surLien(QStringLiteral("/admin/equipe/?section=espaces"));
            }));
        boutons->addWidget(new BrivoButton(
            {QStringLiteral("C’est noté"), BrivoButtonVariant::Ghost, BrivoButtonSize::Md},
            [this]() { bandeauNote(); }));
        boutons->addStretch(1);
        cl->addLayout(boutons);
        BrivoCard::Options o;
        o.child = corps;
        auto *card = new BrivoCard(std::move(o));
        card->setObjectName(QStringLiteral("bandeau-applications"));
        col->addWidget(card);
    }
    const HomeNavigation nav = nav_;
    const auto module = [nav](const char *cle) {
        return [nav, cle]() {
            if (nav.surModule)
                nav.surModule(QString::fromLatin1(cle));
        };
    };
    for (const QString &cle : d.ordre) {
        QWidget *bloc = nullptr;
        if (cle == QLatin1String("annonce") && d.annonce)
            bloc = AnnonceAccueilVue(*d.annonce, module("publications"));
        else if (cle == QLatin1String("projets") && !d.projets.empty())
            bloc = ProjetsAccueilVue(d.projets, d.projetsSynthese, [nav](const ProjetAccueil &p) {
                if (nav.surProjet)
                    nav.surProjet(p.id);
            });
        else if (cle == QLatin1String("a_faire")) {
            BrivoAFaire::Options o;
            o.items = d.aFaire.items;
            o.title = d.aFaire.total < 1
                          ? QStringLiteral("À faire")
                          : QStringLiteral("À faire · ") + QString::number(d.aFaire.total);
            o.emptyTitle = QStringLiteral("Tout est à jour.");
            o.emptyText = QStringLiteral("Rien n’attend de geste de ta part pour l’instant.");
            o.padding = QMargins();
            o.onTap = [nav](const ElementAFaire &e) {
                if (!e.url.isEmpty() && nav.surLien)
                    nav.surLien(e.url);
            };
            if (d.aFaire.plus >= 1 && d.aFaire.url) {
                const QString url = *d.aFaire.url;
                o.action =
                    new BrivoButton({QStringLiteral("Tout voir (+") + QString::number(d.aFaire.plus)
                                         + QStringLiteral(")"),
                                     BrivoButtonVariant::Ghost, BrivoButtonSize::Sm},
                                    [nav, url]() {
                                        if (nav.surLien)
                                            nav.surLien(url);
                                    });
            }
            bloc = new BrivoAFaire(std::move(o));
            bloc->setObjectName(QStringLiteral("bloc-a-faire"));
            AncreVisite::poser(bloc, QStringLiteral("accueil-a-faire"));
        } else if (cle == QLatin1String("aujourdhui") && !d.aujourdhui.masque)
            bloc = JourAccueilVue(d.aujourdhui, nav.surJour, module("calendar"));
        else if (cle == QLatin1String("general") && d.general)
            bloc = GeneralAccueilVue(*d.general, nav.surLien);
        else if (cle == QLatin1String("courriels") && d.courriels)
            bloc = CourrielsAccueilVue(*d.courriels, nav.surLien);
        else if (cle == QLatin1String("demarrage") && d.demarrage.afficher)
            bloc = DemarrageAccueilVue(d.demarrage, nav.surDemarrage);
        else if (cle == QLatin1String("chiffres"))
            bloc = new PliChiffres(d, nav, user_.id);
        if (bloc) {
            blocs_ << cle;
            col->addWidget(bloc);
        }
    }
    return w;
}

QString PliChiffres::cle(std::int64_t userId)
{
    return QStringLiteral("accueil_pli_chiffres_") + QString::number(userId);
}

PliChiffres::PliChiffres(const HomeDashboard &d, HomeNavigation nav, std::int64_t userId,
                         QWidget *parent)
    : QWidget(parent), userId_(userId)
{
    setObjectName(QStringLiteral("pli-chiffres"));
    const BrivoTokens t = tokens();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *entete = new QWidget;
    auto *row = new QHBoxLayout(entete);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new BrivoTextLabel(QStringLiteral("Mon activité en chiffres"),
                                      BrivoType(t).body(t.text, 1.05, 700)));
    row->addStretch(1);
    etat_ = new BrivoTextLabel(QStringLiteral("Afficher"), BrivoType(t).body(t.text3, 0.85, 600));
    row->addWidget(etat_);
    entete->setMinimumHeight(44);
    col->addWidget(new BrivoPressable(
        entete,
        {[this]() { basculer(); }, {}, 0.99, QStringLiteral("Mon activité en chiffres"), 10}));
    corps_ = new QWidget;
    auto *cc = new QVBoxLayout(corps_);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(14);
    // The blocks are built on the first opening: a closed fold costs nothing.
    struct Blocs {
        std::vector<IndicateurAccueil> indicateurs;
        std::vector<ProjetAccueil> projets;
        std::optional<GraphiqueAccueil> graphique;
        std::vector<ActiviteAccueil> activite;
        QStringList ordre;
    };
    auto blocs = std::make_shared<const Blocs>(
        Blocs{d.indicateurs, d.projets, d.graphique, d.activite, d.ordre});
    remplir_ = [cc, blocs, nav]() {
        const Blocs &d = *blocs;
        if (!d.indicateurs.empty())
            cc->addWidget(IndicateursAccueil(d.indicateurs, [nav](const IndicateurAccueil &i) {
                if (i.url && nav.surLien)
                    nav.surLien(*i.url);
            }));
        if (!d.projets.empty() && !d.ordre.contains(QStringLiteral("projets")))
            cc->addWidget(ProjetsAccueilVue(d.projets, std::nullopt, [nav](const ProjetAccueil &p) {
                if (nav.surProjet)
                    nav.surProjet(p.id);
            }));
        if (d.graphique) {
            std::function<void()> ouvrir;
            if (d.graphique->url)
                ouvrir = [nav, url = *d.graphique->url]() {
                    if (nav.surLien)
                        nav.surLien(url);
                };
            cc->addWidget(GraphiqueAccueilVue(*d.graphique, ouvrir));
        }
        if (!d.activite.empty())
            cc->addWidget(ActiviteAccueilVue(d.activite, nav.surActivite));
    };
    col->addWidget(corps_);
    corps_->setVisible(false);
    try {
        if (PreferencesStore::instance().boolean(cle(userId_)).value_or(false)) {
            ouvert_ = true;
            poser();
        }
    } catch (...) {
    }
}

void PliChiffres::poser()
{
    if (ouvert_ && remplir_) {
        remplir_();
        remplir_ = {};
    }
    corps_->setVisible(ouvert_);
    etat_->setText(ouvert_ ? QStringLiteral("Masquer") : QStringLiteral("Afficher"));
}

void PliChiffres::basculer()
{
    ouvert_ = !ouvert_;
    poser();
    try {
        PreferencesStore::instance().setBool(cle(userId_), ouvert_);
    } catch (...) {
    }
}

}  // namespace brivo::dashboard
