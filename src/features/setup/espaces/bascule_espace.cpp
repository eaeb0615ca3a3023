#include "features/setup/espaces/bascule_espace.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_types.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/espaces/espaces_appareil.h"
#include "core/espaces/resumes_espaces.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

Q_LOGGING_CATEGORY(lcBascule, "brivo.espaces.bascule")

bool enCours_ = false;
int ouvertes_ = 0;

const QString kNavigateur = QStringLiteral("Se connecter avec mon navigateur");
const QString kAvecCode = QStringLiteral("Avec un code");
const QString kEmailMotDePasse = QStringLiteral("E-mail et mot de passe");

// Clears the in-progress flag on every way out of the preparation.
struct Drapeau {
    Drapeau() { enCours_ = true; }
    ~Drapeau() { enCours_ = false; }
    Drapeau(const Drapeau &) = delete;
    Drapeau &operator=(const Drapeau &) = delete;
};

QString hoteDe(const QString &url)
{
    const QString h = QUrl(url).host();
    return h.isEmpty() ? url : h;
}

// The content of the two linking sheets: a line of text, the browser button and two rows.
// Each choice closes the sheet with its key.
std::function<QWidget *(BrivoSheet &)> contenuRelier(QString texte, QString sousCode,
                                                     QString sousAdresse)
{
    return [texte, sousCode, sousAdresse](BrivoSheet &sheet) {
        const BrivoTokens t = BrivoTokens::of(&sheet);
        const BrivoType type(t);
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        QPointer<BrivoSheet> s(&sheet);
        const auto fermer = [s](const char *cle) {
            return [s, cle]() {
                if (s)
                    s->close(QString::fromLatin1(cle));
            };
        };
        l->addWidget(new BrivoTextLabel(texte, type.body(t.text2), 4));
        l->addWidget(new BrivoButton({.label = kNavigateur,
                                      .variant = BrivoButtonVariant::Primary,
                                      .brivoIcon = QStringLiteral("website"),
                                      .expand = true},
                                     fermer("navigateur")));
        l->addWidget(new BrivoLigne({.title = kAvecCode,
                                     .subtitle = sousCode,
                                     .icon = QStringLiteral("device"),
                                     .chevron = true,
                                     .onTap = fermer("code")}));
        l->addWidget(new BrivoLigne({.title = kEmailMotDePasse,
                                     .subtitle = sousAdresse,
                                     .icon = QStringLiteral("mail"),
                                     .chevron = true,
                                     .onTap = fermer("adresse")}));
        return w;
    };
}

// After a linking sheet closed: the screen of the chosen way, under the linking routes.
QCoro::Task<void> suivreChoix(QVariant choix, QString adresse)
{
    const QString cle = choix.toString();
    QString location;
    if (cle == QLatin1String("navigateur"))
        location = QStringLiteral("/connexion-navigateur");
    else if (cle == QLatin1String("code"))
        location = QStringLiteral("/code-connexion");
    else if (cle == QLatin1String("adresse"))
        location = QStringLiteral("/connexion-adresse") + adresse;
    if (!location.isEmpty())
        co_await routeRelier(std::move(location));
}

// The user of the target space read with its own client, or none when the read failed for a
// reason worth going on with. Throws AReconnecter when the space must be re-linked.
struct AReconnecter {};

QCoro::Task<std::optional<UserModel>> lireUtilisateur(SavedServer serveur)
{
    try {
        const std::shared_ptr<HttpClient> client = ApiClient::pour(serveur);
        QString chemin = QStringLiteral("/accounts/me/");
        const HttpResponse r = co_await client->get(std::move(chemin));
        const std::optional<UserModel> user = UserModel::fromJson(r.json.value_or(Json::object()));
        if (!user || !user->isStaff)
            throw AReconnecter{};
        co_return user;
    } catch (const HttpError &e) {
        if (e.status() != 401 && e.status() != 403)
            co_return std::nullopt;
    }
    QString id = serveur.id;
    const std::optional<QString> refresh = co_await SecureStorage::getRefreshToken(std::move(id));
    if (refresh)
        co_return std::nullopt;
    launch(nullptr, ResumesEspaces::instance().rafraichir(serveur), [](const BrivoApiError &) {});
    throw AReconnecter{};
}

// A destructive confirmation; a refusal or a dismissal answers no.
QCoro::Task<bool> confirmer(QPointer<QWidget> context, QString titre, QString message, QString oui,
                            QString non)
{
    if (!context)
        co_return false;
    BrivoConfirmOptions o;
    o.title = std::move(titre);
    o.confirmLabel = std::move(oui);
    o.cancelLabel = std::move(non);
    o.danger = true;
    const bool ok = co_await brivoConfirm(context, std::move(message), o);
    co_return ok &&context;
}

// The call, the meeting and unsaved input, each asked in turn; an accepted call is hung up
// and an accepted meeting left before the next question.
QCoro::Task<bool> gardes(QPointer<QWidget> context)
{
    const CrochetsBascule &c = CrochetsApp::instance().bascule;
    if (const std::optional<QString> appel = c.appelEnCours ? c.appelEnCours() : std::nullopt) {
        if (!co_await confirmer(context, BasculeEspace::kChangerEspace,
                                QStringLiteral("Tu es en appel avec ") + *appel
                                    + QStringLiteral(". Changer d’espace raccrochera."),
                                BasculeEspace::kChangerQuandMeme, BasculeEspace::kRester))
            co_return false;
        if (const auto raccrocher = CrochetsApp::instance().bascule.raccrocher)
            co_await raccrocher();
    }
    if (!context)
        co_return false;
    if (c.reunionOuverte && c.reunionOuverte()) {
        if (!co_await confirmer(
                context, BasculeEspace::kChangerEspace,
                QStringLiteral("Tu es en réunion. Changer d’espace te fera quitter la réunion."),
                BasculeEspace::kChangerQuandMeme, BasculeEspace::kRester))
            co_return false;
        if (const auto quitter = CrochetsApp::instance().bascule.quitterReunion)
            co_await quitter();
    }
    if (!context)
        co_return false;
    if (BrivoGardeSaisie::modifiee()
        && !co_await confirmer(context, BasculeEspace::kQuitterSansEnregistrer,
                               BasculeEspace::kSaisiePerdue, QStringLiteral("Quitter"),
                               QStringLiteral("Continuer la saisie")))
        co_return false;
    co_return true;
}

// The app leaves the old space and opens the new one from the start route, which reads its
// user and starts its services.
QCoro::Task<void> entrer(SavedServer serveur)
{
    const bool connecte = AppSession::instance().user().has_value();
    if (connecte) {
        const auto deconnecter = CrochetsApp::instance().gestes.deconnecterSocket;
        if (deconnecter) {
            try {
                co_await deconnecter();
            } catch (...) {
                qCInfo(lcBascule) << "socket de notifications non fermée";
            }
        }
        E2eeKeyService::lock();
    }
    ApiClient::updateBaseUrl(serveur.url, serveur.id);
    NavigationApp::goTab(QStringLiteral("/"));
    if (connecte)
        AppSession::instance().setUser(std::nullopt);
}

}  // namespace

bool BasculeEspace::enCours() { return enCours_; }

QCoro::Task<void> BasculeEspace::basculer(QPointer<QWidget> context, SavedServer serveur,
                                          std::optional<ChoixProjet> projet)
{
    if (enCours_)
        co_return;
    if (ActiveServerState::instance().activeServerId() == serveur.id) {
        if (!projet)
            co_return;
        WorkspaceController &w = WorkspaceController::instance();
        const std::optional<Workspace> courant = w.current();
        const std::optional<std::int64_t> actuel =
            w.isRoot() || !courant ? std::nullopt : std::optional(courant->id);
        if (actuel == projet->id && (projet->id || w.isRoot()))
            co_return;
        co_await w.select(projet->id);
        if (context)
            BrivoToast::success(context, QStringLiteral("Tu travailles maintenant dans ")
                                             + w.label() + QStringLiteral("."));
        co_return;
    }
    bool reconnecter = false;
    {
        const Drapeau drapeau;
        if (!co_await gardes(context) || !context)
            co_return;
        QString id = serveur.id;
        if (!co_await SecureStorage::getAccessToken(std::move(id))) {
            reconnecter = true;
        } else {
            if (projet)
                ResumesEspaces::memoriserProjet(serveur.id, projet->id);
            try {
                co_await lireUtilisateur(serveur);
            } catch (const AReconnecter &) {
                reconnecter = true;
            }
        }
        if (!reconnecter)
            co_await entrer(serveur);
    }
    if (reconnecter && context)
        co_await ouvrirReconnexion(context, serveur);
}

QCoro::Task<void> BasculeEspace::ouvrirReconnexion(QPointer<QWidget> context, SavedServer serveur)
{
    if (!context)
        co_return;
    if (EspacesAppareil::instance().espaces().isEmpty())
        co_await EspacesAppareil::instance().charger();
    const std::optional<SavedServer> actif = EspacesAppareil::instance().actif();
    const QString hote = hoteDe(serveur.url);
    QString sousTitre =
        QStringLiteral("La session de cet appareil sur ") + hote + QStringLiteral(" a pris fin.");
    if (actif)
        sousTitre +=
            QStringLiteral(" Tu restes dans ") + actif->name + QStringLiteral(" en attendant.");
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("adresse"), serveur.url);
    if (actif)
        q.addQueryItem(QStringLiteral("ajout"), QStringLiteral("1"));
    // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
    std::function<QWidget *(BrivoSheet &)> contenu =
        contenuRelier(QStringLiteral("Ton navigateur, connecté à ") + hote
                          + QStringLiteral(", relie cette app en un clic."),
                      {}, {});
    BrivoSheetOptions o;
    o.title = QStringLiteral("Reconnecter ") + serveur.name;
    o.subtitle = sousTitre;
    o.icon = QStringLiteral("device");
    const QVariant choix = co_await showBrivoSheet(context, std::move(contenu), std::move(o));
    QString suite = QStringLiteral("?") + q.toString(QUrl::FullyEncoded);
    co_await suivreChoix(choix, std::move(suite));
}

QCoro::Task<void> ouvrirRelierEspace(QPointer<QWidget> context)
{
    if (!context)
        co_return;
    if (EspacesAppareil::instance().espaces().isEmpty())
        co_await EspacesAppareil::instance().charger();
    const std::optional<SavedServer> actif = EspacesAppareil::instance().actif();
    const bool connecte = AppSession::instance().user().has_value();
    std::function<QWidget *(BrivoSheet &)> contenu =
        contenuRelier(QStringLiteral("Dans ton navigateur, ouvre l’autre espace › ta photo en bas "
                                     "de la barre de gauche › Connecter mon téléphone › Ce Mac."),
                      QStringLiteral("Les 8 caractères affichés sous le QR code"),
                      QStringLiteral("Sans ordinateur sous la main"));
    BrivoSheetOptions o;
    o.title = QStringLiteral("Relier un autre espace");
    if (connecte && actif)
        o.subtitle =
            QStringLiteral("Tu restes dans ") + actif->name + QStringLiteral(" pendant ce temps.");
    o.icon = QStringLiteral("workspaces");
    const QVariant choix = co_await showBrivoSheet(context, std::move(contenu), std::move(o));
    QString suite = connecte ? QStringLiteral("?ajout=1") : QString();
    co_await suivreChoix(choix, std::move(suite));
}

QCoro::Task<void> proposerOuvertureEspace(QPointer<QWidget> context, SavedServer serveur)
{
    for (int n = RoutesRelier::ouvertes(); n > 0; --n)
        NavigationApp::pop();
    QPointer<QWidget> ou =
        NavigationApp::rootContext() ? NavigationApp::rootContext() : context.data();
    if (!ou)
        co_return;
    if (EspacesAppareil::instance().espaces().isEmpty())
        co_await EspacesAppareil::instance().charger();
    const std::optional<SavedServer> actif = EspacesAppareil::instance().actif();
    BrivoSheetOptions o;
    o.title = serveur.name + QStringLiteral(" est relié");
    o.subtitle = QStringLiteral("Ses notifications arrivent dès maintenant.");
    o.icon = QStringLiteral("check");
    o.actions = {
        {QStringLiteral("Ouvrir ") + serveur.name + QStringLiteral(" maintenant"),
         [](BrivoSheet &s) { s.close(true); }, BrivoButtonVariant::Primary},
        {actif ? QStringLiteral("Plus tard, rester dans ") + actif->name
               : QStringLiteral("Plus tard"),
         [](BrivoSheet &s) { s.close(false); }, BrivoButtonVariant::Ghost},
    };
    // No content: the header sits right above the buttons.
    const QVariant oui = co_await showBrivoSheet(ou, {}, std::move(o));
    if (oui.toBool() && ou)
        co_await BasculeEspace::basculer(ou, serveur);
}

QCoro::Task<QVariant> routeRelier(QString location)
{
    ++ouvertes_;
    struct Fin {
        ~Fin() { --ouvertes_; }
    } fin;
    co_return co_await NavigationApp::push(std::move(location));
}

int RoutesRelier::ouvertes() { return ouvertes_; }

}  // namespace brivo::setup
