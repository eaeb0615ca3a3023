#include "features/setup/api_picker_screen.h"

#include "core/api/api_client.h"
#include "core/crypto/liaison_service.h"
#include "core/espaces/espaces_appareil.h"
#include "core/espaces/resumes_espaces.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/espaces/carte_espace.h"

#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace brivo::setup {

namespace {

const QString kTitre = QStringLiteral("Espaces");
const QString kRelier = QStringLiteral("Relier un espace");
// A card and the gap below it, for turning a drag into places.
constexpr int kPas = 74;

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
    o.primaryAction = BrivoPageAction{glyphe::plus(), kRelier, [this] { relier(); }};
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await charger(); };
    // The spaces are the choice here: no company pill of the current one above them.
    o.showCompany = false;
    auto *page = new BrivoPage(o, this);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(page);
    connect(&ResumesEspaces::instance(), &ResumesEspaces::changed, this,
            &ApiPickerScreen::reconstruire);
    reconstruire();
    // The skeleton shows until the saved servers are read, on the next turn.
    QTimer::singleShot(0, this, [this]() { launch(this, charger()); });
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

QList<CarteEspace *> ApiPickerScreen::cartes() const
{
    return liste_ ? liste_->findChildren<CarteEspace *>(QString(), Qt::FindDirectChildrenOnly)
                  : QList<CarteEspace *>();
}

QCoro::Task<void> ApiPickerScreen::charger()
{
    QPointer<ApiPickerScreen> self(this);
    serveurs_ = AppPreferences::getServers();
    chargement_ = false;
    reconstruire();
    utilises_.clear();
    for (const SavedServer &s : std::as_const(serveurs_))
        if (const std::optional<QDateTime> d = ResumesEspaces::derniereUtilisation(s.id))
            utilises_.insert(s.id, *d);
    reconstruire();
    launch(this, ResumesEspaces::instance().rafraichirTout(serveurs_),
           [](const BrivoApiError &) {});
    // Every identity at once; the answers are awaited together.
    const QList<SavedServer> liste = serveurs_;
    std::vector<QCoro::Task<std::optional<SavedServer>>> lectures;
    for (const SavedServer &s : liste)
        lectures.push_back(LiaisonService::rafraichirIdentite(s));
    QHash<QString, SavedServer> changes;
    for (auto &lecture : lectures)
        if (const std::optional<SavedServer> neuf = co_await std::move(lecture))
            changes.insert(neuf->id, *neuf);
    if (!self || changes.isEmpty())
        co_return;
    for (SavedServer &s : serveurs_)
        if (changes.contains(s.id))
            s = changes.value(s.id);
    reconstruire();
    co_await EspacesAppareil::instance().charger();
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
    BrivoHaptique::selection();
    const SavedServer s = serveurs_.takeAt(ancienne);
    serveurs_.insert(nouvelle, s);
    AppPreferences::saveServers(serveurs_);
    launch(this, EspacesAppareil::instance().charger());
    reconstruire();
}

void ApiPickerScreen::reconstruire()
{
    // The card with the keyboard keeps it across the rebuild (a move, a summary that changed).
    std::optional<QString> focus;
    if (auto *c = qobject_cast<CarteEspace *>(focusWidget()); c && c->hasFocus())
        focus = c->serveur().id;
    while (QLayoutItem *item = colonne_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    liste_ = nullptr;
    vide_ = nullptr;
    squelette_ = nullptr;
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    if (chargement_) {
        squelette_ = BrivoSquelette::liste(3);
        colonne_->addWidget(squelette_);
        return;
    }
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
    auto *pile = new QVBoxLayout(liste_);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(10);
    const bool plusieurs = serveurs_.size() > 1;
    const int n = int(serveurs_.size());
    for (int i = 0; i < n; ++i) {
        const SavedServer s = serveurs_.at(i);
        std::optional<QDateTime> utilise;
        if (utilises_.contains(s.id))
            utilise = utilises_.value(s.id);
        auto *carte = new CarteEspace(
            {.serveur = s,
             .resume = ResumesEspaces::instance().de(s.id),
             .utilise = utilise,
             .courant = estCourant(s),
             .poignee = plusieurs,
             .ouvrir =
                 [this, s](std::optional<ChoixProjet> projet) {
                     launch(this, ouvrirEspace(s, std::move(projet)));
                 },
             .menu = [this, s]() { menu(s); },
             .glisser =
                 [this, i, n](int dy) {
                     const int places = (dy + (dy >= 0 ? kPas / 2 : -kPas / 2)) / kPas;
                     reordonner(i, std::clamp(i + places, 0, n - 1));
                 },
             .deplacer = [this, i, n](int sens) { reordonner(i, std::clamp(i + sens, 0, n - 1)); }},
            liste_);
        pile->addWidget(carte);
    }
    colonne_->addWidget(liste_);
    if (plusieurs)
        colonne_->addWidget(new BrivoTextLabel(kIndice, type.body(t.text3, 0.85), 3));
    if (focus) {
        // The new cards would be shown on the next turn; focus needs them shown now.
        liste_->show();
        for (CarteEspace *c : cartes())
            if (c->serveur().id == *focus)
                c->setFocus(Qt::OtherFocusReason);
    }
}

QCoro::Task<void> ApiPickerScreen::ouvrirEspace(SavedServer s, std::optional<ChoixProjet> projet)
{
    QPointer<ApiPickerScreen> self(this);
    const std::optional<ResumeEspace> r = ResumesEspaces::instance().de(s.id);
    QPointer<QWidget> contexte = self.data();
    if (r && r->etat == EtatSessionEspace::aReconnecter) {
        co_await BasculeEspace::ouvrirReconnexion(contexte, s);
        co_return;
    }
    if (!AppSession::instance().user()) {
        if (projet)
            ResumesEspaces::memoriserProjet(s.id, projet->id);
        AppPreferences::setActiveServerId(s.id);
        const std::optional<QString> jeton = co_await SecureStorage::getAccessToken(s.id);
        NavigationApp::goTab(jeton ? QStringLiteral("/") : QStringLiteral("/installation"));
        co_return;
    }
    if (estCourant(s) && !projet) {
        NavigationApp::pop();
        co_return;
    }
    co_await BasculeEspace::basculer(contexte, s, std::move(projet));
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
               else if (cle == QLatin1String("reconnecter")) {
                   QPointer<QWidget> contexte = self.data();
                   co_await BasculeEspace::ouvrirReconnexion(contexte, s);
               }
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
    co_await deconnecterEspace(s);
    if (!self)
        co_return;
    BrivoToast::show(self, QStringLiteral("Déconnecté de ") + s.name + QStringLiteral("."));
    self->reconstruire();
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
    const QList<SavedServer> restants = co_await retirerEspace(s);
    if (!self)
        co_return;
    self->serveurs_ = restants;
    self->reconstruire();
}

void ApiPickerScreen::relier()
{
    launch(this, [](QPointer<ApiPickerScreen> self) -> QCoro::Task<void> {
        QPointer<QWidget> contexte = self.data();
        co_await ouvrirRelierEspace(contexte);
        if (self)
            co_await self->charger();
    }(this));
}

}  // namespace brivo::setup
