// Invitations against the stand-in over real HTTP: reading, account creation with its device
// session, adoption on the active server and beside it on a second server.

#include "features/setup/arrivee/invitation_service.h"
#include "core/espaces/espaces_appareil.h"
#include "core/liaison/passages_arrivee.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "features/setup/arrivee/arrivee_test_support.h"

namespace brivo::setup {
namespace {

const QString kHugo = QStringLiteral("invitation-demo-hugo-0001");

TEST(InvitationLiens, AppSchemeAndWebForms)
{
    const QString t = QString(20, QLatin1Char('a'));
    const struct {
        const char *nom;
        QString lien;
        std::optional<QString> origine;
    } cas[] = {
        {"scheme", "dadididi://invitation?hote=https%3A%2F%2Fe.fr%3A443%2F&t=" + t, "https://e.fr"},
        {"scheme port", "dadididi://invitation?hote=https://e.fr:8443&t=" + t, "https://e.fr:8443"},
        {"scheme loopback http", "dadididi://invitation?hote=http://127.0.0.1:9&t=" + t,
         "http://127.0.0.1:9"},
        {"scheme http elsewhere", "dadididi://invitation?hote=http://e.fr&t=" + t, {}},
        {"scheme ftp", "dadididi://invitation?hote=ftp://e.fr&t=" + t, {}},
        {"scheme empty host", "dadididi://invitation?hote=https://&t=" + t, {}},
        {"scheme no token", "dadididi://invitation?hote=https://e.fr", {}},
        {"token 19", "dadididi://invitation?hote=https://e.fr&t=" + t.left(19), {}},
        {"token 100", "dadididi://invitation?hote=https://e.fr&t=" + QString(100, 'b'),
         "https://e.fr"},
        {"token 101", "dadididi://invitation?hote=https://e.fr&t=" + QString(101, 'b'), {}},
        {"token with a dot", "dadididi://invitation?hote=https://e.fr&t=" + t + ".", {}},
        {"token with =", "https://e.fr/invite/" + t + "=", {}},
        {"web", "https://e.fr/invite/" + t, "https://e.fr"},
        {"web final slash", "https://e.fr/invite/" + t + "/", "https://e.fr"},
        {"web browser page", "https://e.fr/invite/" + t + "/?navigateur=1", {}},
        {"web third segment", "https://e.fr/invite/" + t + "/x", {}},
        {"web http elsewhere", "http://e.fr/invite/" + t, {}},
        {"other host", "dadididi://connecter?hote=https://e.fr&t=" + t, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const std::optional<DemandeInvitation> d = analyserLienInvitation(QUrl(c.lien));
        ASSERT_EQ(d.has_value(), c.origine.has_value());
        if (d) {
            EXPECT_EQ(d->origine, *c.origine);
        }
    }
    EXPECT_EQ(analyserLienInvitation(QUrl("https://e.fr/invite/" + t))->pageNavigateur(),
              "https://e.fr/invite/" + t + "/?navigateur=1");
    EXPECT_FALSE(demandeInvitationDepuis(QString(), t));
}

TEST(InvitationLiens, InfosReadTolerantly)
{
    const InfosInvitation vide = InfosInvitation::fromJson(Json::object());
    EXPECT_EQ(vide.motDePasseMin, 8);
    EXPECT_FALSE(vide.ndaRequis);
    EXPECT_FALSE(vide.role);
    const InfosInvitation i = InfosInvitation::fromJson(
        {{"projets", {"A", 3, nullptr}}, {"nda_requis", "true"}, {"mot_de_passe_min", 12.7}});
    EXPECT_EQ(i.projets, (QStringList{"A", "3", "null"}));
    EXPECT_FALSE(i.ndaRequis);
    EXPECT_EQ(i.motDePasseMin, 12);
    EXPECT_TRUE(InfosInvitation::fromJson({{"nda_requis", true}}).ndaRequis);
}

class InvitationTest : public test::ArriveeFixture {
protected:
    void TearDown() override
    {
        PassagesArrivee::effacerAccueilEquipe();
        PassagesArrivee::setNoteSuiteGuidee(std::nullopt);
        test::ArriveeFixture::TearDown();
    }
    // Reads, creates the account and reads the user, as the screen does.
    std::tuple<InstanceVerifiee, PaireJetons, UserModel> creer(test::ServiceLocalProcess &s,
                                                               const QString &jeton)
    {
        const InstanceVerifiee instance = test::runTask(
            LiaisonService::verifierInstance(s.baseUrl().toString(QUrl::StripTrailingSlash)));
        const InfosInvitation infos =
            test::runTask(InvitationService::consulter(instance.url, jeton));
        EXPECT_FALSE(infos.email.isEmpty());
        const PaireJetons jetons = test::runTask(
            InvitationService::accepter(instance.url, jeton, QStringLiteral("mot-de-passe-long"),
                                        QStringLiteral("Petit"), QStringLiteral("Hugo")));
        const UserModel user = test::runTask(
            LiaisonService::moi(LiaisonService::clientPour(instance.url, jetons.access)));
        return {instance, jetons, user};
    }
};

TEST_F(InvitationTest, AdoptedOnTheActiveServerWithADeviceSession)
{
    auto [instance, jetons, user] = creer(*service, kHugo);
    EXPECT_TRUE(jetons.refresh.startsWith(ApiClient::kDeviceTokenPrefix));
    EXPECT_EQ(user.firstName, QStringLiteral("Hugo"));
    const auto [issue, saved] = test::runTask(InvitationService::adopter(instance, jetons, user));
    EXPECT_EQ(issue, IssueAdoption::Active);
    EXPECT_EQ(AppPreferences::getActiveServerId(), saved.id);
    EXPECT_EQ(test::runTask(SecureStorage::getRefreshToken(saved.id)), jetons.refresh);
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->email, user.email);
    EXPECT_EQ(PassagesArrivee::prendreNoteSuiteGuidee(), InvitationService::kNoteSansCle);
    EXPECT_FALSE(PassagesArrivee::prendreNoteSuiteGuidee());
    EXPECT_TRUE(PassagesArrivee::accueilEquipeEnAttente());
    EXPECT_EQ(PassagesArrivee::serveurAccueilEquipe(), saved.id);
    EXPECT_EQ(
        chemins({"/api/v1/users/", "/accounts/"}),
        (std::vector<std::string>{"POST /api/v1/users/invitations/consulter/",
                                  "POST /api/v1/users/invitations/accepter/",
                                  "POST /accounts/appareil/enregistrer/", "GET /accounts/me/"}));
}

TEST_F(InvitationTest, ASecondServerIsAddedBesideTheActiveOne)
{
    // Signed in on the first server.
    const test::ServiceTokens camille = service->mintTokens(1, 3600, true);
    const InstanceVerifiee premier = test::runTask(LiaisonService::verifierInstance(base()));
    const SavedServer actif = LiaisonService::enregistrerInstance(premier);
    AppPreferences::setActiveServerId(actif.id);
    ApiClient::updateBaseUrl(actif.url, actif.id);
    test::runTask(SecureStorage::saveTokens(camille.access, camille.refresh, actif.id));
    const UserModel moi =
        test::runTask(LiaisonService::moi(LiaisonService::clientPour(actif.url, camille.access)));
    AppSession::instance().setUser(moi);

    test::ServiceLocalProcess second;
    auto [instance, jetons, user] = creer(second, kHugo);
    // A push token is known: the second server learns where to send its notifications.
    NotificationService::instance().injecterJeton(QStringLiteral("jeton-push-invitation"));
    const auto [issue, saved] = test::runTask(InvitationService::adopter(instance, jetons, user));
    bool inscrit = false;
    for (const Json &r : second.requestLog())
        inscrit = inscrit
                  || (r["path"] == "/notifications/device-token/"
                      && r["headers"].value("Authorization", std::string())
                             == "Bearer " + jetons.access.toStdString());
    EXPECT_TRUE(inscrit);
    EXPECT_EQ(EspacesAppareil::instance().espaces().size(), 2);
    NotificationService::instance().reinitialiser();
    EXPECT_EQ(issue, IssueAdoption::Ajoute);
    EXPECT_NE(saved.id, actif.id);
    EXPECT_EQ(AppPreferences::getActiveServerId(), actif.id);
    EXPECT_EQ(ApiClient::clientPrincipal()->baseUrl(), actif.url);
    EXPECT_EQ(test::runTask(SecureStorage::getRefreshToken(actif.id)), camille.refresh);
    EXPECT_EQ(test::runTask(SecureStorage::getAccessToken(actif.id)), camille.access);
    EXPECT_EQ(AppSession::instance().user()->id, moi.id);
    EXPECT_EQ(test::runTask(SecureStorage::getRefreshToken(saved.id)), jetons.refresh);
    EXPECT_EQ(AppPreferences::getServers().size(), 2);
    EXPECT_EQ(PassagesArrivee::serveurAccueilEquipe(), saved.id);
    EXPECT_FALSE(PassagesArrivee::prendreNoteSuiteGuidee());
    // Nothing reached the active server during the adoption.
    EXPECT_TRUE(chemins({"/api/v1/users/", "/accounts/appareil/"}).empty());
}

TEST_F(InvitationTest, EachFailureRowHasItsTextAndCode)
{
    const struct {
        const char *nom;
        const char *chemin;
        Json panne;
        QString message;
        QString code;
        bool final;
    } cas[] = {
        {"no answer",
         "consulter",
         {{"kind", "drop"}, {"times", 5}},
         RefusInvitation::kInjoignable,
         "reseau",
         false},
        {"404 with detail",
         "consulter",
         {{"kind", "refusal"}, {"status", 404}, {"body", {{"detail", "Pas là."}, {"code", "x"}}}},
         RefusInvitation::kIntrouvable,
         "introuvable",
         true},
        {"detail and code",
         "accepter",
         {{"kind", "refusal"},
          {"status", 400},
          {"body", {{"detail", "Expirée."}, {"code", "expiree"}}}},
         "Expirée.",
         "expiree",
         true},
        {"detail list",
         "accepter",
         {{"kind", "refusal"}, {"status", 400}, {"body", {{"detail", {"Trop court.", "Autre."}}}}},
         "Trop court.",
         "refus",
         false},
        {"detail without code",
         "accepter",
         {{"kind", "refusal"}, {"status", 403}, {"body", {{"detail", "Non."}}}},
         "Non.",
         "refus",
         false},
        {"503",
         "consulter",
         {{"kind", "unavailable"}},
         RefusInvitation::kPassager,
         "reseau",
         false},
        {"400 bare",
         "consulter",
         {{"kind", "refusal"}, {"status", 400}, {"body", Json::array()}},
         RefusInvitation::kEchec,
         "reseau",
         false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Json panne = c.panne;
        panne["path_prefix"] = std::string("/api/v1/users/invitations/") + c.chemin;
        service->addFault(panne);
        const RefusInvitation r =
            std::string_view(c.chemin) == "consulter"
                ? echec<RefusInvitation>(InvitationService::consulter(base(), kHugo))
                : echec<RefusInvitation>(
                    InvitationService::accepter(base(), kHugo, QStringLiteral("mot-de-passe-long"),
                                                QStringLiteral("P"), QStringLiteral("H")));
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.final(), c.final);
        service->reset();
    }
    // A time-out is no answer too.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/users/invitations/"}});
    const RefusInvitation lent = echecSansReponse<RefusInvitation>(
        InvitationService::consulter(base(), kHugo), "/api/v1/users/invitations/");
    EXPECT_EQ(lent.message(), RefusInvitation::kInjoignable);
    EXPECT_EQ(lent.code(), QStringLiteral("reseau"));
    service->reset();
    // The service's own refusals: a second acceptance, a password it finds too short.
    creer(*service, kHugo);
    const RefusInvitation deja =
        echec<RefusInvitation>(InvitationService::consulter(base(), kHugo));
    EXPECT_EQ(deja.code(), QStringLiteral("deja_acceptee"));
    const RefusInvitation court = echec<RefusInvitation>(InvitationService::accepter(
        base(), QStringLiteral("invitation-demo-ines-0002"), QStringLiteral("court"),
        QStringLiteral("R"), QStringLiteral("I")));
    EXPECT_EQ(court.code(), QStringLiteral("refus"));
    EXPECT_FALSE(court.final());
}

TEST_F(InvitationTest, AFailedDeviceExchangeKeepsTheAccountTokens)
{
    service->addFault(
        {{"kind", "unavailable"}, {"path_prefix", "/accounts/appareil/enregistrer/"}});
    const PaireJetons jetons = test::runTask(
        InvitationService::accepter(base(), kHugo, QStringLiteral("mot-de-passe-long"),
                                    QStringLiteral("Petit"), QStringLiteral("Hugo")));
    EXPECT_FALSE(jetons.access.isEmpty());
    EXPECT_FALSE(jetons.refresh.startsWith(ApiClient::kDeviceTokenPrefix));
}

}  // namespace
}  // namespace brivo::setup
