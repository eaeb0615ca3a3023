// The receiving side of a pairing against the stand-in over real HTTP, with the Node peer
// (tweetnacl) playing the signed-in browser; the poll runs on the fake clock.

#include "core/liaison/reception_cle.h"
#include "core/crypto/liaison_service.h"
#include "core/liaison/cryptographie_liaison.h"
#include "core/liaison/liaison_appareil.h"
#include "core/liaison/lien_liaison.h"
#include "core/realtime/stand_in_session_test_support.h"

#include <QCoreApplication>

#include <sodium.h>

namespace brivo {
namespace {

using namespace textes_liaison;

class ReceptionCleTest : public test::StandInSessionFixture {
protected:
    PaireEphemere compte = paireEphemere();
    test::ServiceTokens navigateur;
    Json demande;
    std::optional<IssueReception> issue;
    std::vector<std::int64_t> attentes;
    std::optional<std::int64_t> enAttente;
    QStringList emojis;
    std::optional<SecretBytes> recue;
    int coupures = 0;

    void SetUp() override
    {
        test::StandInSessionFixture::SetUp();
        navigateur = service->mintTokens(1, 3600);
        const test::HttpResult r =
            service->request("PUT", QStringLiteral("/chat/crypto/"),
                             Json{{"public_key", compte.publique.toBase64().toStdString()},
                                  {"encrypted_private_key", "AAAA"},
                                  {"salt", "AAAA"}},
                             {{"Authorization", "Bearer " + navigateur.access.toUtf8()}});
        ASSERT_EQ(r.status, 200);
    }

    Json pair(Json entree)
    {
        entree["base"] = service->baseUrl().toString(QUrl::StripTrailingSlash).toStdString();
        entree["access"] = navigateur.access.toStdString();
        entree["table"] = BRIVO_LIAISON_DIR "/emojis_sas.txt";
        entree["demande"] = demande;
        if (!entree.contains("cle_compte"))
            entree["cle_compte"] =
                QByteArray(compte.privee.view().toByteArray()).toBase64().toStdString();
        const QByteArray out = test::runNodePeer(
            QStringLiteral(BRIVO_PEERS_DIR "/../liaison_peer.js"),
            QByteArray::fromStdString(entree.dump()), QStringLiteral(BRIVO_PEERS_DIR));
        return Json::parse(out.toStdString(), nullptr, false);
    }

    // The browser opens a request; this computer claims it by link or by code.
    ReceptionCle reclamer(bool parCode, Json ouverture = Json::object())
    {
        ouverture["etape"] = "ouvrir";
        demande = pair(ouverture);
        EXPECT_TRUE(demande.is_object());
        const std::shared_ptr<HttpClient> anonyme =
            LiaisonService::clientPour(service->baseUrl().toString());
        std::optional<QString> code, jeton;
        if (parCode)
            code = qs(demande["code"].get<std::string>()).toLower();  // as typed
        else
            jeton = qs(demande["jeton"].get<std::string>());
        const SessionLiee session = test::runTask(LiaisonAppareil::lier(anonyme, code, jeton));
        EXPECT_EQ(session.mode, parCode ? QStringLiteral("code") : QStringLiteral("qr"));
        ReceptionCle r;
        r.client = LiaisonService::clientPour(service->baseUrl().toString(), session.access);
        r.session = session;
        if (!parCode) {
            const AnalyseLien lien = analyserLienLiaison(qs(demande["lien"].get<std::string>()));
            EXPECT_TRUE(std::holds_alternative<LienLiaison>(lien));
            r.secret = std::get<LienLiaison>(lien).secret;
        }
        r.etapeEmojis = [this](QStringList e) { emojis = std::move(e); };
        r.garderCle = [this](SecretBytes cle) -> QCoro::Task<void> {
            recue = std::move(cle);
            co_return;
        };
        r.couperPourSecurite = [this]() -> QCoro::Task<void> {
            ++coupures;
            co_return;
        };
        return r;
    }

    // Runs the wait; `tour` is called at each wait (before the clock moves on).
    void derouler(ReceptionCle r, const std::function<void(int)> &tour = {}, int maxTours = 700)
    {
        r.attente = [this](std::int64_t ms) {
            attentes.push_back(ms);
            enAttente = ms;
        };
        auto lancer = [](ReceptionCle rc, std::optional<IssueReception> *out) -> QCoro::Task<> {
            *out = co_await recevoirCle(std::move(rc));
        };
        QCoro::Task<> tache = lancer(std::move(r), &issue);
        for (int n = 0; n < maxTours && !issue; ++n) {
            ASSERT_TRUE(test::waitUntil([this]() { return issue || enAttente; }));
            if (issue)
                break;
            const std::int64_t ms = *std::exchange(enAttente, std::nullopt);
            if (tour)
                tour(n);
            clock.advance(ms);
        }
        ASSERT_TRUE(test::waitUntil([this]() { return issue.has_value(); }));
    }

    std::size_t sondages() { return logged("/accounts/appareil/liaison/").size() - posts(); }
    std::size_t posts()
    {
        std::size_t n = 0;
        for (const Json &r : logged("/accounts/appareil/liaison/"))
            n += r["method"] == "POST";
        return n;
    }
    std::string etatDemande()
    {
        return service
            ->request("GET",
                      QStringLiteral("/api/v1/compte/liaisons/%1/")
                          .arg(demande["id"].get<std::int64_t>()),
                      std::nullopt, {{"Authorization", "Bearer " + navigateur.access.toUtf8()}})
            .json.value("etat", std::string());
    }
};

TEST_F(ReceptionCleTest, LinkModeReceivesTheAccountKeyWithoutEmojis)
{
    derouler(reclamer(false), [this](int) { pair({{"etape", "suivre"}}); });
    ASSERT_TRUE(issue->continuer);
    EXPECT_FALSE(issue->note);
    ASSERT_TRUE(recue);
    EXPECT_EQ(recue->view(), compte.privee.view());
    EXPECT_TRUE(emojis.isEmpty());
    EXPECT_TRUE(logged("/accounts/appareil/liaison/cle-telephone/").empty());
    EXPECT_EQ(etatDemande(), "terminee");
}

TEST_F(ReceptionCleTest, CodeModeShowsTheSameEmojisAndReceivesTheKey)
{
    Json vus;
    derouler(reclamer(true), [&](int) {
        const Json r = pair({{"etape", "suivre"}, {"confirmer", !emojis.isEmpty()}});
        if (r.contains("emojis"))
            vus = r["emojis"];
    });
    ASSERT_TRUE(issue->continuer);
    EXPECT_FALSE(issue->note);
    ASSERT_EQ(emojis.size(), 4);
    ASSERT_EQ(vus.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(emojis[i], qs(vus[i].get<std::string>()));
    ASSERT_TRUE(recue);
    EXPECT_EQ(recue->view(), compte.privee.view());
    EXPECT_EQ(etatDemande(), "terminee");
}

TEST_F(ReceptionCleTest, BrokenCommitmentCutsTheSessionAndShowsNoEmojis)
{
    derouler(reclamer(true), [this](int) { pair({{"etape", "suivre"}, {"tricher", true}}); });
    EXPECT_FALSE(issue->continuer);
    EXPECT_FALSE(issue->note);
    EXPECT_EQ(coupures, 1);
    EXPECT_TRUE(emojis.isEmpty());
    EXPECT_FALSE(recue);
}

TEST_F(ReceptionCleTest, RefusedEmojisEndTheWaitWithTheInterruptionNote)
{
    derouler(reclamer(true), [this](int) {
        pair({{"etape", "suivre"}, {"refuser", !emojis.isEmpty()}});
    });
    EXPECT_TRUE(issue->continuer);
    EXPECT_EQ(issue->note, kInterrompue);
    EXPECT_FALSE(recue);
}

TEST_F(ReceptionCleTest, AKeyOfAnotherAccountIsRefusedAndAcknowledgedAsSuch)
{
    const PaireEphemere autre = paireEphemere();
    const std::string autreB64 = autre.privee.view().toByteArray().toBase64().toStdString();
    derouler(reclamer(false), [&](int) { pair({{"etape", "suivre"}, {"cle_compte", autreB64}}); });
    EXPECT_TRUE(issue->continuer);
    EXPECT_EQ(issue->note, kCleEtrangere);
    EXPECT_FALSE(recue);
    EXPECT_EQ(etatDemande(), "echec");
}

TEST_F(ReceptionCleTest, CodeWithoutCommitmentSkipsTheTransfer)
{
    derouler(reclamer(true, {{"sans_engagement", true}}));
    EXPECT_TRUE(issue->continuer);
    EXPECT_EQ(issue->note, kSansEngagement);
    EXPECT_TRUE(logged("/accounts/appareil/liaison/cle-telephone/").empty());
}

TEST_F(ReceptionCleTest, AccountWithoutKeyTransfersNothing)
{
    service->request("PUT", QStringLiteral("/chat/crypto/"), std::nullopt);  // nothing changes
    navigateur = service->mintTokens(2, 3600);  // user 2 has no key record
    derouler(reclamer(false));
    EXPECT_EQ(issue->note, kSansCle);
    EXPECT_EQ(sondages(), 0u);
}

TEST_F(ReceptionCleTest, PollsEverySecondTwoAfterAPassingFailureAndStopsOn401)
{
    ReceptionCle r = reclamer(false);
    service->addFault({{"kind", "unavailable"},
                       {"method", "GET"},
                       {"path_prefix", "/accounts/appareil/liaison/"}});
    derouler(std::move(r), [this](int n) {
        if (n == 2)
            service->addFault({{"kind", "expired_token"},
                               {"method", "GET"},
                               {"path_prefix", "/accounts/appareil/liaison/"}});
    });
    EXPECT_FALSE(issue->continuer);
    EXPECT_EQ(attentes, (std::vector<std::int64_t>{2000, 1000, 1000}));
}

TEST_F(ReceptionCleTest, AbandonAndClosingAreCheckedAtEveryTurn)
{
    bool abandon = false;
    ReceptionCle r = reclamer(false);
    r.abandon = [&abandon]() { return abandon; };
    derouler(std::move(r), [&](int n) { abandon = n == 2; });
    EXPECT_EQ(issue->note, kAbandon);
    EXPECT_EQ(sondages(), 3u);

    issue.reset();
    attentes.clear();
    bool montre = true;
    ReceptionCle r2 = reclamer(false);
    r2.montre = [&montre]() { return montre; };
    const std::size_t avant = sondages();
    derouler(std::move(r2), [&](int n) { montre = n != 1; });
    EXPECT_TRUE(issue->continuer);
    EXPECT_FALSE(issue->note);
    EXPECT_EQ(sondages() - avant, 2u);
}

TEST_F(ReceptionCleTest, GivesUpAfterSixHundredSeconds)
{
    const std::int64_t debut = clock.elapsedMs();
    derouler(reclamer(false));
    EXPECT_EQ(issue->note, kTropTard);
    EXPECT_EQ(clock.elapsedMs() - debut, ReceptionCle::kDureeMaxMs);
    EXPECT_EQ(attentes.size(), 600u);
}

TEST_F(ReceptionCleTest, RecordGoneMeansTheLinkingIsOver)
{
    ReceptionCle r = reclamer(false);
    service->addFault({{"kind", "refusal"},
                       {"method", "GET"},
                       {"path_prefix", "/accounts/appareil/liaison/"},
                       {"status", 404},
                       {"body", {{"detail", "Aucune liaison en cours."}}}});
    derouler(std::move(r));
    EXPECT_TRUE(issue->continuer);
    EXPECT_EQ(issue->note, kPlusEnCours);
}

TEST_F(ReceptionCleTest, ClaimingTwiceOrAnUnknownCodeIsRefused)
{
    ReceptionCle r = reclamer(true);
    const std::shared_ptr<HttpClient> anonyme =
        LiaisonService::clientPour(service->baseUrl().toString());
    for (const QString &code :
         {qs(demande["code"].get<std::string>()), QStringLiteral("ZZZZ2222")}) {
        try {
            test::runTask(LiaisonAppareil::lier(anonyme, code, std::nullopt));
            ADD_FAILURE() << "claimed";
        } catch (const RefusLiaison &refus) {
            EXPECT_TRUE(refus.code() == QLatin1String("deja_utilise")
                        || refus.code() == QLatin1String("introuvable"))
                << refus.code().toStdString();
        }
    }
    service->addFault(
        {{"kind", "drop"}, {"times", 5}, {"path_prefix", "/accounts/appareil/lier/"}});
    try {
        test::runTask(LiaisonAppareil::lier(anonyme, QStringLiteral("ABCDEFGH"), std::nullopt));
        ADD_FAILURE() << "claimed";
    } catch (const RefusLiaison &refus) {
        EXPECT_EQ(refus.code(), QStringLiteral("reseau"));
        EXPECT_EQ(refus.message(), RefusLiaison::kReseau);
    }
}

TEST_F(ReceptionCleTest, EachLinkingFailureGivesItsRefusal)
{
    const std::shared_ptr<HttpClient> anonyme =
        LiaisonService::clientPour(service->baseUrl().toString());
    const struct {
        const char *nom;
        Json panne;
        QString code;
        QString message;
    } cas[] = {
        {"no answer", {{"kind", "drop"}, {"times", 5}}, "reseau", RefusLiaison::kReseau},
        {"500 without detail",
         {{"kind", "refusal"}, {"status", 500}, {"body", Json::array()}},
         "http_500",
         "Ton espace Brivo DAV a répondu par une erreur (500). Réessaie dans un instant."},
        {"detail and code",
         {{"kind", "refusal"},
          {"status", 409},
          {"body", {{"detail", "Déjà servi."}, {"code", "deja"}}}},
         "deja",
         "Déjà servi."},
        {"detail alone",
         {{"kind", "refusal"}, {"status", 403}, {"body", {{"detail", "Non."}}}},
         "erreur",
         "Non."},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Json panne = c.panne;
        panne["path_prefix"] = "/accounts/appareil/lier/";
        service->addFault(panne);
        try {
            test::runTask(LiaisonAppareil::lier(anonyme, QStringLiteral("ABCDEFGH"), std::nullopt));
            ADD_FAILURE() << "claimed";
        } catch (const RefusLiaison &r) {
            EXPECT_EQ(r.code(), c.code);
            EXPECT_EQ(r.message(), c.message);
        }
        service->reset();
    }
    // A time-out is no answer either.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/accounts/appareil/lier/"}});
    std::optional<RefusLiaison> refus;
    bool fini = false;
    auto lancer = [](std::shared_ptr<HttpClient> c, std::optional<RefusLiaison> *r,
                     bool *f) -> QCoro::Task<> {
        try {
            co_await LiaisonAppareil::lier(std::move(c), QStringLiteral("ABCDEFGH"), std::nullopt);
        } catch (const RefusLiaison &x) {
            *r = x;
        }
        *f = true;
    };
    QCoro::Task<> t = lancer(anonyme, &refus, &fini);
    ASSERT_TRUE(test::waitUntil([this]() { return !logged("/accounts/appareil/lier/").empty(); }));
    clock.advance(31000);
    ASSERT_TRUE(test::waitUntil([&fini]() { return fini; }));
    service->release();
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->code(), QStringLiteral("reseau"));
}

}  // namespace
}  // namespace brivo
