#include "core/notifications/notification_service.h"

#include "core/api/api_client.h"
#include "core/bureau/canal_mac_app.h"
#include "core/erreurs/launch.h"
#include "core/notifications/actions_notification.h"
#include "core/notifications/instance_notification.h"
#include "core/notifications/notification_focus.h"
#include "core/notifications/notification_repository.h"
#include "core/notifications/notification_router.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/workspaces/workspace_controller.h"

#include <QLoggingCategory>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcNotif, "brivo.notifications")

ActionNotification bouton(const char *id, const char *titre, bool auth = true,
                          bool destructive = false, bool premierPlan = false)
{
    return {
        QString::fromUtf8(id), QString::fromUtf8(titre), false, {}, auth, destructive, premierPlan};
}
ActionNotification reponse(const char *id, const char *placeholder)
{
    return {QString::fromUtf8(id),
            QStringLiteral("Répondre"),
            true,
            QString::fromUtf8(placeholder),
            true,
            false,
            false};
}
ActionNotification lu() { return bouton("MARK_READ", "Marquer comme lu"); }

// Answers carried out without opening the app.
bool enPlace(const QString &id)
{
    static const QStringList ids = {
        QStringLiteral("DEV_BUILD_RELANCER"), QStringLiteral("DEV_CI_CORRECTIF"),
        QStringLiteral("AGENT_ACT_VALIDER"), QStringLiteral("GIT_ACT_REPONDRE"),
        QStringLiteral("DEV_STORE_ACT_SORTIE"), QStringLiteral("DEV_OTA_ACT_RETOUR"),
        // Buttons whose handler acts in place rather than opening the app.
        QStringLiteral("MARK_READ"), QStringLiteral("COURRIEL_IGNORER"),
        QStringLiteral("HEBERG_ACT_RETOUR"), QStringLiteral("HEBERG_ACT_CONFIRMER"),
        QStringLiteral("EXPLOIT_ACT_CHANTIER"), QStringLiteral("EXPLOIT_ACT_IGNORER"),
        QStringLiteral("DEV_RETOUR_CHANTIER")};
    return id.startsWith(QLatin1String("DEV_OPT_")) || ids.contains(id);
}
}  // namespace

NotificationService &NotificationService::instance()
{
    static NotificationService service;
    return service;
}

NotificationService::NotificationService() = default;

const std::vector<CategorieNotification> &NotificationService::categories()
{
    static const std::vector<CategorieNotification> c = {
        {QStringLiteral("MESSAGE"), {reponse("REPLY", "Message"), lu()}},
        {QStringLiteral("GENERAL"), {lu()}},
        {QStringLiteral("COURRIEL_IA"), {bouton("COURRIEL_IGNORER", "Ignorer", true, true)}},
        {QStringLiteral("AGENT_PLAN"), {bouton("AGENT_ACT_VALIDER", "Valider")}},
        {QStringLiteral("VISIO"), {bouton("JOIN", "Rejoindre", false, false, true), lu()}},
        {QStringLiteral("DEV_CI_ECHEC"),
         {bouton("DEV_CI_CORRECTIF", "Proposer un correctif"),
          bouton("DEV_CI_JOURNAL", "Voir le journal", false, false, true)}},
        {QStringLiteral("DEV_DEMANDE"), {lu()}},
        {QStringLiteral("DEV_BUILD"), {bouton("DEV_BUILD_RELANCER", "Relancer", false)}},
        {QStringLiteral("HEBERG_RETOUR"), {bouton("HEBERG_ACT_RETOUR", "Revenir en arrière")}},
        {QStringLiteral("HEBERG_CONFIRMER"),
         {bouton("HEBERG_ACT_CONFIRMER", "Déployer quand même")}},
        {QStringLiteral("EXPLOIT_ERREUR"),
         {bouton("EXPLOIT_ACT_CHANTIER", "Proposer un chantier"),
          bouton("EXPLOIT_ACT_IGNORER", "Ignorer")}},
        {QStringLiteral("EXPLOIT_ALERTE"), {lu()}},
        {QStringLiteral("DEV_RETOUR"), {bouton("DEV_RETOUR_CHANTIER", "En faire un chantier")}},
        {QStringLiteral("GIT_REPONDRE"), {reponse("GIT_ACT_REPONDRE", "Ta réponse")}},
        {QStringLiteral("DEV_STORE"), {lu()}},
        {QStringLiteral("DEV_STORE_SORTIE"), {bouton("DEV_STORE_ACT_SORTIE", "Mettre en ligne")}},
        {QStringLiteral("DEV_OTA"), {lu()}},
        {QStringLiteral("DEV_OTA_RETOUR"),
         {bouton("DEV_OTA_ACT_RETOUR", "Revenir en arrière", true, true)}},
        {QStringLiteral("DEV_BUILD_VOIR"), {lu()}},
        {QStringLiteral("MESSAGE_LOCAL"), {bouton("REPLY", "Répondre", false, false, true)}},
    };
    return c;
}

bool NotificationService::connecte() const { return AppSession::instance().user().has_value(); }

void NotificationService::setFacilite(std::unique_ptr<NotificationsLocales> facilite)
{
    facilite_ = std::move(facilite);
}

void NotificationService::injecterJeton(const QString &jeton)
{
    if (jeton.isEmpty() || jeton_ == jeton)
        return;
    jeton_ = jeton;
    lancer(enregistrerAppareil());
}

void NotificationService::reinitialiser()
{
    facilite_.reset();
    surTouche = nullptr;
    nonLues_ = nonLuesCentre_ = revision_ = 0;
    autorisation_ = AutorisationPush::Inconnue;
    jeton_.reset();
    derniereCle_.reset();
    derniereInscription_.reset();
    pret_ = jetonDemande_ = false;
    affichees_.clear();
    touches_.clear();
    disconnect(&CycleDeVie::instance(), nullptr, this, nullptr);
}

QCoro::Task<void> NotificationService::init()
{
    if (pret_)
        co_return;
    pret_ = true;
    if (!facilite_)
        facilite_ = notificationsFreedesktop();
    NotificationsLocales::SurReponse surReponse = [this](const ReponseNotification &r) {
        surToucherLocal(r);
    };
    co_await facilite_->initialiser(categories(), std::move(surReponse));
    try {
        if (std::optional<ReponseNotification> lancement = facilite_->reponseDeLancement())
            surToucherLocal(*lancement);
    } catch (...) {
    }
    lancer(initApns());
    connect(&CycleDeVie::instance(), &CycleDeVie::changed, this,
            [this](EtatCycleDeVie etat) { didChangeAppLifecycleState(etat); });
    co_await rafraichirAutorisation();
}

QCoro::Task<void> NotificationService::initApns()
{
    if (jetonDemande_)
        co_return;
    jetonDemande_ = true;
    std::optional<QString> jeton;
    try {
        jeton = co_await CanalMac::jetonApns();
    } catch (...) {
        jeton.reset();
    }
    if (jeton && !jeton->isEmpty() && jeton != jeton_) {
        jeton_ = jeton;
        lancer(enregistrerAppareil());
    }
}

QString NotificationService::cleInscription() const
{
    const auto ou = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); };
    const std::optional<SavedServer> &actif = ApiClient::instance().activeServer();
    const std::optional<UserModel> &user = AppSession::instance().user();
    const bool cumulee = AppPreferences::getServers().size() > 1;
    return ou(actif ? std::optional(actif->id) : std::nullopt) + QLatin1Char('|')
           + ou(user ? std::optional(QString::number(user->id)) : std::nullopt) + QLatin1Char('|')
           + ou(jeton_) + QStringLiteral("|production|")
           + (cumulee ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<void> NotificationService::enregistrerAppareil(bool force)
{
    if (!connecte())
        co_return;
    const bool cumulee = AppPreferences::getServers().size() > 1;
    const QString cle = cleInscription();
    const QDateTime maintenant = Clock::instance().now();
    if (!force && derniereCle_ == cle && derniereInscription_
        && derniereInscription_->msecsTo(maintenant) < kReinscriptionMs)
        co_return;
    if (!jeton_)
        co_return;
    try {
        const Json reponse =
            co_await NotificationRepository::registerDeviceToken(*jeton_, QString(), cumulee);
        if (const std::optional<SavedServer> &actif = ApiClient::instance().activeServer())
            if (const Json *hotes = member(reponse, "instance_hotes"))
                InstanceNotification::retenirCleDePastille(actif->id, *hotes);
        if (const Json *count = member(reponse, "count"); count && count->is_number_integer())
            setNonLues(int(count->get<std::int64_t>()));
        lancer(rafraichirCentre());
        derniereCle_ = cle;
        derniereInscription_ = Clock::instance().now();
    } catch (const std::exception &e) {
        qCDebug(lcNotif) << "inscription non faite :" << e.what();
    }
}

QCoro::Task<void> NotificationService::enregistrerAppareilPour(SavedServer serveur)
{
    const std::shared_ptr<HttpClient> client = ApiClient::pour(serveur);
    if (jeton_) {
        try {
            const Json reponse = co_await NotificationRepository::registerDeviceToken(
                *jeton_, QString(), true, client);
            if (const Json *hotes = member(reponse, "instance_hotes"))
                InstanceNotification::retenirCleDePastille(serveur.id, *hotes);
        } catch (const std::exception &e) {
            qCDebug(lcNotif) << "inscription sur un autre serveur non faite :" << e.what();
        }
    }
    lancer(enregistrerAppareil(true));
}

QCoro::Task<void> NotificationService::desenregistrer()
{
    if (jeton_) {
        try {
            const QStringList jetons{*jeton_};
            co_await NotificationRepository::unregisterDeviceTokens(jetons);
        } catch (const std::exception &e) {
            qCDebug(lcNotif) << "désinscription :" << e.what();
        }
    }
    derniereCle_.reset();
    derniereInscription_.reset();
    setNonLues(0);
    setNonLuesCentre(0);
    if (facilite_) {
        try {
            co_await facilite_->annulerTout();
        } catch (...) {
        }
    }
}

QCoro::Task<void> NotificationService::refreshUnreadCount()
{
    if (!connecte())
        co_return;
    try {
        const std::int64_t n = co_await NotificationRepository::fetchUnreadCount(false);
        setNonLues(int(n));
        const std::int64_t c = co_await NotificationRepository::fetchUnreadCount(true);
        setNonLuesCentre(int(c));
    } catch (const std::exception &e) {
        qCDebug(lcNotif) << "compteurs :" << e.what();
    }
}

QCoro::Task<void> NotificationService::rafraichirCentre()
{
    if (!connecte())
        co_return;
    try {
        setNonLuesCentre(int(co_await NotificationRepository::fetchUnreadCount(true)));
    } catch (...) {
    }
}

QCoro::Task<void> NotificationService::marquerLues(QList<std::int64_t> ids)
{
    try {
        const std::optional<std::int64_t> n = co_await NotificationRepository::markRead(ids);
        if (n)
            setNonLues(int(*n));
        lancer(rafraichirCentre());
        leverRevision();
    } catch (const std::exception &e) {
        qCDebug(lcNotif) << "lecture non enregistrée :" << e.what();
    }
}

QCoro::Task<AutorisationPush> NotificationService::rafraichirAutorisation()
{
    co_return autorisation_;
}

void NotificationService::nouveaute()
{
    leverRevision();
    lancer(refreshUnreadCount());
}

QCoro::Task<void> NotificationService::conversationOuverte()
{
    co_await delay(kConversationOuverteMs);
    co_await refreshUnreadCount();
    leverRevision();
}

void NotificationService::oublierInstance(const QString &)
{
    // No badge on this platform.
}

int NotificationService::idLocal(const DonneesPush &d)
{
    if (!d.notificationId)
        return int(Clock::instance().now().toMSecsSinceEpoch() & 0x7fffffff);
    if (InstanceNotification::estActive(d.instanceHotes))
        return int(*d.notificationId & 0x7fffffff);
    const QString cle =
        d.instanceHotes.value(0) + QLatin1Char('|') + QString::number(*d.notificationId);
    return int(qHash(cle) & 0x7fffffff);
}

QCoro::Task<void> NotificationService::afficherLocale(QString titre, QString corps,
                                                      DonneesPush donnees,
                                                      std::optional<QString> interruption,
                                                      std::optional<QString> sousTitre)
{
    if (!pret_ || !facilite_)
        co_return;
    NotificationLocale n;
    n.id = idLocal(donnees);
    n.titre = std::move(titre);
    n.corps = std::move(corps);
    n.son = interruption != QStringLiteral("passive");
    if (sousTitre && !sousTitre->isEmpty())
        n.sousTitre = sousTitre;
    n.fil = donnees.fil();
    if (!n.fil)
        n.fil = donnees.category;
    if (donnees.estMessage())
        n.categorie = QStringLiteral("MESSAGE_LOCAL");
    n.niveau = interruption == QStringLiteral("time-sensitive") ? NiveauInterruption::Urgente
               : interruption == QStringLiteral("passive")      ? NiveauInterruption::Passive
                                                                : NiveauInterruption::Active;
    n.payload = QString::fromUtf8(toBytes(donnees.versJson()));
    std::optional<ErreurNotifications> refus;
    try {
        co_await facilite_->afficher(std::move(n));
    } catch (const ErreurNotifications &e) {
        refus = e;
    }
    if (refus)
        qCDebug(lcNotif).noquote() << QStringLiteral("Notification locale non affichée : ")
                                          + refus->code + QLatin1Char(' ') + refus->message;
}

bool NotificationService::marquerAffichee(const std::optional<std::int64_t> &id)
{
    if (!id)
        return true;
    if (std::find(affichees_.begin(), affichees_.end(), *id) != affichees_.end())
        return false;
    if (affichees_.size() >= kAfficheesMax)
        affichees_.pop_front();
    affichees_.push_back(*id);
    return true;
}

QCoro::Task<void> NotificationService::handleWsNotification(Json frame)
{
    if (!pret_)
        co_return;
    const DonneesPush d = DonneesPush::depuis(frame);
    const bool active = d.deLInstanceActive();
    if (active)
        nouveaute();
    if (d.category == QLatin1String("visio") && d.sendVoip) {
        std::optional<QString> reunion = d.meetingId;
        if (!reunion)
            reunion = NotificationRouter::meetingIdFromTargetUrl(d.targetUrl);
        if (reunion && sonnerReunion) {
            QString titre = d.meetingTitle.value_or(QString());
            if (titre.isEmpty())
                titre = textOf(frame, "message").value_or(QString());
            if (titre.isEmpty())
                titre = QStringLiteral("Réunion visio");
            co_await sonnerReunion(*reunion, titre);
        }
        co_return;
    }
    if (active && NotificationFocus::regarde(d.fil()))
        co_return;
    if (active && !marquerAffichee(d.notificationId))
        co_return;
    const Json *pushValeur = member(frame, "push");
    const Json push = (pushValeur && pushValeur->is_object()) ? *pushValeur : Json::object();
    QString titre = textePush(member(push, "titre")).value_or(QString()).trimmed();
    if (titre.isEmpty())
        titre = kTitreParDefaut;
    std::optional<QString> corps = textePush(member(push, "corps"));
    if (!corps)
        corps = textePush(member(frame, "message"));
    co_await afficherLocale(titre, corps.value_or(QString()), d,
                            textePush(member(push, "interruption")),
                            textePush(member(push, "sous_titre")));
}

void NotificationService::didChangeAppLifecycleState(EtatCycleDeVie etat)
{
    switch (etat) {
    case EtatCycleDeVie::resumed:
        NotificationFocus::premierPlan(true);
        lancer(auRetour());
        break;
    case EtatCycleDeVie::paused:
    case EtatCycleDeVie::hidden:
    case EtatCycleDeVie::detached: NotificationFocus::premierPlan(false); break;
    case EtatCycleDeVie::inactive: break;
    }
}

QCoro::Task<void> NotificationService::auRetour()
{
    co_await rafraichirAutorisation();
    if (!connecte())
        co_return;
    lancer(enregistrerAppareil());
    co_await refreshUnreadCount();
    leverRevision();
}

QCoro::Task<void> NotificationService::versProjet(std::int64_t espaceId)
{
    try {
        WorkspaceController &w = WorkspaceController::instance();
        if (!w.loaded())
            co_await w.load();
        if (!w.isRoot() && w.currentId() == espaceId)
            co_return;
        for (const Workspace &e : w.workspaces())
            if (e.id == espaceId) {
                co_await w.select(espaceId);
                break;
            }
    } catch (const std::exception &e) {
        qCDebug(lcNotif) << "projet non choisi :" << e.what();
    }
}

QCoro::Task<void> NotificationService::centreLu(std::optional<std::int64_t> centre,
                                                std::optional<std::int64_t> count)
{
    setNonLuesCentre(int(centre.value_or(0)));
    if (count)
        setNonLues(int(*count));
    else
        co_await refreshUnreadCount();
    leverRevision();
}

QCoro::Task<std::pair<bool, QString>> NotificationService::envoyerTest()
{
    if (jeton_)
        co_await enregistrerAppareil(true);
    co_return co_await NotificationRepository::envoyerTest();
}

void NotificationService::surToucherLocal(const ReponseNotification &reponse)
{
    try {
        if (!reponse.payload)
            return;
        const std::optional<Json> payload = parseJson(reponse.payload->toUtf8());
        if (!payload || !payload->is_object())
            return;
        const std::optional<QString> &action = reponse.actionId;
        const bool texteTape = reponse.texte && !reponse.texte->trimmed().isEmpty();
        // A typed reply is sent in place; the reply button without text opens the conversation.
        if (action && (enPlace(*action) || (*action == QLatin1String("REPLY") && texteTape))) {
            Json message = *payload;
            message["actionIdentifier"] = ss(*action);
            if (reponse.texte)
                message["userText"] = ss(*reponse.texte);
            lancer(ActionsNotification::surAction(std::move(message)));
            return;
        }
        toucher(DonneesPush::depuis(*payload), action);
    } catch (const std::exception &e) {
        qCDebug(lcNotif) << "réponse ignorée :" << e.what();
    }
}

void NotificationService::toucher(const DonneesPush &d, const std::optional<QString> &actionId)
{
    const QString cle = (d.notificationId ? QString::number(*d.notificationId) : QString())
                        + QLatin1Char('|') + d.targetUrl + QLatin1Char('|')
                        + d.fil().value_or(QString());
    const std::int64_t maintenant = Clock::instance().elapsedMs();
    if (const auto it = touches_.constFind(cle);
        it != touches_.constEnd() && maintenant - *it < kToucheIgnoreeMs)
        return;
    touches_.insert(cle, maintenant);
    const bool active = InstanceNotification::estActive(d.instanceHotes);
    if (d.notificationId) {
        if (active && connecte())
            lancer(marquerLues({*d.notificationId}));
        else if (!active)
            lancer(marquerLueAilleurs(d));
    }
    Touche t{d.category,
             d.notificationType,
             d.targetUrl,
             d.meetingId,
             actionId == QStringLiteral("REPLY"),
             d.instanceHotes};
    if (d.espaceId && active && connecte()) {
        lancer(ouvrirApres(*d.espaceId, std::move(t)));
        return;
    }
    if (surTouche)
        surTouche(t);
}

QCoro::Task<void> NotificationService::ouvrirApres(std::int64_t espaceId, Touche touche)
{
    co_await versProjet(espaceId);
    if (surTouche)
        surTouche(touche);
}

QCoro::Task<void> NotificationService::marquerLueAilleurs(DonneesPush d)
{
    const std::shared_ptr<HttpClient> client = InstanceNotification::clientPour(d.instanceHotes);
    if (!client || !d.notificationId)
        co_return;
    try {
        const QList<std::int64_t> ids{*d.notificationId};
        co_await NotificationRepository::markRead(ids, client);
    } catch (...) {
    }
}

QCoro::Task<void> NotificationService::afficherEchec(QString titre, QString corps, Json payload)
{
    if (!facilite_)
        co_return;
    NotificationLocale n;
    n.id = int((Clock::instance().now().toMSecsSinceEpoch() / 1000) % 100000);
    n.titre = std::move(titre);
    n.corps = std::move(corps);
    n.payload = QString::fromUtf8(toBytes(payload));
    try {
        co_await facilite_->afficher(std::move(n));
    } catch (...) {
    }
}

void NotificationService::setNonLues(int n)
{
    if (n == nonLues_)
        return;
    nonLues_ = n;
    emit nonLuesChanged(n);
}

void NotificationService::setNonLuesCentre(int n)
{
    if (n == nonLuesCentre_)
        return;
    nonLuesCentre_ = n;
    emit nonLuesCentreChanged(n);
}

void NotificationService::lancer(QCoro::Task<void> tache)
{
    ++enVol_;
    launch(this, compter(std::move(tache)));
}

QCoro::Task<void> NotificationService::compter(QCoro::Task<void> tache)
{
    std::exception_ptr echec;
    try {
        co_await std::move(tache);
    } catch (...) {
        echec = std::current_exception();
    }
    --enVol_;
    if (echec)
        std::rethrow_exception(echec);
}

void NotificationService::leverRevision() { emit revisionChanged(++revision_); }

}  // namespace brivo
