#include "app/actions_systeme.h"

#include "app/deep_links.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/medias/medias_systeme.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/session/user_model.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QPointer>
#include <QWidget>

namespace brivo {

namespace {

bool montre(const QPointer<QWidget> &c) { return c && c->isVisible(); }

void neutre(QWidget *c, const QString &message)
{
    BrivoToastOptions o;
    o.tone = BrivoTone::Neutral;
    BrivoToast::show(c, message, o);
}

bool peut(const UserModel &user, const QString &cle)
{
    return user.isSuperuser || user.hasPerm(cle);
}

void refus(QWidget *c, const QString &mots)
{
    neutre(c, QStringLiteral("Ton rôle dans ce projet ne permet pas ") + mots + u'.');
}

// A feature's screen, or its module's page when the feature is not there.
QCoro::Task<void> ouvrir(ActionsSysteme::Cibles::Ouvrir cible, QPointer<QWidget> c, QString texte,
                         QString module)
{
    if (cible) {
        auto tache = cible(c, std::move(texte));
        co_await std::move(tache);
        co_return;
    }
    QString location = AppRoutes::module(module);
    co_await AppRouter::empiler(std::move(location));
}

QCoro::Task<void> recherche(QPointer<QWidget> c, QString question)
{
    const auto &cible = ActionsSysteme::cibles().recherche;
    if (cible) {
        auto tache = cible(c, std::move(question));
        co_await std::move(tache);
    } else if (montre(c)) {
        AppNav::openSearch(c);
    }
}

QCoro::Task<void> creer(QPointer<QWidget> c, UserModel user, QString quoi, QString texte)
{
    struct Ligne {
        const char *quoi, *permission, *mots, *module;
        ActionsSysteme::Cibles::Ouvrir ActionsSysteme::Cibles::*cible;
    };
    static const Ligne lignes[] = {
        {"devis", "billing", "de créer un devis", "billing",
         &ActionsSysteme::Cibles::assistantDevis},
        {"facture", "billing", "de créer une facture", "billing",
         &ActionsSysteme::Cibles::factureDirecte},
        {"tache", "kanban", "de créer une tâche", "kanban", &ActionsSysteme::Cibles::nouvelleTache},
        {"evenement", "calendar", "de créer un rendez-vous", "calendar",
         &ActionsSysteme::Cibles::evenementIA},
        {"client", "crm", "de créer un client", "crm", &ActionsSysteme::Cibles::contactIA},
    };
    for (const Ligne &l : lignes) {
        if (quoi != QLatin1String(l.quoi))
            continue;
        if (!peut(user, QString::fromLatin1(l.permission))) {
            refus(c, QString::fromUtf8(l.mots));
            co_return;
        }
        auto cible = ActionsSysteme::cibles().*(l.cible);
        // Without the AI permission an event is made in the calendar's own sheet.
        if (quoi == QLatin1String("evenement") && !peut(user, QStringLiteral("ai_assistant")))
            cible = ActionsSysteme::cibles().nouvelEvenement;
        QString module = QString::fromLatin1(l.module);
        co_await ouvrir(std::move(cible), c, std::move(texte), std::move(module));
        co_return;
    }
}

QCoro::Task<void> consulter(QPointer<QWidget> c, UserModel user, QString quoi, QString texte)
{
    if (quoi == QLatin1String("journee")) {
        AppNav::goTab(AppRoutes::kAccueil);
    } else if (quoi == QLatin1String("rendezvous")) {
        if (!peut(user, QStringLiteral("calendar")))
            refus(c, QStringLiteral("d’ouvrir l’agenda"));
        else
            AppNav::openModule(c, QStringLiteral("calendar"));
    } else if (quoi == QLatin1String("impayees")) {
        if (!peut(user, QStringLiteral("billing"))) {
            refus(c, QStringLiteral("d’ouvrir les factures"));
            co_return;
        }
        QString location = DeepLinks::locationFor(
            QStringLiteral("/admin/billing/factures/?statut=en_retard"), user);
        co_await AppRouter::empiler(std::move(location));
    } else if (quoi == QLatin1String("stock")) {
        co_await recherche(c, std::move(texte));
    }
}

QCoro::Task<void> message(QPointer<QWidget> c, UserModel user, QString a, QString texte)
{
    if (!peut(user, QStringLiteral("messagerie"))) {
        refus(c, QStringLiteral("d’utiliser la Messagerie"));
        co_return;
    }
    const auto &cibles = ActionsSysteme::cibles();
    auto lire = [&cibles]() {
        return cibles.conversations ? cibles.conversations() : std::vector<ConversationResume>();
    };
    std::vector<ConversationResume> toutes = lire();
    for (int i = 0; toutes.empty() && i < ActionsSysteme::kAttentesConversations; ++i) {
        co_await delay(ActionsSysteme::kAttenteConversationsMs);
        toutes = lire();
    }
    std::vector<ConversationResume> candidates;
    for (const ConversationResume &r : toutes)
        if (!r.archivee)
            candidates.push_back(r);
    const std::function<QString(const ConversationResume &)> nomDe =
        [](const ConversationResume &r) { return r.nom; };
    const auto trouvee = trouverConversation(a, candidates, nomDe);
    if (!montre(c))
        co_return;
    if (!trouvee) {
        if (cibles.nouvelleConversation)
            cibles.nouvelleConversation();
        AppNav::goTab(AppRoutes::kMessagerie);
        neutre(c, a.trimmed().isEmpty() ? QStringLiteral("Choisis à qui écrire.")
                                        : QStringLiteral("Je n’ai pas trouvé « ") + a
                                              + QStringLiteral(" » : choisis à qui écrire."));
        co_return;
    }
    const ConversationResume cible = *trouvee;
    if (!texte.isEmpty() && cibles.brouillon) {
        auto brouillon = cibles.brouillon(cible, texte);
        co_await std::move(brouillon);
    }
    QString location = cible.groupe ? AppRoutes::groupe(cible.id) : AppRoutes::discussion(cible.id);
    co_await AppRouter::empiler(std::move(location));
}

QCoro::Task<void> scanner(QPointer<QWidget> c, UserModel user)
{
    if (!peut(user, QStringLiteral("drive"))) {
        refus(c, QStringLiteral("d’utiliser le Drive"));
        co_return;
    }
    const bool disponible = co_await ScannerDocument::disponible();
    if (!disponible) {
        if (montre(c)) {
            neutre(c, QStringLiteral("Le scanner n’est pas disponible sur cet appareil."));
            AppNav::openModule(c, QStringLiteral("drive"));
        }
        co_return;
    }
    try {
        const std::optional<QByteArray> pdf = co_await ScannerDocument::scanner();
        const auto envoyer = ActionsSysteme::cibles().envoyerVersDrive;
        if (!pdf || !montre(c) || !envoyer)
            co_return;
        QString nom = ScannerDocument::nomPour(Clock::instance().now().toLocalTime());
        auto envoi = envoyer(*pdf, std::move(nom));
        const int envoyes = co_await std::move(envoi);
        if (envoyes >= 1 && montre(c))
            BrivoToast::success(c, QStringLiteral("Document envoyé dans Mes fichiers"), true);
    } catch (const ScannerIndisponible &e) {
        if (montre(c))
            BrivoToast::error(c, e.texte);
    }
}

QCoro::Task<void> note(QPointer<QWidget> c, UserModel user)
{
    if (!peut(user, QStringLiteral("kanban"))) {
        refus(c, QStringLiteral("de créer une tâche"));
        co_return;
    }
    const auto feuille = ActionsSysteme::cibles().tacheRapide;
    if (!feuille) {
        QString location = AppRoutes::module(QStringLiteral("kanban"));
        co_await AppRouter::empiler(std::move(location));
        co_return;
    }
    auto tache = feuille(c);
    const bool carte = co_await std::move(tache);
    if (carte && montre(c))
        BrivoToast::success(c, QStringLiteral("Tâche créée"));
}

}  // namespace

ActionsSysteme::Cibles &ActionsSysteme::cibles() { return CrochetsApp::instance().actions; }

void ActionsSysteme::executer(const QString &location)
{
    const auto action = ActionSysteme::lire(location);
    if (!action)
        return;
    QWidget *contexte = AppNav::rootContext();
    const auto &user = AppSession::instance().user();
    if (contexte && user) {
        launch(contexte, jouer(contexte, *user, *action));
        return;
    }
    AppRouter::garderLien(location);
}

QCoro::Task<void> ActionsSysteme::jouer(QWidget *contexte, UserModel user, ActionSysteme action)
{
    QPointer<QWidget> c(contexte);
    const QString geste = action.geste;
    QString quoi = action.parametre(QStringLiteral("quoi"));
    QString a = action.parametre(QStringLiteral("a"));
    QString texte = action.texte;
    if (geste == QLatin1String("creer")) {
        co_await creer(c, user, std::move(quoi), std::move(texte));
    } else if (geste == QLatin1String("sivane")) {
        QString question = action.parametre(QStringLiteral("question")).trimmed();
        if (AppNav::aAssistant(user)) {
            AppNav::OptionsIA options;
            options.question = question;
            options.voix = question.isEmpty()
                           && action.parametre(QStringLiteral("voix")) == QLatin1String("1");
            AppNav::openAi(c, options);
        } else {
            neutre(c,
                   QStringLiteral("Sivane n’est pas ouverte à ton compte : voici la recherche."));
            co_await recherche(c, std::move(question));
        }
    } else if (geste == QLatin1String("message")) {
        co_await message(c, user, std::move(a), std::move(texte));
    } else if (geste == QLatin1String("consulter")) {
        co_await consulter(c, user, std::move(quoi), std::move(texte));
    } else if (geste == QLatin1String("scanner")) {
        co_await scanner(c, user);
    } else if (geste == QLatin1String("note")) {
        co_await note(c, user);
    }
}

}  // namespace brivo
