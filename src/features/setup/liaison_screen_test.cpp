// The pairing screen against the stand-in, with the Node peer as the signed-in browser; the
// poll runs on the fake clock.

#include "features/setup/liaison_screen.h"

#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/espaces/espaces_appareil.h"
#include "core/liaison/cryptographie_liaison.h"
#include "core/liaison/passages_arrivee.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_button.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "features/contrat/crochets_app.h"
#include "features/setup/arrivee/arrivee_test_support.h"
#include "features/setup/controles/fondu_enchaine.h"

namespace brivo::setup {
namespace {

class LiaisonScreenTest : public test::ArriveeFixture {
protected:
    PaireEphemere compte = paireEphemere();
    test::ServiceTokens navigateur;
    Json demande;
    QStringList allees;

    void SetUp() override
    {
        test::ArriveeFixture::SetUp();
        CrochetsApp::instance().shell.goTab = [this](const QString &l) { allees.append(l); };
        navigateur = service->mintTokens(1, 3600);
        const test::HttpResult r =
            service->request("PUT", QStringLiteral("/chat/crypto/"),
                             Json{{"public_key", compte.publique.toBase64().toStdString()},
                                  {"encrypted_private_key", "AAAA"},
                                  {"salt", "AAAA"}},
                             {{"Authorization", "Bearer " + navigateur.access.toUtf8()}});
        ASSERT_EQ(r.status, 200);
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell.goTab = nullptr;
        PassagesArrivee::setNoteSuiteGuidee(std::nullopt);
        test::ArriveeFixture::TearDown();
    }
    QString basePair;  // the browser's space (the fixture's own when empty)
    Json pair(Json e)
    {
        e["base"] = (basePair.isEmpty() ? base() : basePair).toStdString();
        e["access"] = navigateur.access.toStdString();
        e["table"] = (test::sourceTree() + "/src/core/liaison/emojis_sas.txt").toStdString();
        e["demande"] = demande;
        e["cle_compte"] = compte.privee.view().toByteArray().toBase64().toStdString();
        return test::peer(e);
    }
    // Moves the fake clock whenever the screen waits between two polls; `tour` plays the
    // browser's move first.
    void piloter(LiaisonScreen &e, const std::function<bool()> &fini,
                 const std::function<void()> &tour)
    {
        std::optional<std::int64_t> attente;
        e.observerAttente([&attente](std::int64_t ms) { attente = ms; });
        for (int n = 0; n < 50 && !fini(); ++n) {
            ASSERT_TRUE(test::waitUntil([&]() { return fini() || attente.has_value(); }));
            if (fini())
                break;
            tour();
            if (n == 0 || e.etape() == EtapeLiaison::emojis)
                photos(e, e.etape() == EtapeLiaison::emojis ? QStringLiteral("emojis")
                                                            : QStringLiteral("cle"));
            clock.advance(*std::exchange(attente, std::nullopt));
        }
    }
    static void photos(LiaisonScreen &e, const QString &nom)
    {
        const QSize avant = e.size();
        for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
            e.resize(taille);
            test::pumpEvents();
            test::saveScreenshot(&e, QStringLiteral("liaison_%1_%2x%3")
                                         .arg(nom)
                                         .arg(taille.width())
                                         .arg(taille.height()));
        }
        e.resize(avant);
    }
};

TEST_F(LiaisonScreenTest, CodeModeShowsTheSameEmojisAndReceivesTheAccountKey)
{
    demande = pair({{"etape", "ouvrir"}});
    LiaisonScreen e(
        DemandeLiaison::depuisCode(base(), qs(demande["code"].get<std::string>()).toLower()));
    e.resize(800, 600);
    e.show();
    Json vus;
    piloter(
        e, [this]() { return allees.contains(QStringLiteral("/bienvenue")); },
        [&]() {
            const Json r = pair({{"etape", "suivre"}, {"confirmer", !e.emojis().isEmpty()}});
            if (r.contains("emojis"))
                vus = r["emojis"];
        });
    ASSERT_TRUE(allees.contains(QStringLiteral("/bienvenue")));
    ASSERT_EQ(e.emojis().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.emojis()[i], qs(vus[i].get<std::string>()));
    ASSERT_TRUE(E2eeKeyService::privateKey());
    EXPECT_EQ(E2eeKeyService::privateKey()->view(), compte.privee.view());
    EXPECT_EQ(AppPreferences::getActiveServer()->url, base());
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->id, 1);
    EXPECT_FALSE(PassagesArrivee::prendreNoteSuiteGuidee());
}

TEST_F(LiaisonScreenTest, LinkModeReceivesTheKeyWithoutEmojis)
{
    demande = pair({{"etape", "ouvrir"}});
    const AnalyseLien lien = analyserLienLiaison(qs(demande["lien"].get<std::string>()));
    ASSERT_TRUE(std::holds_alternative<LienLiaison>(lien));
    LiaisonScreen e(DemandeLiaison::qr(std::get<LienLiaison>(lien)));
    e.resize(640, 480);
    e.show();
    piloter(
        e, [this]() { return allees.contains(QStringLiteral("/bienvenue")); },
        [&]() {
            pair({{"etape", "suivre"}});
        });
    ASSERT_TRUE(allees.contains(QStringLiteral("/bienvenue")));
    EXPECT_TRUE(e.emojis().isEmpty());
    EXPECT_EQ(E2eeKeyService::privateKey()->view(), compte.privee.view());
}

TEST_F(LiaisonScreenTest, ABrokenCommitmentRevokesTheSessionAndClearsItsTokens)
{
    demande = pair({{"etape", "ouvrir"}});
    LiaisonScreen e(DemandeLiaison::depuisCode(base(), qs(demande["code"].get<std::string>())));
    e.resize(1280, 800);
    e.show();
    piloter(
        e, [&]() { return e.etape() == EtapeLiaison::erreur; },
        [&]() {
            pair({{"etape", "suivre"}, {"tricher", true}});
        });
    ASSERT_EQ(e.etape(), EtapeLiaison::erreur);
    EXPECT_EQ(e.erreur(), LiaisonScreen::kCoupure);
    EXPECT_TRUE(e.emojis().isEmpty());
    photos(e, QStringLiteral("erreur"));
    const QString id = *AppPreferences::getActiveServerId();
    EXPECT_FALSE(test::runTask(SecureStorage::getAccessToken(id)));
    EXPECT_FALSE(test::runTask(SecureStorage::getRefreshToken(id)));
    EXPECT_EQ(chemins({"/accounts/appareil/deconnexion/"}).size(), 1u);
    EXPECT_FALSE(E2eeKeyService::privateKey());
    EXPECT_FALSE(allees.contains(QStringLiteral("/bienvenue")));
}

TEST_F(LiaisonScreenTest, ASecondSpaceIsAddedBesideTheActiveOne)
{
    // Signed in on the fixture's space.
    const test::ServiceTokens camille = service->mintTokens(1, 3600, true);
    const InstanceVerifiee premier = test::runTask(LiaisonService::verifierInstance(base()));
    const SavedServer actif = LiaisonService::enregistrerInstance(premier);
    AppPreferences::setActiveServerId(actif.id);
    ApiClient::updateBaseUrl(actif.url, actif.id);
    test::runTask(SecureStorage::saveTokens(camille.access, camille.refresh, actif.id));
    const UserModel moi =
        test::runTask(LiaisonService::moi(LiaisonService::clientPour(actif.url, camille.access)));
    AppSession::instance().setUser(moi);
    service->reset();  // the request log starts here

    // The browser is signed in on a second space, with its own key record.
    test::ServiceLocalProcess second;
    basePair = second.baseUrl().toString(QUrl::StripTrailingSlash);
    navigateur = second.mintTokens(1, 3600);
    ASSERT_EQ(second
                  .request("PUT", QStringLiteral("/chat/crypto/"),
                           Json{{"public_key", compte.publique.toBase64().toStdString()},
                                {"encrypted_private_key", "AAAA"},
                                {"salt", "AAAA"}},
                           {{"Authorization", "Bearer " + navigateur.access.toUtf8()}})
                  .status,
              200);
    demande = pair({{"etape", "ouvrir"}});
    // A push token is known: the added space learns where to send its notifications.
    NotificationService::instance().injecterJeton(QStringLiteral("jeton-push-liaison"));
    LiaisonScreen e(DemandeLiaison::depuisCode(basePair, qs(demande["code"].get<std::string>())));
    e.resize(800, 600);
    e.show();
    piloter(
        e, [&]() { return e.etape() == EtapeLiaison::ajoute; },
        [&]() {
            pair({{"etape", "suivre"}, {"confirmer", !e.emojis().isEmpty()}});
        });
    ASSERT_EQ(e.etape(), EtapeLiaison::ajoute);
    photos(e, QStringLiteral("ajoute"));
    ASSERT_TRUE(e.ajoute());
    // The active space, its tokens and its user are as they were.
    EXPECT_EQ(AppPreferences::getActiveServerId(), actif.id);
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), actif.url);
    EXPECT_EQ(test::runTask(SecureStorage::getAccessToken(actif.id)), camille.access);
    EXPECT_EQ(test::runTask(SecureStorage::getRefreshToken(actif.id)), camille.refresh);
    EXPECT_EQ(AppSession::instance().user()->id, moi.id);
    EXPECT_FALSE(E2eeKeyService::privateKey());
    EXPECT_TRUE(chemins({"/accounts/appareil/", "/chat/crypto/"}).empty());
    // The new space's session and key are kept for it alone.
    const QString id = e.ajoute()->id;
    EXPECT_TRUE(test::runTask(SecureStorage::getRefreshToken(id))
                    ->startsWith(ApiClient::kDeviceTokenPrefix));
    const std::optional<ChatPrivKey> cle = test::runTask(SecureStorage::chatPrivKeyDeServeur(id));
    ASSERT_TRUE(cle);
    EXPECT_EQ(cle->cle.toStdString(), compte.privee.view().toByteArray().toBase64().toStdString());
    EXPECT_EQ(cle->userId, 1);
    EXPECT_FALSE(allees.contains(QStringLiteral("/bienvenue")));
    bool inscrit = false;
    for (const Json &r : second.requestLog())
        inscrit = inscrit || r["path"] == "/notifications/device-token/";
    EXPECT_TRUE(inscrit);
    EXPECT_EQ(EspacesAppareil::instance().espaces().size(), AppPreferences::getServers().size());
    // "Ouvrir … maintenant" leaves the screen, then the app switches to the added space.
    const QString ouvrir =
        QStringLiteral("Ouvrir ") + e.ajoute()->name + QStringLiteral(" maintenant");
    BrivoButton *bouton = nullptr;
    for (auto *b : e.findChildren<BrivoButton *>())
        if (b->isVisible() && b->state().label == ouvrir)
            bouton = b;
    ASSERT_NE(bouton, nullptr);
    test::click(bouton);
    ASSERT_TRUE(test::waitUntil([&]() { return allees.contains(QStringLiteral("/")); }));
    EXPECT_EQ(AppPreferences::getActiveServerId(), id);
    EXPECT_FALSE(AppSession::instance().user().has_value());
    NotificationService::instance().reinitialiser();
}

TEST_F(LiaisonScreenTest, PairingTheActiveSpaceAgainRevokesItsPreviousDeviceSession)
{
    const test::ServiceTokens ancien = service->mintTokens(1, 3600, true);
    const InstanceVerifiee instance = test::runTask(LiaisonService::verifierInstance(base()));
    const SavedServer actif = LiaisonService::enregistrerInstance(instance);
    AppPreferences::setActiveServerId(actif.id);
    ApiClient::updateBaseUrl(actif.url, actif.id);
    test::runTask(SecureStorage::saveTokens(ancien.access, ancien.refresh, actif.id));
    AppSession::instance().setUser(
        test::runTask(LiaisonService::moi(LiaisonService::clientPour(actif.url, ancien.access))));
    service->reset();

    demande = pair({{"etape", "ouvrir"}});
    LiaisonScreen e(DemandeLiaison::qr(
        std::get<LienLiaison>(analyserLienLiaison(qs(demande["lien"].get<std::string>())))));
    e.show();
    piloter(
        e, [this]() { return allees.contains(QStringLiteral("/bienvenue")); },
        [&]() {
            pair({{"etape", "suivre"}});
        });
    ASSERT_TRUE(allees.contains(QStringLiteral("/bienvenue")));
    EXPECT_EQ(chemins({"/accounts/appareil/deconnexion/"}).size(), 1u);
    EXPECT_EQ(AppPreferences::getActiveServerId(), actif.id);
    EXPECT_NE(test::runTask(SecureStorage::getRefreshToken(actif.id)), ancien.refresh);
    EXPECT_EQ(AppSession::instance().user()->id, 1);
}

TEST_F(LiaisonScreenTest, ANonStaffAccountIsRefusedAndSignedOut)
{
    navigateur = service->mintTokens(2, 3600);  // Julien is not staff
    demande = pair({{"etape", "ouvrir"}});
    LiaisonScreen e(DemandeLiaison::depuisCode(base(), qs(demande["code"].get<std::string>())));
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeLiaison::erreur; }));
    EXPECT_EQ(e.erreur(), LiaisonScreen::kNonStaff);
    EXPECT_EQ(chemins({"/accounts/appareil/deconnexion/"}).size(), 1u);
    EXPECT_FALSE(AppPreferences::getActiveServerId());
}

TEST_F(LiaisonScreenTest, AnUnknownCodeShowsTheServiceMessage)
{
    // With motion: the failure cue plays and the step changes with its cross-fade.
    const bool reduit = BrivoMotion::reduced();
    BrivoMotion::setReduced(false);
    QStringList indices;
    BrivoHaptique::setObserver([&indices](const QString &c) { indices << c; });
    LiaisonScreen e(DemandeLiaison::depuisCode(base(), QStringLiteral("ZZZZ2222")));
    e.resize(800, 600);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeLiaison::erreur; }));
    EXPECT_EQ(e.erreur(), QStringLiteral("Ce code est introuvable ou a expiré. Vérifie les 8 "
                                         "caractères."));
    EXPECT_EQ(indices, QStringList{QStringLiteral("alerte")});
    ASSERT_NE(e.fonduEtapes(), nullptr);
    EXPECT_EQ(e.fonduEtapes()->animation().duration(), LiaisonScreen::kFonduEtapesMs);
    BrivoHaptique::setObserver(nullptr);
    BrivoMotion::setReduced(reduit);
}

}  // namespace
}  // namespace brivo::setup
