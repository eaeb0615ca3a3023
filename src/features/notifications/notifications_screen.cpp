#include "features/notifications/notifications_screen.h"

#include "core/notifications/notification_repository.h"
#include "core/notifications/notification_router.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_offline_banner.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_painted_row.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/format/brivo_format.h"
#include "design/kit/brivo_appareil.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "features/contrat/navigation_app.h"
#include "features/notifications/notification_settings_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>

namespace brivo::notifications {

namespace {
constexpr int kEntete = 38;
constexpr int kTuile = 36;
constexpr int kMarge = 16;
constexpr int kTexte = kMarge + kTuile + 12;
constexpr int kPoint = 8;

QString dateComplete(const QDateTime &d)
{
    QString t =
        BrivoFormat::formatPattern(d.toLocalTime(), QStringLiteral("EEEE d MMMM y 'à' HH:mm"));
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

void peindreTuile(QPainter &p, const QRectF &r, const QString &icone, const BrivoColor &fond,
                  double taillePolice)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(fond));
    p.drawRoundedRect(r, r.width() * 0.28, r.width() * 0.28);
    QFont f = p.font();
    f.setPixelSize(int(taillePolice));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, icone);
}
}  // namespace

// Hands the list's events to the screen.
class FiltreListe final : public QObject {
public:
    FiltreListe(QObject *parent, std::function<bool(QObject *, QEvent *)> fn)
        : QObject(parent), fn_(std::move(fn))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return fn_(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> fn_;
};

// The rows of the centre: a day heading, then that day's notifications.
class ModeleCentre final : public BrivoPaintedListModel {
public:
    struct Ligne {
        int section = -1;  // a heading when index < 0
        int index = -1;
    };
    const std::vector<AppNotification> *liste = nullptr;
    std::vector<SectionJour> sections;
    std::vector<Ligne> lignes;
    std::optional<std::int64_t> choisie;
    bool listeDetail = false;

    void remplir(const std::vector<AppNotification> &l, const QDateTime &now)
    {
        liste = &l;
        sections = parJour(l, now);
        lignes.clear();
        lignes.reserve(l.size() + sections.size());
        for (int s = 0; s < int(sections.size()); ++s) {
            lignes.push_back({s, -1});
            for (int i = 0; i < sections[std::size_t(s)].nombre; ++i)
                lignes.push_back({s, sections[std::size_t(s)].debut + i});
        }
        emit modelReset();
    }
    [[nodiscard]] const AppNotification *notification(int ligne) const
    {
        if (!liste || ligne < 0 || ligne >= int(lignes.size())
            || lignes[std::size_t(ligne)].index < 0)
            return nullptr;
        return &(*liste)[std::size_t(lignes[std::size_t(ligne)].index)];
    }
    [[nodiscard]] int ligneDe(std::int64_t id) const
    {
        for (int i = 0; i < int(lignes.size()); ++i)
            if (const AppNotification *n = notification(i); n && n->id == id)
                return i;
        return -1;
    }
    [[nodiscard]] BrivoPaintedRow rangee(const AppNotification &n) const
    {
        BrivoPaintedRow r;
        r.title = n.message;
        r.titleMaxLines = 3;
        r.bold = !n.isRead;
        r.subtitle = BrivoFormat::relative(n.createdAt);
        return r;
    }
    int count() const override { return int(lignes.size()); }
    int heightFor(int ligne, int width) const override
    {
        const AppNotification *n = notification(ligne);
        if (!n)
            return kEntete;
        const int texte = width - kTexte - kMarge - 2 * kPoint;
        return std::max(60, peintre_.height(rangee(*n), texte, BrivoTheme::instance().tokens()));
    }
    void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t) const override
    {
        const AppNotification *n = notification(s.row);
        if (!n) {
            QFont f = BrivoType(t).body(t.text3, 0.86, 700).font();
            p.setFont(f);
            p.setPen(QColor(t.text3));
            p.drawText(s.rect.adjusted(kMarge, 0, -kMarge, -6), Qt::AlignLeft | Qt::AlignBottom,
                       sections[std::size_t(lignes[std::size_t(s.row)].section)].libelle);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        const bool choisieIci = listeDetail && choisie == n->id;
        if (choisieIci || s.hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(choisieIci ? t.brandTint : t.fill));
            p.drawRoundedRect(QRectF(s.rect).adjusted(6, 2, -6, -2), t.base.rSm, t.base.rSm);
        }
        const QRectF tuile(s.rect.left() + kMarge, s.rect.top() + 12, kTuile, kTuile);
        peindreTuile(p, tuile, n->icon, n->isRead ? t.fill : t.brandTint, 18);
        BrivoPaintedRow r = rangee(*n);
        r.titleColor = n->isRead ? t.text2 : t.text;
        const QRect texte(s.rect.left() + kTexte, s.rect.top(),
                          s.rect.width() - kTexte - kMarge - 2 * kPoint, s.rect.height());
        peintre_.paint(p, r, texte, t);
        if (!n->isRead) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.brand));
            p.drawEllipse(QPointF(s.rect.right() - kMarge - kPoint / 2.0, s.rect.center().y()),
                          kPoint / 2.0, kPoint / 2.0);
        }
    }
    QString accessibleText(int ligne) const override
    {
        const AppNotification *n = notification(ligne);
        if (!n)
            return sections[std::size_t(lignes[std::size_t(ligne)].section)].libelle;
        return (n->isRead ? QString() : QStringLiteral("Non lue. ")) + n->message;
    }
    void changer() { emit rowsChanged(0, count()); }

private:
    BrivoRowPainter peintre_;
};

// The detail pane of the chosen notification.
class VoletNotification final : public QWidget {
public:
    explicit VoletNotification(NotificationsScreen *ecran) : ecran_(ecran)
    {
        setObjectName(QStringLiteral("volet-notification"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(28, 18, 28, 18);
        col->setSpacing(14);
        const BrivoTokens &t = BrivoTheme::instance().tokens();
        titre_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text, 1.0, 700));
        titre_->setMinimumHeight(24);
        col->addWidget(titre_);
        pile_ = new QStackedWidget;
        col->addWidget(pile_, 1);
        pile_->addWidget(brivoListSkeleton(3, true));
        BrivoEmptyState::Options vide;
        vide.icon = GlyphePath{BrivoIcon::path(QStringLiteral("notifications"))};
        vide.title = QStringLiteral("Choisis une notification");
        vide.message = QStringLiteral(
            "Son texte entier s’affichera ici. « Ouvrir » mène à ce dont elle parle.");
        pile_->addWidget(new BrivoEmptyState(std::move(vide)));
        detail_ = new QWidget;
        pile_->addWidget(detail_);
    }
    void montrer(const AppNotification *n, bool chargement)
    {
        const BrivoTokens &t = BrivoTheme::instance().tokens();
        titre_->setText(n ? libelleJour(n->createdAt, Clock::instance().now()) : QString());
        if (!n) {
            pile_->setCurrentIndex(chargement ? 0 : 1);
            return;
        }
        delete detail_->layout();
        qDeleteAll(detail_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        auto *col = new QVBoxLayout(detail_);
        col->setContentsMargins(0, 8, 0, 0);
        col->setSpacing(16);
        auto *tuile = new BrivoTextLabel(n->icon, BrivoType(t).body(t.text, 2.4));
        tuile->setFixedSize(64, 64);
        tuile->setAlignment(Qt::AlignCenter);
        tuile->setAutoFillBackground(true);
        QPalette pal = tuile->palette();
        pal.setColor(QPalette::Window, QColor(t.fill));
        tuile->setPalette(pal);
        col->addWidget(tuile);
        auto *message = new BrivoTextLabel(n->message, BrivoType(t).body(t.text, 1.14), 40);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        message->setObjectName(QStringLiteral("volet-message"));
        col->addWidget(message);
        col->addWidget(new BrivoTextLabel(dateComplete(n->createdAt) + QStringLiteral(" · ")
                                              + BrivoFormat::relative(n->createdAt),
                                          BrivoType(t).body(t.text3, 0.86), 2));
        if (n->aUneCible()) {
            BrivoButton::State s;
            s.label = QStringLiteral("Ouvrir");
            s.tooltip = QStringLiteral("Ouvrir (Entrée)");
            const AppNotification copie = *n;
            auto *ouvrir = new BrivoButton(s, [this, copie]() { ecran_->ouvrir(copie); });
            ouvrir->setObjectName(QStringLiteral("volet-ouvrir"));
            col->addWidget(ouvrir, 0, Qt::AlignLeft);
        } else {
            col->addWidget(
                new BrivoTextLabel(QStringLiteral("Cette notification ne mène à aucune page."),
                                   BrivoType(t).body(t.text3, 0.93)));
        }
        col->addStretch(1);
        pile_->setCurrentIndex(2);
    }

private:
    NotificationsScreen *ecran_;
    BrivoTextLabel *titre_ = nullptr;
    QStackedWidget *pile_ = nullptr;
    QWidget *detail_ = nullptr;
};

NotificationsScreen::NotificationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notifications-centre"));
    modele_ = new ModeleCentre;

    BrivoButton::State tout;
    tout.label = QStringLiteral("Tout lire");
    tout.variant = BrivoButtonVariant::Ghost;
    tout.size = BrivoButtonSize::Sm;
    tout.icon = BrivoSymbole::Check;
    toutLire_ = new BrivoButton(tout, [this]() { launch(this, markAllRead()); });
    toutLire_->setObjectName(QStringLiteral("tout-lire"));
    BrivoBoutonBarre::Options gear;
    gear.icon = BrivoIcon::path(QStringLiteral("settings"));
    gear.tooltip = QStringLiteral("Réglages des notifications");
    gear.onPressed = [this]() {
        if (Navigator *nav = Navigator::of(this))
            launch(this,
                   nav->push(Route{QStringLiteral("notifications/reglages"),
                                   [](const QVariant &) { return new NotificationSettingsScreen; },
                                   {},
                                   true}));
    };
    auto *reglages = new BrivoBoutonBarre(gear);
    reglages->setObjectName(QStringLiteral("reglages-notifications"));

    auto *corps = new QWidget;
    colonne_ = new QVBoxLayout(corps);
    colonne_->setContentsMargins(0, 0, 0, 0);
    colonne_->setSpacing(0);
    pile_ = new QStackedWidget;
    pile_->addWidget(brivoListSkeleton(6, true));
    erreurEtat_ = brivoErrorState(kErreur, [this]() { launch(this, load()); });
    pile_->addWidget(erreurEtat_);
    BrivoEmptyState::Options vide;
    vide.icon = GlyphePath{BrivoIcon::path(QStringLiteral("notifications"))};
    vide.title = QStringLiteral("Aucune notification");
    vide.message = QStringLiteral("Tu es à jour.");
    pile_->addWidget(new BrivoEmptyState(std::move(vide)));
    liste_ = new BrivoPaintedList;
    liste_->setModel(modele_);
    liste_->setMargins(QMargins(8, 4, 8, 24));
    // The filter lives with the list it watches.
    auto *filtre = new FiltreListe(liste_, [this](QObject *o, QEvent *e) { return filtrer(o, e); });
    liste_->viewport()->installEventFilter(filtre);
    liste_->installEventFilter(filtre);
    connect(liste_, &BrivoPaintedList::activated, this, [this](int ligne) {
        if (const AppNotification *n = aLaLigne(ligne))
            onNotificationTap(*n);
    });
    new BrivoClicDroit(liste_->viewport(), [this]() -> std::vector<BrivoMenuAction> {
        const QPoint ici = liste_->viewport()->mapFromGlobal(QCursor::pos());
        const AppNotification *n = aLaLigne(liste_->rowAt(ici));
        return (n && listeDetail_) ? menu(*n) : std::vector<BrivoMenuAction>{};
    });
    pile_->addWidget(liste_);
    colonne_->addWidget(pile_, 1);

    BrivoPage::Options o;
    o.title = kTitre;
    o.actions = {toutLire_, reglages};
    o.body = corps;
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await load(); };
    o.showCompany = false;
    page_ = new BrivoPage(std::move(o));

    separateur_ = new QWidget;
    separateur_->setFixedWidth(1);
    separateur_->setAutoFillBackground(true);
    QPalette pal = separateur_->palette();
    pal.setColor(QPalette::Window, QColor(BrivoTheme::instance().tokens().line));
    separateur_->setPalette(pal);
    volet_ = new VoletNotification(this);
    auto *ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(0);
    ligne->addWidget(page_, 1);
    ligne->addWidget(separateur_);
    ligne->addWidget(volet_, 1);

    // Made a child last, so that the list that paints it goes first.
    modele_->setParent(this);
    connect(&NotificationService::instance(), &NotificationService::revisionChanged, this,
            [this]() { surRevision(); });
    appliquer();
    disposer();
    launch(this, load());
}

NotificationsScreen::~NotificationsScreen() { minuteur_.cancel(); }

QWidget *NotificationsScreen::volet() const { return volet_; }

QString NotificationsScreen::etat() const
{
    switch (pile_->currentIndex()) {
    case 0: return QStringLiteral("chargement");
    case 1: return QStringLiteral("erreur");
    case 2: return QStringLiteral("vide");
    default: return QStringLiteral("liste");
    }
}

const AppNotification *NotificationsScreen::aLaLigne(int ligne) const
{
    return modele_->notification(ligne);
}

const AppNotification *NotificationsScreen::choisie() const
{
    for (const AppNotification &n : notifications_)
        if (choisieId_ && n.id == *choisieId_)
            return &n;
    return nullptr;
}

void NotificationsScreen::surRevision()
{
    minuteur_.call([this]() { launch(this, load()); });
}

QCoro::Task<void> NotificationsScreen::load()
{
    erreur_.reset();
    appliquer();
    ScreenGuard guard(this);
    QPointer<NotificationsScreen> self(this);
    std::optional<BrivoApiError> echec;
    try {
        const QDateTime now = Clock::instance().now();
        // Callbacks made before the wait: temporaries inside an awaited call are not safe here.
        std::function<QCoro::Task<Json>()> lire = []() -> QCoro::Task<Json> {
            co_return co_await NotificationRepository::fetchCentreRaw();
        };
        std::function<void(const std::vector<AppNotification> &, const CacheStatus &)> livrer =
            [self](const std::vector<AppNotification> &liste, const CacheStatus &etat) {
                if (!self)
                    return;
                self->notifications_ = liste;
                self->etatCache_ = etat;
                self->chargement_ = false;
                self->appliquer();
            };
        std::function<std::vector<AppNotification>(const Json &)> decoder =
            [now](const Json &body) { return parseNotifications(body, now); };
        QCoro::Task<void> chargement = BrivoCache::instance().swr<std::vector<AppNotification>>(
            QStringLiteral("notifications_centre"), std::move(lire), std::move(livrer),
            std::move(decoder));
        co_await guard(std::move(chargement));
    } catch (const BrivoApiError &e) {
        echec = e;
    } catch (const std::exception &e) {
        echec = BrivoApiError::from(e);
    }
    if (echec && self) {
        erreur_ = echec->display();
        chargement_ = false;
        appliquer();
    }
}

void NotificationsScreen::montrerListe(std::vector<AppNotification> liste)
{
    notifications_ = std::move(liste);
    chargement_ = false;
    erreur_.reset();
    appliquer();
}

void NotificationsScreen::appliquer()
{
    const int index = chargement_                           ? 0
                      : (erreur_ && notifications_.empty()) ? 1
                      : notifications_.empty()              ? 2
                                                            : 3;
    pile_->setCurrentIndex(index);
    const bool nonLue = std::any_of(notifications_.begin(), notifications_.end(),
                                    [](const AppNotification &n) { return !n.isRead; });
    toutLire_->setVisible(nonLue);
    if (bandeau_) {
        bandeau_->deleteLater();
        bandeau_ = nullptr;
    }
    if (index == 3 && BrivoOfflineBanner::visibleFor(etatCache_)) {
        bandeau_ = new BrivoOfflineBanner(etatCache_, [this]() { launch(this, load()); });
        colonne_->insertWidget(0, bandeau_);
    }
    modele_->choisie = choisieId_;
    modele_->listeDetail = listeDetail_;
    modele_->remplir(notifications_, Clock::instance().now());
    volet_->montrer(choisie(), chargement_);
}

void NotificationsScreen::disposer()
{
    // The window decides the tier; the screen's own width, the room it has.
    const double largeur = width();
    const double fenetre = window() ? window()->width() : largeur;
    const bool cote = brivoListeDetail(fenetre, largeur);
    if (cote != listeDetail_) {
        listeDetail_ = cote;
        modele_->listeDetail = cote;
        modele_->changer();
    }
    separateur_->setVisible(cote);
    volet_->setVisible(cote);
    if (cote) {
        page_->setFixedWidth(int(std::clamp(largeur * 0.4, 340.0, 440.0)));
        volet_->montrer(choisie(), chargement_);
    } else {
        page_->setMinimumWidth(0);
        page_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void NotificationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    disposer();
}

bool NotificationsScreen::filtrer(QObject *watched, QEvent *event)
{
    if (watched == liste_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->buttons() == Qt::LeftButton && listeDetail_) {
            const std::int64_t maintenant = std::int64_t(m->timestamp());
            const bool double_ = dernierAppui_ >= 0 && maintenant - dernierAppui_ < kDoubleClicMs;
            dernierAppui_ = double_ ? -1 : maintenant;
            if (double_)
                if (const AppNotification *n = aLaLigne(liste_->rowAt(m->position().toPoint())))
                    if (n->aUneCible()) {
                        ouvrir(*n);
                        return true;
                    }
        }
    }
    if (watched == liste_ && event->type() == QEvent::KeyPress && listeDetail_) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) {
            voisine(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (const AppNotification *n = choisie(); n && n->aUneCible())
                ouvrir(*n);
            return true;
        }
    }
    return false;
}

void NotificationsScreen::onNotificationTap(const AppNotification &n)
{
    if (listeDetail_) {
        choisieId_ = n.id;
        const AppNotification copie = n;
        marquerLue(copie);
        appliquer();
        if (const int ligne = modele_->ligneDe(copie.id); ligne >= 0)
            liste_->scrollToRow(ligne);
        return;
    }
    ouvrir(n);
}

void NotificationsScreen::voisine(int pas)
{
    if (notifications_.empty())
        return;
    int index = -1;
    for (int i = 0; i < int(notifications_.size()); ++i)
        if (choisieId_ && notifications_[std::size_t(i)].id == *choisieId_)
            index = i;
    const int cible = index < 0 ? 0 : std::clamp(index + pas, 0, int(notifications_.size()) - 1);
    const AppNotification n = notifications_[std::size_t(cible)];
    onNotificationTap(n);
}

void NotificationsScreen::marquerLue(const AppNotification &n)
{
    if (n.isRead)
        return;
    const std::int64_t id = n.id;
    for (AppNotification &x : notifications_)
        if (x.id == id)
            x = x.copyWith();
    appliquer();
    NotificationService &s = NotificationService::instance();
    launch(&s, s.marquerLues({id}));
}

void NotificationsScreen::ouvrir(const AppNotification &n)
{
    if (!AppSession::instance().user())
        return;
    const AppNotification copie = n;
    marquerLue(copie);
    launch(nullptr, ouvrirApres(copie));
}

QCoro::Task<void> NotificationsScreen::ouvrirApres(AppNotification n)
{
    QPointer<NotificationsScreen> self(this);
    if (n.espaceId)
        co_await NotificationService::instance().versProjet(*n.espaceId);
    if (!self && !NavigationApp::rootContext())
        co_return;
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user)
        co_return;
    // A meeting opens its pre-join screen for a user who may join; other targets their page.
    if (const std::optional<QString> reunion =
            NotificationRouter::meetingIdFromTargetUrl(n.targetUrl)) {
        if (user->canVisio())
            co_await NavigationApp::push(QStringLiteral("/visio/") + *reunion);
        co_return;
    }
    if (n.aUneCible())
        co_await NavigationApp::openAdminUrl(n.targetUrl);
}

std::vector<BrivoMenuAction> NotificationsScreen::menu(const AppNotification &n)
{
    std::vector<BrivoMenuAction> m;
    const AppNotification copie = n;
    m.push_back(
        {QStringLiteral("Ouvrir"),
         n.aUneCible() ? std::function<void()>([this, copie]() { ouvrir(copie); }) : nullptr});
    m.push_back(
        {QStringLiteral("Marquer comme lue"),
         !n.isRead ? std::function<void()>([this, copie]() { marquerLue(copie); }) : nullptr});
    if (std::any_of(notifications_.begin(), notifications_.end(),
                    [](const AppNotification &x) { return !x.isRead; }))
        m.push_back({QStringLiteral("Tout marquer comme lu"),
                     [this]() { launch(this, markAllRead()); }, true});
    return m;
}

QCoro::Task<void> NotificationsScreen::markAllRead()
{
    ScreenGuard guard(this);
    bool echec = false;
    try {
        const auto [count, centre] = co_await guard(NotificationRepository::toutLireDuCentre());
        for (AppNotification &n : notifications_)
            n = n.copyWith();
        appliquer();
        co_await guard(NotificationService::instance().centreLu(centre, count));
    } catch (const std::exception &) {
        echec = true;
    }
    if (echec)
        BrivoToast::error(this, kToutLireEchec);
}

}  // namespace brivo::notifications
