#include "app/demarrage/premier_lancement.h"

#include "app/routeur/app_nav.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/services/clock.h"
#include "core/session/theme_controller.h"
#include "core/storage/preferences_store.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace brivo {

namespace {

bool enCours = false;
bool notificationsMontrees = false;

QCoro::Task<AutorisationPush> autorisation()
{
    const std::function<QCoro::Task<AutorisationPush>()> lire =
        PremierLancement::crochets().autorisation;
    if (!lire)
        co_return AutorisationPush::Inconnue;
    const AutorisationPush etat = co_await lire();
    co_return etat;
}

// Clears the running flag however the series ends.
struct Drapeau {
    ~Drapeau() { enCours = false; }
};

bool sombre()
{
    switch (ThemeController::instance().mode()) {
    case ThemeMode::Dark: return true;
    case ThemeMode::Light: return false;
    case ThemeMode::System: break;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QCoro::Task<void> signalerStyle()
{
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        co_return;
    const Json corps = Json{{"design", "doux"}, {"mode", sombre() ? "dark" : "light"}};
    HttpBody body = corps;
    QString chemin = PremierLancement::kCheminStyle;
    try {
        co_await client->post(std::move(chemin), std::move(body));
    } catch (const std::exception &) {
        // Best effort: no retry, no message.
    }
}

QWidget *avantage(const BrivoTokens &t, const char *icone, const QString &titre,
                  const QString &texte)
{
    auto *ligne = new QWidget;
    auto *row = new QHBoxLayout(ligne);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new BrivoIcon(QString::fromLatin1(icone), 22, t.brand), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    const BrivoTexte x(t);
    col->addWidget(new BrivoTextLabel(titre, x.headline().withColor(t.text)));
    col->addWidget(new BrivoTextLabel(texte, x.subheadline().withColor(t.text2), 3));
    row->addLayout(col, 1);
    return ligne;
}

}  // namespace

PremierLancement::Crochets &PremierLancement::crochets()
{
    return CrochetsApp::instance().premierLancement;
}

void PremierLancement::reinitialiser()
{
    enCours = false;
    notificationsMontrees = false;
}

QCoro::Task<void> PremierLancement::deroulerPremierLancement(QPointer<QWidget> context,
                                                             UserModel user)
{
    if (enCours)
        co_return;
    enCours = true;
    const Drapeau drapeau;
    const Crochets k = crochets();
    if (context && k.proposerChiffrement) {
        QWidget *ou = context;
        UserModel u = user;
        co_await k.proposerChiffrement(ou, std::move(u));
    }
    if (context && k.proposerAccueilEquipe)
        co_await k.proposerAccueilEquipe(context);
    bool envol = false;
    if (context && k.proposerAccueilEnvol)
        envol = co_await k.proposerAccueilEnvol(context);
    if (context && !envol && k.proposerCreation)
        co_await k.proposerCreation(context);
    if (context) {
        QPointer<QWidget> ou = context;
        co_await proposerNotificationsSiOpportun(std::move(ou));
    }
}

QCoro::Task<bool> PremierLancement::styleDejaChoisi()
{
    try {
        const PreferencesStore &p = PreferencesStore::instance();
        co_return p.boolean(kThemeChoisi) == std::optional<bool>(true)
            || p.boolean(kThemeHerite) == std::optional<bool>(true) || p.contains(kThemeDesign);
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<void> PremierLancement::choisirStyle(QPointer<QWidget> context)
{
    const std::function<QCoro::Task<void>(QWidget *)> ouvrir = crochets().ouvrirApparence;
    if (ouvrir) {
        QWidget *ou = AppNav::rootContext() ? AppNav::rootContext() : context.data();
        co_await ouvrir(ou);
    }
    try {
        PreferencesStore::instance().setBool(kThemeChoisi, true);
    } catch (const std::exception &) {
    }
    co_await signalerStyle();
}

QCoro::Task<void> PremierLancement::proposerNotificationsSiOpportun(QPointer<QWidget> context)
{
    if (notificationsMontrees)
        co_return;
    const AutorisationPush etat = co_await autorisation();
    if (etat != AutorisationPush::NonDemandee)
        co_return;
    const std::optional<QString> le = PreferencesStore::instance().string(kNotificationsProposees);
    if (le) {
        const QDateTime quand = QDateTime::fromString(*le, Qt::ISODate);
        if (quand.isValid() && quand.secsTo(Clock::instance().now()) < kReposNotificationsS)
            co_return;
    }
    notificationsMontrees = true;
    if (!context)
        co_return;
    QPointer<QWidget> ou = context;
    const bool accepte = co_await ouvrirFeuilleNotifications(std::move(ou));
    if (!accepte) {
        try {
            PreferencesStore::instance().setString(
                kNotificationsProposees,
                Clock::instance().now().toLocalTime().toString(Qt::ISODate));
        } catch (const std::exception &) {
        }
    }
}

QCoro::Task<bool> PremierLancement::ouvrirFeuilleNotifications(QPointer<QWidget> context)
{
    const AutorisationPush etat = co_await autorisation();
    const bool refusees = etat == AutorisationPush::Refusee;
    if (!context)
        co_return false;
    BrivoSheetOptions options;
    BrivoSheetAction action;
    if (refusees) {
        action.label = QStringLiteral("Ouvrir les Réglages");
        action.onPressed = [](BrivoSheet &feuille) {
            if (crochets().ouvrirReglagesSysteme)
                crochets().ouvrirReglagesSysteme();
            feuille.close(false);
        };
    } else {
        action.label = QStringLiteral("Continuer");
        action.onPressed = [](BrivoSheet &feuille) {
            QPointer<BrivoSheet> f(&feuille);
            launch(f, [](QPointer<BrivoSheet> f) -> QCoro::Task<void> {
                const AutorisationPush apres = co_await autorisation();
                if (f)
                    f->close(apres == AutorisationPush::Accordee
                             || apres == AutorisationPush::Provisoire);
            }(f));
        };
    }
    options.actions.push_back(std::move(action));
    std::function<QWidget *(BrivoSheet &)> corps = [refusees](BrivoSheet &) -> QWidget * {
        return new ExplicationNotifications(refusees);
    };
    QWidget *ou = context;
    const QVariant fin = co_await showBrivoSheet(ou, std::move(corps), std::move(options));
    const bool resultat = fin.typeId() == QMetaType::Bool && fin.toBool();
    if (resultat && context)
        BrivoToast::success(context, kNotificationsActivees);
    co_return resultat;
}

ExplicationNotifications::ExplicationNotifications(bool refusees, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("explication-notifications"));
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte x(t);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 8, 4, 4);
    col->setSpacing(10);
    col->addWidget(new BrivoOrb(92), 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(refusees ? QStringLiteral("Les notifications sont coupées")
                                              : QStringLiteral("Ne manque plus rien"),
                                     x.title2().withColor(t.text), 2);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    auto *texte = new BrivoTextLabel(
        refusees ? QStringLiteral(
            "iOS ne nous laisse plus te le demander : réactive-les dans Réglages › "
            "Brivo DAV › Notifications.")
                 : QStringLiteral(
                     "Brivo DAV te prévient de ce qui te concerne, même application fermée."),
        x.body().withColor(t.text2), 4);
    texte->setAlignment(Qt::AlignHCenter);
    col->addWidget(texte);
    col->addSpacing(8);
    col->addWidget(
        avantage(t, "chat", QStringLiteral("Messages de tes collègues"),
                 QStringLiteral("L’expéditeur s’affiche, jamais le contenu : il reste chiffré.")));
    col->addWidget(avantage(
        t, "kanban", QStringLiteral("Mentions et tâches"),
        QStringLiteral("Quand on te cite, t’assigne une tâche ou qu’une échéance approche.")));
    col->addWidget(
        avantage(t, "visio", QStringLiteral("Appels audio et visio"),
                 QStringLiteral("Décroche directement depuis l’écran verrouillé, comme un appel "
                                "téléphonique.")));
    col->addWidget(
        avantage(t, "settings", QStringLiteral("Tu gardes la main"),
                 QStringLiteral("Coupe une catégorie à tout moment, dans les réglages du centre de "
                                "notifications.")));
}

}  // namespace brivo
