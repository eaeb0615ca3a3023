#include "features/auth/login_screen.h"
#include "features/auth/echecs_connexion.h"
#include "features/auth/login_controller.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/espaces/espaces_appareil.h"
#include "core/notifications/notification_service.h"
#include "core/storage/secure_storage.h"
#include "core/vault/cles_acces_natives.h"
#include "core/vault/vault_storage.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/kit/brivo_motion.h"
#include "features/setup/connexion_test_support.h"
#include "features/setup/controles/cadre_accueil.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace brivo::auth {
namespace {

using test::Json;

const QString kCamille = QStringLiteral("camille.durand@brivo-demo.fr");
const QString kJulien = QStringLiteral("julien.moreau@brivo-demo.fr");
const QString kDemo = QStringLiteral("brivo-demo");

class LoginTest : public test::ConnexionFixture {
protected:
    std::unique_ptr<LoginScreen> ouvrir(std::optional<SavedServer> s = std::nullopt,
                                        QSize taille = {1280, 800})
    {
        auto ecran = std::make_unique<LoginScreen>(std::move(s));
        ecran->resize(taille);
        ecran->show();
        test::pumpEvents();
        return ecran;
    }
    void saisir(LoginScreen &e, const QString &email, const QString &motDePasse)
    {
        e.controller()->setEmail(email);
        e.controller()->setMotDePasse(motDePasse);
    }
    // Presses "Se connecter" and waits for the end of the sign-in.
    void connecter(LoginScreen &e)
    {
        test::click(e.boutonConnexion());
        ASSERT_TRUE(test::waitUntil([&] { return !e.controller()->etat().occupe; }, 30000));
    }
    std::optional<QString> access(const QString &id)
    {
        return test::runTask(SecureStorage::getAccessToken(id));
    }
};

TEST_F(LoginTest, StaffUserSignsInThroughTheDeviceSessionAndEntersTheApp)
{
    auto ecran = ouvrir();
    saisir(*ecran, QStringLiteral("  ") + kCamille + QStringLiteral(" "), kDemo);
    connecter(*ecran);
    EXPECT_EQ(ecran->erreurAffichee(), QString());
    EXPECT_EQ(entrees, 1);
    ASSERT_TRUE(AppSession::instance().user().has_value());
    EXPECT_EQ(AppSession::instance().user()->email, kCamille);
    // The adoption order, as the stand-in saw it; the session was turned into a device one.
    const QStringList j = journal();
    ASSERT_GE(j.size(), 3);
    EXPECT_EQ(j.mid(0, 3), (QStringList{QStringLiteral("POST /accounts/login/"),
                                        QStringLiteral("GET /accounts/me/"),
                                        QStringLiteral("POST /accounts/appareil/enregistrer/")}));
    const std::optional<QString> refresh = test::runTask(SecureStorage::getRefreshToken(serverId));
    ASSERT_TRUE(refresh.has_value());
    EXPECT_TRUE(refresh->startsWith(ApiClient::kDeviceTokenPrefix));
    // The e-mail was sent trimmed, the password as typed.
    const Json body = corpsEnvoye("/accounts/login/");
    EXPECT_EQ(body["email"], kCamille.toStdString());
    EXPECT_EQ(body["password"], kDemo.toStdString());
}

TEST_F(LoginTest, ASignInEndingAfterItsScreenClosedKeepsTheSessionButDoesNotNavigate)
{
    auto ecran = ouvrir();
    saisir(*ecran, kCamille, kDemo);
    test::click(ecran->boutonConnexion());
    ecran.reset();  // closed while the sign-in runs
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::optional<QString> r =
                test::runTask(SecureStorage::getRefreshToken(serverId));
            return r && r->startsWith(ApiClient::kDeviceTokenPrefix);
        },
        30000));
    test::pumpEvents();
    EXPECT_EQ(entrees, 0);
    EXPECT_FALSE(AppSession::instance().user().has_value());
}

TEST_F(LoginTest, NonStaffUserIsRefusedAndItsTokensCleared)
{
    auto ecran = ouvrir();
    saisir(*ecran, kJulien, kDemo);
    connecter(*ecran);
    EXPECT_EQ(ecran->erreurAffichee(), textes::kPasStaff);
    test::saveScreenshot(ecran.get(), QStringLiteral("login_refus_1280x800"));
    EXPECT_FALSE(ecran->controller()->etat().reessayer);
    EXPECT_EQ(ecran->boutonReessayer(), nullptr);
    EXPECT_EQ(entrees, 0);
    EXPECT_FALSE(AppSession::instance().user().has_value());
    EXPECT_FALSE(access(serverId).has_value());
    EXPECT_FALSE(test::runTask(SecureStorage::getRefreshToken(serverId)).has_value());
}

TEST_F(LoginTest, FormChecksSendNothing)
{
    auto ecran = ouvrir();
    saisir(*ecran, QStringLiteral("camille"), QString());
    test::click(ecran->boutonConnexion());
    test::pumpEvents();
    EXPECT_EQ(ecran->controller()->etat().erreurEmail, LoginController::kEmailInvalide);
    EXPECT_EQ(ecran->controller()->etat().erreurMotDePasse, LoginController::kMotDePasseRequis);
    EXPECT_EQ(ecran->champEmail()->shownUnder(), QStringLiteral("Adresse e-mail invalide"));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(LoginTest, EachFailureShowsItsTextAndRetryChoice)
{
    struct Cas {
        const char *nom;
        Json panne;  // injected on POST /accounts/login/; null: the real answer
        QString email, motDePasse;
        QString texte;
        bool reessayer;
    };
    const auto refus = [](int status, Json body) {
        return Json{{"kind", "refusal"},
                    {"method", "POST"},
                    {"path_prefix", "/accounts/login/"},
                    {"status", status},
                    {"body", std::move(body)}};
    };
    const Cas cas[] = {
        {"401", refus(401, {{"detail", "Jeton absent."}}), kCamille, kDemo, textes::kIdentifiants,
         false},
        {"400 avec detail (mauvais mot de passe)", nullptr, kCamille, QStringLiteral("faux"),
         QStringLiteral("E-mail ou mot de passe incorrect."), false},
        {"400 avec une liste", refus(400, {{"detail", {"Premier motif", "Second"}}}), kCamille,
         kDemo, QStringLiteral("Premier motif"), false},
        {"400 sans detail", refus(400, {{"email", {"x"}}}), kCamille, kDemo,
         textes::echecStatut(400), true},
        {"403 avec detail", refus(403, {{"detail", "Compte suspendu."}}), kCamille, kDemo,
         QStringLiteral("Compte suspendu."), false},
        {"429", refus(429, Json::object()), kCamille, kDemo, textes::kTropDEssais, true},
        {"404", refus(404, Json::object()), kCamille, kDemo, textes::echecStatut(404), true},
        {"503", Json{{"kind", "unavailable"}, {"path_prefix", "/accounts/login/"}}, kCamille, kDemo,
         textes::kPassager, true},
        {"sans réponse", Json{{"kind", "drop"}, {"path_prefix", "/accounts/login/"}, {"times", 5}},
         kCamille, kDemo, textes::kInjoignable, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        service->reset();
        if (!c.panne.is_null())
            service->addFault(c.panne);
        auto ecran = ouvrir();
        saisir(*ecran, c.email, c.motDePasse);
        connecter(*ecran);
        EXPECT_EQ(ecran->erreurAffichee(), c.texte);
        EXPECT_EQ(ecran->boutonReessayer() != nullptr, c.reessayer);
        EXPECT_EQ(entrees, 0);
    }
    // "Réessayer" runs the sign-in again: the fault is gone, it succeeds.
    service->reset();
    service->addFault(Json{{"kind", "unavailable"}, {"path_prefix", "/accounts/login/"}});
    auto ecran = ouvrir();
    saisir(*ecran, kCamille, kDemo);
    connecter(*ecran);
    ASSERT_NE(ecran->boutonReessayer(), nullptr);
    test::click(ecran->boutonReessayer());
    ASSERT_TRUE(test::waitUntil([&] { return entrees == 1; }, 30000));
}

TEST_F(LoginTest, ActivationToFinishHandsOverWithoutAMessage)
{
    std::optional<DemandeActivationConnexion> demande;
    CrochetsApp::instance().connexion.activationATerminer =
        [&demande](QWidget *, DemandeActivationConnexion d) -> QCoro::Task<void> {
        demande = d;
        co_return;
    };
    service->addFault(Json{{"kind", "refusal"},
                           {"path_prefix", "/accounts/login/"},
                           {"status", 403},
                           {"body", {{"code", "activation_a_terminer"}}}});
    auto ecran = ouvrir();
    saisir(*ecran, QStringLiteral(" ") + kCamille, kDemo);
    connecter(*ecran);
    EXPECT_EQ(ecran->erreurAffichee(), QString());
    ASSERT_TRUE(demande.has_value());
    EXPECT_EQ(demande->email, kCamille);
    EXPECT_EQ(demande->motDePasse, kDemo);
    EXPECT_EQ(demande->url, service->baseUrl().toString());
}

TEST(MessagesConnexion, RowsOutsideTheWire)
{
    // A failure that is not an HTTP one (tokens missing, unreadable user).
    const EchecConnexion autre = EchecConnexion::lire(
        std::make_exception_ptr(std::runtime_error("réponse de connexion sans jetons")));
    EXPECT_EQ(messageConnexion(autre, true), (MessageEchec{textes::kInattendue, true}));
    EXPECT_EQ(messageAjout(autre, QStringLiteral("X")), (MessageEchec{textes::kInattendue, true}));
    // 403 "activation_a_terminer" without a server is an ordinary 403.
    EchecConnexion activation{true, 403, Json{{"code", "activation_a_terminer"}}, std::nullopt};
    EXPECT_EQ(messageConnexion(activation, false), (MessageEchec{textes::echecStatut(403), true}));
    EXPECT_TRUE(messageConnexion(activation, true).activation);
    // Passkeys: platform refusals, and failures without a message.
    EXPECT_EQ(messageCleAcces({false, {}, {}, QStringLiteral("indisponible")}),
              (MessageEchec{textes::kCleIndisponible, false}));
    EXPECT_EQ(messageCleAcces({false, {}, {}, QStringLiteral("echec")}),
              (MessageEchec{textes::kCleRefusee, false}));
    EXPECT_EQ(messageCleAcces({true, {}, {}, {}}), (MessageEchec{textes::kCleInjoignable, true}));
    EXPECT_FALSE(messageCleAcces(autre).has_value());
}

TEST_F(LoginTest, AddingASpaceLeavesTheActiveOneAlone)
{
    // The active space, signed in.
    const test::ServiceTokens actifs = service->mintTokens(1, 3600);
    test::runTask(SecureStorage::saveTokens(actifs.access, actifs.refresh, serverId));
    UserModel camille;
    camille.id = 1;
    camille.email = kCamille;
    camille.isStaff = true;
    AppSession::instance().setUser(camille);
    // The further space: the same stand-in under another address.
    const QString autreId = QStringLiteral("9c41-srv-autre");
    const SavedServer autre =
        serveur(autreId, QStringLiteral("http://localhost:%1").arg(service->port()),
                QStringLiteral("Atelier Moreau"));
    AppPreferences::upsertServer(autre);

    // Messages name the space as the screen shows it (its identity is read again on opening).
    struct Cas {
        const char *nom;
        Json panne;
        std::function<QString(const QString &)> texte;
        bool reessayer;
    };
    const auto refus = [](int status, Json body) {
        return Json{{"kind", "refusal"},
                    {"path_prefix", "/accounts/login/"},
                    {"status", status},
                    {"body", std::move(body)}};
    };
    const auto statut = [](int s) {
        return [s](const QString &nom) { return textes::echecEspace(nom, s); };
    };
    const Cas cas[] = {
        {"403 d’activation", refus(403, {{"code", "activation_a_terminer"}}), statut(403), false},
        {"502", refus(502, Json::object()), statut(502), true},
        {"404", refus(404, Json::object()), statut(404), false},
        {"401", refus(401, Json::object()), [](const QString &) { return textes::kIdentifiants; },
         false},
        {"sans réponse", Json{{"kind", "drop"}, {"path_prefix", "/accounts/login/"}, {"times", 5}},
         textes::injoignableEspace, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        service->reset();
        service->addFault(c.panne);
        auto ecran = ouvrir(autre);
        EXPECT_EQ(ecran->boutonCleAcces(), nullptr);  // no passkey in this mode
        saisir(*ecran, kCamille, kDemo);
        connecter(*ecran);
        EXPECT_EQ(ecran->erreurAffichee(), c.texte(ecran->controller()->etat().serveur->name));
        EXPECT_EQ(ecran->boutonReessayer() != nullptr, c.reessayer);
    }

    service->reset();
    // A push token is known: the further space is told where to send its notifications.
    NotificationService::instance().injecterJeton(QStringLiteral("jeton-push-ajout"));
    auto ecran = ouvrir(autre);
    saisir(*ecran, kCamille, kDemo);
    connecter(*ecran);
    EXPECT_EQ(ecran->erreurAffichee(), QString());
    const std::optional<QString> autreAccess = access(autreId);
    ASSERT_TRUE(autreAccess.has_value());
    bool inscrit = false;
    for (const Json &r : service->requestLog())
        inscrit = inscrit
                  || (r["path"] == "/notifications/device-token/"
                      && r["headers"].value("Authorization", std::string())
                             == "Bearer " + autreAccess->toStdString());
    EXPECT_TRUE(inscrit);
    EXPECT_EQ(EspacesAppareil::instance().espaces().size(), AppPreferences::getServers().size());
    NotificationService::instance().reinitialiser();
    ASSERT_EQ(retours.size(), 1);
    EXPECT_EQ(retours.constFirst().toString(), autreId);
    EXPECT_EQ(entrees, 0);
    // Nothing of the active space moved.
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), serverId);
    EXPECT_EQ(access(serverId), actifs.access);
    EXPECT_EQ(AppSession::instance().user()->id, 1);
    // The further space got its own device session.
    const std::optional<QString> r = test::runTask(SecureStorage::getRefreshToken(autreId));
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->startsWith(ApiClient::kDeviceTokenPrefix));
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("POST /accounts/login/"),
                                      QStringLiteral("GET /accounts/me/"),
                                      QStringLiteral("POST /accounts/appareil/enregistrer/")}));
}

TEST_F(LoginTest, AddingASpaceWithANonStaffAccountClearsOnlyItsTokens)
{
    const test::ServiceTokens actifs = service->mintTokens(1, 3600);
    test::runTask(SecureStorage::saveTokens(actifs.access, actifs.refresh, serverId));
    const QString autreId = QStringLiteral("9c41-srv-autre");
    const SavedServer autre =
        serveur(autreId, QStringLiteral("http://localhost:%1").arg(service->port()));
    AppPreferences::upsertServer(autre);
    auto ecran = ouvrir(autre);
    saisir(*ecran, kJulien, kDemo);
    connecter(*ecran);
    EXPECT_EQ(ecran->erreurAffichee(), textes::kPasStaff);
    EXPECT_FALSE(access(autreId).has_value());
    EXPECT_EQ(access(serverId), actifs.access);
}

TEST_F(LoginTest, PasskeyPaths)
{
    // No platform authenticator answers: the "indisponible" refusal.
    auto ecran = ouvrir();
    ASSERT_NE(ecran->boutonCleAcces(), nullptr);
    test::click(ecran->boutonCleAcces());
    ASSERT_TRUE(test::waitUntil([&] { return !ecran->controller()->etat().occupe; }));
    EXPECT_EQ(ecran->erreurAffichee(), textes::kCleIndisponible);
    EXPECT_EQ(ecran->boutonReessayer(), nullptr);

    LocalMessengerPair paire;
    CanalMac::setMessagerie(&paire.appEnd());
    FakeMethodHandler natif{&paire.runnerEnd(), ClesAccesNatives::kCanal};
    // Cancelled: idle, no message.
    natif.fail(QStringLiteral("connecter"), QStringLiteral("annule"))
        .answer(QStringLiteral("connecter"), ChannelValue::map({{"id", "Y3JlZA"},
                                                                {"rawId", "Y3JlZA"},
                                                                {"clientDataJSON", "e30"},
                                                                {"authenticatorData", "YXV0aA"},
                                                                {"signature", "c2ln"},
                                                                {"userHandle", ChannelValue()}}));
    ecran = ouvrir();
    test::click(ecran->boutonCleAcces());
    ASSERT_TRUE(test::waitUntil([&] { return !ecran->controller()->etat().occupe; }));
    EXPECT_EQ(ecran->erreurAffichee(), QString());
    // An assertion the service refuses: its "detail", without a retry.
    service->reset();
    test::click(ecran->boutonCleAcces());
    ASSERT_TRUE(test::waitUntil([&] { return !ecran->controller()->etat().occupe; }));
    EXPECT_EQ(ecran->erreurAffichee(),
              QStringLiteral("Aucune clé d’accès connue pour cet espace."));
    EXPECT_EQ(ecran->boutonReessayer(), nullptr);
    const auto appels = natif.callsOf(QStringLiteral("connecter"));
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_FALSE(appels[1].arguments["challenge"].toString().isEmpty());
    // The device description sits beside "credential"; a null user handle is left out.
    const Json envoye = corpsEnvoye("/accounts/cles-acces/connexion/");
    ASSERT_TRUE(envoye.is_object());
    EXPECT_TRUE(envoye.contains("plateforme"));
    EXPECT_EQ(envoye["credential"]["type"], "public-key");
    EXPECT_FALSE(envoye["credential"]["response"].contains("userHandle"));
    EXPECT_EQ(envoye["credential"]["clientExtensionResults"], Json::object());
    CanalMac::setMessagerie(nullptr);
}

TEST(ClesAccesNatives, RegistrationCredential)
{
    const Json c = ClesAccesNatives::credential(
        ChannelMap{{QStringLiteral("id"), ChannelValue(QStringLiteral("aWQ"))},
                   {QStringLiteral("rawId"), ChannelValue(QStringLiteral("aWQ"))},
                   {QStringLiteral("clientDataJSON"), ChannelValue(QStringLiteral("e30"))},
                   {QStringLiteral("attestationObject"), ChannelValue(QStringLiteral("YXR0"))}});
    EXPECT_EQ(c["response"]["transports"], Json::array({"internal", "hybrid"}));
    EXPECT_EQ(c["response"]["attestationObject"], "YXR0");
    EXPECT_FALSE(c["response"].contains("signature"));
    EXPECT_EQ(c["clientExtensionResults"], Json::object());
}

// The owner's authentication as a test answers it.
struct Proprietaire final : AuthentificationProprietaire {
    bool reponse = true;
    bool biometrie() const override { return false; }
    bool proprietaire() const override { return true; }
    QCoro::Task<bool> verifier(QString) override { co_return reponse; }
};

TEST_F(LoginTest, SavedSignInRunsAfterTheOwnerAuthenticates)
{
    auto owner = std::make_shared<Proprietaire>();
    VaultService::setAuthentification(owner);
    test::runTask(VaultStorage::saveCredentials(kCamille, kDemo, serverId));
    auto ecran = ouvrir();
    ASSERT_TRUE(test::waitUntil([&] { return entrees == 1; }, 30000));
    EXPECT_EQ(ecran->champEmail()->text(), kCamille);

    // The owner refuses: idle, without a message.
    entrees = 0;
    AppSession::instance().setUser(std::nullopt);
    owner->reponse = false;
    VaultService::lock();
    ecran = ouvrir();
    ASSERT_TRUE(test::waitUntil([&] { return ecran->controller()->etat().identifiantsMemorises; }));
    test::pumpEvents();
    ASSERT_TRUE(test::waitUntil([&] { return !ecran->controller()->etat().occupe; }));
    EXPECT_EQ(entrees, 0);
    EXPECT_EQ(ecran->erreurAffichee(), QString());
}

TEST_F(LoginTest, AFocusedFieldScrollsTheButtonIntoViewOver220Ms)
{
    BrivoMotion::setReduced(false);
    auto ecran = ouvrir(std::nullopt, QSize(640, 320));
    QScrollBar *barre = ecran->cadre()->defilement()->verticalScrollBar();
    barre->setValue(0);
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(ecran->champMotDePasse()->input(), &focus);
    QVariantAnimation &defile = ecran->defilement();
    ASSERT_TRUE(test::waitUntil([&] { return defile.endValue().isValid(); }));
    EXPECT_EQ(defile.duration(), LoginScreen::kDefilementMs);
    EXPECT_EQ(defile.startValue().toInt(), 0);
    const int fin = defile.endValue().toInt();
    EXPECT_GT(fin, 0);
    defile.setCurrentTime(LoginScreen::kDefilementMs / 2);
    EXPECT_GT(barre->value(), 0);
    EXPECT_LT(barre->value(), fin);
    defile.setCurrentTime(LoginScreen::kDefilementMs);
    EXPECT_EQ(barre->value(), fin);
    // The button's bottom edge is in view.
    QWidget *vue = ecran->cadre()->defilement()->viewport();
    const QPoint bas =
        ecran->boutonConnexion()->mapTo(vue, QPoint(0, ecran->boutonConnexion()->height()));
    EXPECT_LE(bas.y(), vue->height());
    BrivoMotion::setReduced(true);
}

TEST_F(LoginTest, ScreenshotsAndLayouts)
{
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        auto ecran = ouvrir(std::nullopt, taille);
        EXPECT_EQ(ecran->cadre()->compact(), taille.width() < 700);
        EXPECT_EQ(ecran->cadre()->large(), taille.width() >= 960);
        ecran->controller()->setEmail(QStringLiteral("camille"));
        test::click(ecran->boutonConnexion());
        test::pumpEvents();
        test::saveScreenshot(
            ecran.get(), QStringLiteral("login_%1x%2").arg(taille.width()).arg(taille.height()));
    }
}

}  // namespace
}  // namespace brivo::auth
