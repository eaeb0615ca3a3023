#include "features/onboarding/accueil_equipe_screen.h"

#include "core/api/api_client.h"
#include "core/liaison/passages_arrivee.h"
#include "core/storage/app_preferences.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_tuile.h"
#include "design/kit/pending_result.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/onboarding/open_module.h"
#include "features/onboarding/rangee_onboarding.h"

#include <QVBoxLayout>

namespace brivo::onboarding {

namespace {

Json objet(const Json &o, const char *cle)
{
    const auto it = o.is_object() ? o.find(cle) : o.end();
    return it != o.end() && it->is_object() ? *it : Json::object();
}

Json liste(const Json &o, const char *cle)
{
    Json out = Json::array();
    const auto it = o.is_object() ? o.find(cle) : o.end();
    if (it != o.end() && it->is_array())
        for (const Json &x : *it)
            out.push_back(x.is_object() ? x : Json::object());
    return out;
}

QString texte(const Json &o, const char *cle)
{
    return o.is_object() ? textOf(o, cle).value_or(QString()) : QString();
}

}  // namespace

BienvenueEquipeScreen::BienvenueEquipeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BienvenueEquipeScreen"));
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    contenu_ = new QWidget;
    auto *col = new QVBoxLayout(contenu_);
    // The page's column can reach the window's edges on a narrow window.
    col->setContentsMargins(16, 0, 16, 16);
    col->setSpacing(14);
    poserPage(QStringLiteral("Bienvenue"));
    reconstruire();
    recharger();
}

void BienvenueEquipeScreen::poserPage(const QString &titre)
{
    if (page_ && titre == titrePage_)
        return;
    titrePage_ = titre;
    // The page is made again around the same content: its title is fixed when it is built.
    if (page_) {
        contenu_->setParent(nullptr);
        page_->hide();
        page_->deleteLater();
    }
    BrivoPage::Options o;
    o.title = titre;
    o.maxWidth = 720;
    o.sections = {contenu_};
    o.onRefresh = [this]() { recharger(); };
    o.actions = {
        new BrivoButton({.label = QStringLiteral("Fermer"), .variant = BrivoButtonVariant::Ghost},
                        [this]() { emit fermer(); })};
    page_ = new BrivoPage(std::move(o));
    layout()->addWidget(page_);
    contenu_->show();
}

QString BienvenueEquipeScreen::titre(const Json &payload)
{
    const QString prenom = texte(payload, "prenom").trimmed();
    return prenom.isEmpty() ? QStringLiteral("Bienvenue") : QStringLiteral("Bienvenue, ") + prenom;
}

QString BienvenueEquipeScreen::entete(const Json &payload)
{
    const QString inviteur = texte(payload, "inviteur").trimmed();
    const QString debut = inviteur.isEmpty()
                              ? QStringLiteral("Tu fais partie")
                              : inviteur + QStringLiteral(" t’a invité(e) : tu fais partie");
    return debut + QStringLiteral(" de l’équipe de ") + texte(payload, "entreprise")
           + QStringLiteral(". Tes fichiers sont protégés ; voici ce qui t’attend.");
}

void BienvenueEquipeScreen::recharger() { launch(this, charger()); }

QCoro::Task<void> BienvenueEquipeScreen::charger()
{
    ScreenGuard guard(this);
    std::optional<Json> reponse;
    std::optional<BrivoApiError> erreur;
    try {
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun serveur actif");
        QString chemin = QStringLiteral("/api/v1/premiere-tache/equipe/");
        const HttpResponse r = co_await guard(client->get(std::move(chemin)));
        reponse = r.json && r.json->is_object() ? *r.json : Json::object();
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        erreur = BrivoApiError::from(std::current_exception());
    }
    if (reponse) {
        payload_ = reponse;
        erreur_.reset();
    } else if (!payload_) {
        erreur_ = erreur;
    }
    reconstruire();
}

void BienvenueEquipeScreen::ouvrirUrl(const QString &url, const QString &titre)
{
    emit fermer();
    launch(nullptr, NavigationApp::openAdminUrl(url, titre));
}

void BienvenueEquipeScreen::ouvrirAppli(const Json &appli)
{
    emit fermer();
    QPointer<QWidget> contexte = NavigationApp::rootContext();
    std::optional<CibleNative> cible = CibleNative::fromJson(objet(appli, "cible"));
    const auto it = appli.find("cible");
    if (it != appli.end())
        cible = CibleNative::fromJson(*it);
    std::optional<QString> url = textOf(appli, "url");
    launch(nullptr, ouvrirCible(contexte, texte(appli, "nom"), cible, url, {}));
}

void BienvenueEquipeScreen::reconstruire()
{
    auto *c = static_cast<QVBoxLayout *>(contenu_->layout());
    while (QLayoutItem *item = c->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    if (!payload_ && !erreur_) {
        c->addWidget(BrivoSquelette::liste(6));
        return;
    }
    if (!payload_) {
        c->addWidget(brivoErrorState(erreur_->display(), [this]() { recharger(); }));
        return;
    }
    const Json &p = *payload_;
    poserPage(titre(p));
    c->addWidget(new BrivoTextLabel(entete(p), type.body(t.text), 4));
    const Json role = objet(p, "role");
    if (!role.empty()) {
        c->addWidget(new BrivoTextLabel(texte(role, "nom"), type.body(t.brandText, 0.95, 700), 1));
        if (!texte(role, "description").isEmpty())
            c->addWidget(
                new BrivoTextLabel(texte(role, "description"), type.body(t.text2, 0.86), 3));
    }
    c->addWidget(new BrivoTextLabel(QStringLiteral("Ce qui t’attend"), type.eyebrow(), 1));
    const Json action = objet(p, "action");
    c->addWidget(new BrivoTextLabel(texte(action, "titre"), type.body(t.text, 1.0, 700), 2));
    if (!texte(action, "texte").isEmpty())
        c->addWidget(new BrivoTextLabel(texte(action, "texte"), type.body(t.text2), 4));
    const QString url = texte(action, "url");
    const QString cta = texte(action, "cta");
    c->addWidget(new BrivoButton(
        {.label = cta.isEmpty() ? QStringLiteral("Ouvrir") : cta,
         .size = BrivoButtonSize::Lg,
         .expand = true},
        url.isEmpty() ? std::function<void()>()
                      : [this, url, action]() { ouvrirUrl(url, texte(action, "titre")); }));
    const Json taches = liste(p, "taches");
    if (taches.size() >= 2)
        for (const Json &tache : taches) {
            QString sous = texte(tache, "tableau");
            if (!texte(tache, "echeance_texte").isEmpty())
                sous += QStringLiteral(" · avant le ") + texte(tache, "echeance_texte");
            const QString u = texte(tache, "url");
            const QString tt = texte(tache, "titre");
            c->addWidget(new RangeeEtape(RangeeEtape::Marque::widget, {}, tt, sous, true,
                                         [this, u, tt]() { ouvrirUrl(u, tt); }));
        }
    const Json applis = liste(p, "applications");
    if (!applis.empty()) {
        c->addWidget(new BrivoTextLabel(QStringLiteral("Applications"), type.eyebrow(), 1));
        for (const Json &a : applis)
            c->addWidget(new RangeeEtape(
                RangeeEtape::Marque::widget, {}, texte(a, "nom"), {}, true,
                [this, a]() { ouvrirAppli(a); },
                new BrivoTuile(BrivoTuile::cleDe(texte(a, "id"), texte(a, "icon_path")), 30)));
    }
    auto *fin =
        new BrivoTextLabel(QStringLiteral("À ta première visite de chaque écran, l’essentiel "
                                          "t’est montré. Le centre d’aide répond au reste."),
                           type.body(t.text3, 0.86), 3);
    fin->setAlignment(Qt::AlignHCenter);
    c->addWidget(fin);
    c->addStretch(1);
}

QCoro::Task<void> proposerAccueilEquipeSiOpportun(QPointer<QWidget> context)
{
    if (!PassagesArrivee::accueilEquipeEnAttente())
        co_return;
    const std::optional<QString> serveur = PassagesArrivee::serveurAccueilEquipe();
    const std::optional<QString> actif = AppPreferences::getActiveServerId();
    if (serveur && serveur != actif)
        co_return;
    PassagesArrivee::effacerAccueilEquipe();
    if (!context)
        co_return;
    // Shown as a full-window overlay of the root navigator until it is closed.
    QWidget *hote = NavigationApp::rootContext() ? NavigationApp::rootContext() : context.data();
    auto *ecran = new BienvenueEquipeScreen(hote);
    ecran->setGeometry(hote->rect());
    ecran->setAutoFillBackground(true);
    ecran->show();
    ecran->raise();
    const std::shared_ptr<PendingResult> ferme = PendingResult::create();
    QObject::connect(ecran, &BienvenueEquipeScreen::fermer, ecran, [ecran, ferme]() {
        ecran->deleteLater();
        ferme->complete();
    });
    QObject::connect(ecran, &QObject::destroyed, [ferme]() { ferme->complete(); });
    co_await PendingResult::wait(ferme);
}

}  // namespace brivo::onboarding
