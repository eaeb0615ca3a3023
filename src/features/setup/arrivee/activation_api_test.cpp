// Activation against the stand-in over real HTTP; the rescue code is checked by opening the
// key record with it in Node.

#include "features/setup/arrivee/activation_api.h"
#include "core/crypto/recovery_phrase.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "features/setup/arrivee/arrivee_test_support.h"

namespace brivo::setup {
namespace {

const QString kJetonDemo = QStringLiteral("lea.") + QString(64, QLatin1Char('a'));

TEST(ActivationLiens, LinkAndQueryForms)
{
    const QString j = QStringLiteral("Ab_-9.") + QString(64, QLatin1Char('f'));
    const struct {
        const char *nom;
        QString lien;
        std::optional<QString> adresse;
    } cas[] = {
        {"link", "https://e.fr/admin/activer/" + j, "https://e.fr"},
        {"final slash", "https://e.fr/admin/activer/" + j + "/", "https://e.fr"},
        {"third segment", "https://e.fr/admin/activer/" + j + "/x", {}},
        {"no token", "https://e.fr/admin/activer/", {}},
        {"browser page", "https://e.fr/admin/activer/" + j + "/?navigateur=1", {}},
        {"browser flag 0", "https://e.fr/admin/activer/" + j + "/?navigateur=0", "https://e.fr"},
        {"upper-case hex", "https://e.fr/admin/activer/a." + QString(64, 'F'), {}},
        {"63 digits", "https://e.fr/admin/activer/a." + QString(63, 'a'), {}},
        {"65 digits", "https://e.fr/admin/activer/a." + QString(65, 'a'), {}},
        {"https other port", "https://e.fr:8443/admin/activer/" + j, "https://e.fr:8443"},
        {"https default port", "https://e.fr:443/admin/activer/" + j, "https://e.fr"},
        {"http loopback port 80", "http://127.0.0.1:80/admin/activer/" + j, "http://127.0.0.1"},
        {"http elsewhere", "http://e.fr/admin/activer/" + j, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const std::optional<DemandeActivation> d = analyserLienActivation(QUrl(c.lien));
        ASSERT_EQ(d.has_value(), c.adresse.has_value());
        if (d) {
            EXPECT_EQ(d->adresse, *c.adresse);
            EXPECT_EQ(d->pageNavigateur(),
                      *c.adresse + "/admin/activer/" + d->jeton.value_or("") + "/?navigateur=1");
        }
    }
    EXPECT_TRUE(demandeActivationDepuis(QStringLiteral("https://e.fr/x"), j));
    EXPECT_FALSE(demandeActivationDepuis(QString(), j));
    EXPECT_FALSE(demandeActivationDepuis(QStringLiteral("ftp://e.fr"), j));
    EXPECT_FALSE(demandeActivationDepuis(QStringLiteral("https://e.fr"), QStringLiteral("a.b")));
    const DemandeActivation reprise{QStringLiteral("https://e.fr"), {}, {}, {}};
    EXPECT_FALSE(reprise.pageNavigateur());
}

class ActivationApiTest : public test::ArriveeFixture {};

TEST_F(ActivationApiTest, ActivatesAndTheRescueCodeOpensTheKeyRecordInNode)
{
    const InstanceVerifiee instance = test::runTask(LiaisonService::verifierInstance(base()));
    const InfosActivation infos = test::runTask(ActivationApi::consulter(instance.url, kJetonDemo));
    EXPECT_EQ(infos.prenom, QStringLiteral("Léa"));
    EXPECT_EQ(infos.chiffrementMin, 10);
    EXPECT_EQ(infos.aidesMotDePasse.size(), 2);

    const RefusActivation saisie = echec<RefusActivation>(ActivationApi::poserMotDePasse(
        instance.url, kJetonDemo, QStringLiteral("court"), QStringLiteral("autre")));
    EXPECT_EQ(saisie.code(), QStringLiteral("saisie"));
    EXPECT_EQ(saisie.message().split(QLatin1Char('\n')).size(), 2);
    EXPECT_FALSE(saisie.definitif());

    const SessionActivation session = test::runTask(
        ActivationApi::poserMotDePasse(instance.url, kJetonDemo, QStringLiteral("connexion-2026"),
                                       QStringLiteral("connexion-2026")));
    EXPECT_TRUE(session.refresh.startsWith(ApiClient::kDeviceTokenPrefix));
    EXPECT_EQ(session.email, QStringLiteral("lea.martin@brivo-demo.fr"));

    ClesPreparees cles =
        test::runTask(E2eeKeyService::preparerCles(QStringLiteral("chiffre-moi-bien")));
    const QStringList code = cles.recoverySequence;
    const QByteArray privee = cles.privateKey.view().toByteArray();
    ASSERT_EQ(code.size(), 20);
    test::runTask(ActivationApi::terminer(instance, session, std::move(cles)));

    const std::optional<SavedServer> active = AppPreferences::getActiveServer();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->url, instance.url);
    EXPECT_EQ(test::runTask(SecureStorage::getRefreshToken(active->id)), session.refresh);
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->email, session.email);
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    EXPECT_EQ(
        test::ArriveeFixture::chemins({"/api/v1/activation/", "/chat/crypto/", "/accounts/me/"}),
        (std::vector<std::string>{"GET /api/v1/activation/",
                                  "POST /api/v1/activation/mot-de-passe/",
                                  "POST /api/v1/activation/mot-de-passe/", "PUT /chat/crypto/",
                                  "POST /api/v1/activation/chiffrement/",
                                  "POST /api/v1/activation/fin/", "GET /accounts/me/"}));

    const Json ouvert = test::peer({{"etape", "fiche"},
                                    {"base", base().toStdString()},
                                    {"access", session.access.toStdString()},
                                    {"phrase", phraseDeSequence(code).toStdString()}});
    EXPECT_EQ(ouvert.value("privee", std::string()), privee.toBase64().toStdString());
    EXPECT_TRUE(ouvert.value("publique_ok", false));

    // The link has served: consulting it again is a definitive refusal.
    const RefusActivation deja =
        echec<RefusActivation>(ActivationApi::consulter(instance.url, kJetonDemo));
    EXPECT_TRUE(deja.definitif());
    EXPECT_EQ(deja.code(), QStringLiteral("deja_active"));
}

TEST_F(ActivationApiTest, ResumedActivationOpensADeviceSession)
{
    const InstanceVerifiee instance = test::runTask(LiaisonService::verifierInstance(base()));
    test::runTask(ActivationApi::poserMotDePasse(instance.url, kJetonDemo,
                                                 QStringLiteral("connexion-2026"),
                                                 QStringLiteral("connexion-2026")));
    const SessionActivation s = test::runTask(
        ActivationApi::reprendre(instance.url, QStringLiteral("lea.martin@brivo-demo.fr"),
                                 QStringLiteral("connexion-2026")));
    EXPECT_TRUE(s.refresh.startsWith(ApiClient::kDeviceTokenPrefix));
    EXPECT_GT(s.user, 0);
    const RefusActivation faux = echec<RefusActivation>(ActivationApi::reprendre(
        instance.url, QStringLiteral("lea.martin@brivo-demo.fr"), QStringLiteral("non")));
    EXPECT_EQ(faux.code(), QStringLiteral("identifiants"));
}

TEST_F(ActivationApiTest, EachFailureRowHasItsTextAndCode)
{
    const struct {
        const char *nom;
        Json panne;  // empty: the service is stopped
        QString message;
        QString code;
        bool definitif;
    } cas[] = {
        {"no answer",
         {{"kind", "drop"}, {"times", 5}},
         RefusActivation::kInjoignable,
         "reseau",
         false},
        {"502 without detail",
         {{"kind", "refusal"}, {"status", 502}, {"body", {{"x", 1}}}},
         RefusActivation::kPassager,
         "reseau",
         false},
        {"field errors",
         {{"kind", "refusal"}, {"status", 400}, {"body", {{"erreurs", {"Un.", "Deux."}}}}},
         "Un.\nDeux.",
         "saisie",
         false},
        {"detail with code",
         {{"kind", "refusal"},
          {"status", 410},
          {"body", {{"detail", "Expiré."}, {"code", "expire"}}}},
         "Expiré.",
         "expire",
         true},
        {"detail without code",
         {{"kind", "refusal"}, {"status", 403}, {"body", {{"detail", "Non."}}}},
         "Non.",
         "refus",
         false},
        {"400 without body",
         {{"kind", "refusal"}, {"status", 400}, {"body", Json::array()}},
         RefusActivation::kEchec,
         "reseau",
         false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Json panne = c.panne;
        panne["path_prefix"] = "/api/v1/activation/";
        service->addFault(panne);
        const RefusActivation r =
            echec<RefusActivation>(ActivationApi::consulter(base(), kJetonDemo));
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.definitif(), c.definitif);
        service->reset();
    }
    // A time-out is no answer too.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/activation/"}});
    const RefusActivation lent = echecSansReponse<RefusActivation>(
        ActivationApi::consulter(base(), kJetonDemo), "/api/v1/activation/");
    EXPECT_EQ(lent.message(), RefusActivation::kInjoignable);
    EXPECT_EQ(lent.code(), QStringLiteral("reseau"));
    // A server check that fails keeps its own message, as a passing failure.
    const RefusActivation liaison = RefusActivation::depuis(std::make_exception_ptr(
        RefusLiaison(QStringLiteral("instance"), LiaisonService::refusInstance())));
    EXPECT_EQ(liaison.message(), LiaisonService::refusInstance());
    EXPECT_EQ(liaison.code(), QStringLiteral("reseau"));
    EXPECT_EQ(RefusActivation::depuis(std::make_exception_ptr(std::runtime_error("x"))).message(),
              RefusActivation::kEchec);
}

}  // namespace
}  // namespace brivo::setup
