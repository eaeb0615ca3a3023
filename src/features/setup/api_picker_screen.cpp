#include "features/setup/api_picker_screen.h"

#include "core/api/api_client.h"
#include "core/crypto/liaison_service.h"
#include "core/espaces/resumes_espaces.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

const QString kTitre = QStringLiteral("Espaces");
const QString kRelier = QStringLiteral("Relier un espace");

QString hoteDe(const QString &url)
{
    const QString h = QUrl(url).host();
    return h.isEmpty() ? url : h;
}

// The three-line handle of a card: dragging it vertically moves the card.
class Poignee final : public QWidget {
public:
    Poignee(QString nom, std::function<void(int dy)> lacher, QWidget *parent = nullptr)
        : QWidget(parent), lacher_(std::move(lacher))
    {
        setFixedSize(36, 44);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(QStringLiteral("Déplacer ") + nom);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        const double x0 = 11, x1 = 25;
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRectF(x0, 16 + 6 * i, x1 - x0, 1.5), t.text3.qcolor());
    }
    void mousePressEvent(QMouseEvent *e) override { depart_ = e->globalPosition().y(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (lacher_)
            lacher_(int(e->globalPosition().y() - depart_));
    }

private:
    std::function<void(int)> lacher_;
    double depart_ = 0;
};

}  // namespace

ApiPickerScreen::ApiPickerScreen(QWidget *parent) : QWidget(parent)
{
    auto *corps = new QWidget;
    colonne_ = new QVBoxLayout(corps);
    colonne_->setContentsMargins(16, 4, 16, 16);
    colonne_->setSpacing(10);
    BrivoPage::Options o;
    o.title = kTitre;
    o.maxWidth = 720;
    o.sections = {corps};
    o.primaryAction = BrivoPageAction{QStringLiteral("plus"), kRelier, [this] { relier(); }};
    o.onRefresh = [this] { charger(); };
    auto *page = new BrivoPage(o, this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page);
    connect(&ResumesEspaces::instance(), &ResumesEspaces::changed, this,
            &ApiPickerScreen::reconstruire);
    charger();
}

bool ApiPickerScreen::estCourant(const SavedServer &serveur)
{
    return AppSession::instance().user().has_value()
           && ActiveServerState::instance().activeServerId() == serveur.id;
}

QString ApiPickerScreen::ligneCompte(int n)
{
    if (n == 1)
        return QStringLiteral("Un espace relié à cet appareil.");
    return QString::number(n)
           + QStringLiteral(
               " espaces reliés à cet appareil. Touche une carte pour y entrer, ou "
               "directement un projet.");
}

void ApiPickerScreen::charger()
{
    serveurs_ = AppPreferences::getServers();
    utilises_.clear();
    for (const SavedServer &s : std::as_const(serveurs_))
        if (const std::optional<QDateTime> d = ResumesEspaces::derniereUtilisation(s.id))
            utilises_.insert(s.id, *d);
    reconstruire();
    launch(this, ResumesEspaces::instance().rafraichirTout(serveurs_),
           [](const BrivoApiError &) {});
    launch(this, [](QPointer<ApiPickerScreen> self, QList<SavedServer> liste) -> QCoro::Task<void> {
        bool change = false;
        for (SavedServer &s : liste) {
            const std::optional<SavedServer> neuf = co_await LiaisonService::rafraichirIdentite(s);
            if (neuf) {
                s = *neuf;
                change = true;
            }
        }
        if (self && change) {
            self->serveurs_ = liste;
            self->reconstruire();
        }
    }(this, serveurs_));
}

QList<ApiPickerScreen::Action> ApiPickerScreen::actions(const SavedServer &s) const
{
    QList<Action> a;
    if (estCourant(s))
        return a;
    const std::optional<ResumeEspace> r = ResumesEspaces::instance().de(s.id);
    const bool reconnecter = r && r->etat == EtatSessionEspace::aReconnecter;
    a.append({QStringLiteral("Ouvrir ") + s.name, QStringLiteral("ouvrir")});
    if (!reconnecter && AppSession::instance().user())
        a.append(
            {QStringLiteral("Se déconnecter de cet espace"), QStringLiteral("deconnecter"), true});
    if (reconnecter)
        a.append({QStringLiteral("Reconnecter"), QStringLiteral("reconnecter"), true});
    a.append({QStringLiteral("Retirer de cet appareil"), QStringLiteral("retirer")});
    return a;
}

void ApiPickerScreen::reordonner(int ancienne, int nouvelle)
{
    if (ancienne == nouvelle || ancienne < 0 || ancienne >= serveurs_.size() || nouvelle < 0
        || nouvelle >= serveurs_.size())
        return;
    const SavedServer s = serveurs_.takeAt(ancienne);
    serveurs_.insert(nouvelle, s);
    AppPreferences::saveServers(serveurs_);
    reconstruire();
}

void ApiPickerScreen::reconstruire()
{
    while (QLayoutItem *item = colonne_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    liste_ = nullptr;
    vide_ = nullptr;
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    if (serveurs_.isEmpty()) {
        vide_ = new BrivoEmptyState(
            {.icon = GlypheKit::Tiroir,
             .title = QStringLiteral("Aucun espace"),
             .message = QStringLiteral(
                 "Relie ton espace Brivo DAV en scannant le QR code affiché sur ton ordinateur."),
             .actionLabel = kRelier,
             .onAction = [this] { relier(); }});
        colonne_->addWidget(vide_);
        return;
    }
    colonne_->addWidget(
        new BrivoTextLabel(ligneCompte(int(serveurs_.size())), type.body(t.text2), 3));
    liste_ = new QWidget;
    auto *cartes = new QVBoxLayout(liste_);
    cartes->setContentsMargins(0, 0, 0, 0);
    cartes->setSpacing(10);
    const bool plusieurs = serveurs_.size() > 1;
    for (int i = 0; i < serveurs_.size(); ++i) {
        const SavedServer s = serveurs_.at(i);
        QString sous = hoteDe(s.url);
        if (utilises_.contains(s.id))
            sous += QStringLiteral(" · ")
                    + utilises_.value(s.id).toString(QStringLiteral("dd/MM/yyyy"));
        QWidget *poignee = nullptr;
        if (plusieurs)
            poignee = new Poignee(s.name, [this, i](int dy) {
                const int pas = 74;  // a card and its gap
                reordonner(i, std::clamp(i + (dy + (dy >= 0 ? pas / 2 : -pas / 2)) / pas, 0,
                                         int(serveurs_.size()) - 1));
            });
        auto *carte = new BrivoListRow(
            {.leading = new BrivoAvatar({.name = s.name,
                                         .photoUrl = s.logoUrl.value_or(QString()),
                                         .size = 40,
                                         .square = true,
                                         .color = BrivoTokens::moduleColor(s.primaryColor)}),
             .title = s.name,
             .subtitle = sous,
             .trailing = poignee,
             .onTap = [this, s] { launch(this, ouvrirEspace(s)); },
             .onLongPress = [this, s] { menu(s); },
             .bold = estCourant(s)});
        carte->setObjectName(QStringLiteral("carte-") + s.id);
        cartes->addWidget(carte);
    }
    colonne_->addWidget(liste_);
    if (plusieurs)
        colonne_->addWidget(new BrivoTextLabel(kIndice, type.body(t.text3, 0.85), 3));
}

QCoro::Task<void> ApiPickerScreen::ouvrirEspace(SavedServer s)
{
    const std::optional<ResumeEspace> r = ResumesEspaces::instance().de(s.id);
    if (r && r->etat == EtatSessionEspace::aReconnecter) {
        ApiClient::updateBaseUrl(s.url, s.id);
        NavigationApp::goTab(QStringLiteral("/installation"));
        co_return;
    }
    if (AppSession::instance().user()) {
        if (estCourant(s)) {
            NavigationApp::pop();
            co_return;
        }
        // Switching: the new space's session opens from the start route.
        AppSession::instance().setUser(std::nullopt);
        ApiClient::updateBaseUrl(s.url, s.id);
        NavigationApp::goTab(QStringLiteral("/"));
        co_return;
    }
    AppPreferences::setActiveServerId(s.id);
    const std::optional<QString> jeton = co_await SecureStorage::getAccessToken(s.id);
    NavigationApp::goTab(jeton ? QStringLiteral("/") : QStringLiteral("/installation"));
}

void ApiPickerScreen::menu(SavedServer s)
{
    const QList<Action> liste = actions(s);
    if (liste.isEmpty())
        return;
    std::vector<BrivoChoixAction> choix;
    for (const Action &a : liste)
        choix.push_back({a.libelle, a.cle, a.cle == QLatin1String("retirer")});
    launch(this,
           [](QPointer<ApiPickerScreen> self, SavedServer s,
              std::vector<BrivoChoixAction> choix) -> QCoro::Task<void> {
               const QVariant v = co_await brivoFeuilleActions(self.data(), choix, s.name);
               if (!self)
                   co_return;
               const QString cle = v.toString();
               if (cle == QLatin1String("ouvrir"))
                   co_await self->ouvrirEspace(s);
               else if (cle == QLatin1String("deconnecter"))
                   co_await self->deconnecter(s);
               else if (cle == QLatin1String("retirer"))
                   co_await self->retirer(s);
               else if (cle == QLatin1String("reconnecter"))
                   co_await self->ouvrirEspace(s);
           }(this, s, choix));
}

QCoro::Task<void> ApiPickerScreen::deconnecter(SavedServer s)
{
    QPointer<ApiPickerScreen> self(this);
    BrivoConfirmOptions o;
    o.title = QStringLiteral("Se déconnecter de ") + s.name + QStringLiteral(" ?");
    o.confirmLabel = QStringLiteral("Se déconnecter");
    o.danger = true;
    const bool ok = co_await brivoConfirm(
        this,
        QStringLiteral("Cet appareil ne sera plus connecté à ") + s.name
            + QStringLiteral(". L’espace reste dans ta liste : tu pourras t’y reconnecter en "
                             "scannant son QR code."),
        o);
    if (!ok || !self)
        co_return;
    const std::optional<QString> access = co_await SecureStorage::getAccessToken(s.id);
    co_await LiaisonService::revoquer(LiaisonService::clientPour(s.url, access));
    co_await SecureStorage::clearTokens(s.id);
    if (!self)
        co_return;
    BrivoToast::show(self, QStringLiteral("Déconnecté de ") + s.name + QStringLiteral("."));
    self->charger();
}

QCoro::Task<void> ApiPickerScreen::retirer(SavedServer s)
{
    QPointer<ApiPickerScreen> self(this);
    BrivoConfirmOptions o;
    o.title = QStringLiteral("Retirer cet espace ?");
    o.confirmLabel = QStringLiteral("Retirer");
    o.danger = true;
    const bool ok = co_await brivoConfirm(
        this,
        QStringLiteral("L’espace « ") + s.name
            + QStringLiteral(" » sera retiré de cet appareil, et cet appareil déconnecté. Tu "
                             "pourras le relier à nouveau en scannant son QR code."),
        o);
    if (!ok || !self)
        co_return;
    const std::optional<QString> access = co_await SecureStorage::getAccessToken(s.id);
    if (access)
        co_await LiaisonService::revoquer(LiaisonService::clientPour(s.url, access));
    co_await SecureStorage::clearTokens(s.id);
    const QList<SavedServer> restants = AppPreferences::removeServer(s.id);
    if (!self)
        co_return;
    self->serveurs_ = restants;
    self->reconstruire();
}

void ApiPickerScreen::relier()
{
    const QString cible = AppSession::instance().user()
                              ? QStringLiteral("/connexion-adresse?ajout=1")
                              : QStringLiteral("/installation");
    launch(this, [](QPointer<ApiPickerScreen> self, QString cible) -> QCoro::Task<void> {
        co_await NavigationApp::push(cible);
        if (self)
            self->charger();
    }(this, cible));
}

}  // namespace brivo::setup
