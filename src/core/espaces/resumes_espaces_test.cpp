// Summaries of the saved servers against the stand-in: one request per refresh in flight,
// the session states, the fallback of older servers and the cache across a restart.

#include "core/espaces/resumes_espaces.h"

#include "core/realtime/stand_in_session_test_support.h"

namespace brivo {
namespace {

using test::runTask;

class ResumesEspacesTest : public test::StandInSessionFixture {
protected:
    ResumesEspaces &resumes = ResumesEspaces::instance();
    SavedServer active;
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        resumes.resetForTests();
        active = savedServer(serverId, service->baseUrl().toString());
    }
    void TearDown() override
    {
        resumes.resetForTests();
        StandInSessionFixture::TearDown();
    }
    void fault(const char *path, int status)
    {
        service->addFault({{"kind", "refusal"},
                           {"path_prefix", path},
                           {"status", status},
                           {"body", {{"detail", "non"}}}});
    }
};

TEST_F(ResumesEspacesTest, SharedRefreshReadsTheSummaryAndCachesIt)
{
    ActiveServerState::instance().setWorkspace(QStringLiteral("2"));
    auto first = resumes.rafraichir(active);
    auto second = resumes.rafraichir(active);
    const ResumeEspace a = runTask(std::move(first));
    const ResumeEspace b = runTask(std::move(second));
    EXPECT_EQ(logged("/api/v1/me/resume/").size(), 1u);
    EXPECT_EQ(logged("/api/v1/me/resume/")[0]["headers"]["X-Brivo-Workspace"], "2");
    EXPECT_EQ(a.etat, EtatSessionEspace::connecte);
    EXPECT_EQ(a.displayName, QStringLiteral("Camille Durand"));
    EXPECT_EQ(b.displayName, a.displayName);
    EXPECT_EQ(a.nonLus, 3);
    EXPECT_EQ(a.projets.size(), 2);
    EXPECT_TRUE(a.canRoot);
    EXPECT_FALSE(a.chiffrementOuvert);  // no chat key stored for this server

    // A new launch shows the cached summary at once, "inconnu", before refreshing.
    resumes.resetForTests();
    std::vector<EtatSessionEspace> seen;
    QObject context;
    QObject::connect(&resumes, &ResumesEspaces::changed, &context, [this, &seen]() {
        if (const auto r = resumes.de(serverId))
            seen.push_back(r->etat);
    });
    runTask(resumes.rafraichirTout({active}));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), EtatSessionEspace::inconnu);
    EXPECT_EQ(seen.back(), EtatSessionEspace::connecte);
}

TEST_F(ResumesEspacesTest, KeyPresenceIsKnownWithoutReadingTheKey)
{
    // As with the Secret Service: no listing, and any read of the private key fails loudly.
    runTask(SecureStorage::saveChatPrivKeyPour(serverId, 1, QStringLiteral("Y2xlLXByaXZlZQ==")));
    keychain_->setListingSupported(false);
    keychain_->setFailingKeys({QStringLiteral("chat_priv_key_") + serverId + QStringLiteral("_1")});
    const ResumeEspace r = runTask(resumes.rafraichir(active));
    EXPECT_TRUE(r.chiffrementOuvert);
    EXPECT_EQ(r.etat, EtatSessionEspace::connecte);
}

TEST_F(ResumesEspacesTest, SessionStates)
{
    // No token: no request at all.
    const SavedServer other =
        savedServer(QStringLiteral("a1b2-sans-jeton"), service->baseUrl().toString());
    EXPECT_EQ(runTask(resumes.rafraichir(other)).etat, EtatSessionEspace::aReconnecter);
    EXPECT_TRUE(logged("/api/v1/me/resume/").empty());

    runTask(resumes.rafraichir(active));
    fault("/api/v1/me/resume/", 500);
    const ResumeEspace down = runTask(resumes.rafraichir(active));
    EXPECT_EQ(down.etat, EtatSessionEspace::horsLigne);
    EXPECT_EQ(down.displayName, QStringLiteral("Camille Durand"));  // previous data kept

    fault("/api/v1/me/resume/", 403);
    EXPECT_EQ(runTask(resumes.rafraichir(active)).etat, EtatSessionEspace::aReconnecter);

    const SavedServer gone = savedServer(QStringLiteral("c3d4-injoignable"),
                                         QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    storeTokens(gone.id);
    EXPECT_EQ(runTask(resumes.rafraichir(gone)).etat, EtatSessionEspace::horsLigne);
}

TEST_F(ResumesEspacesTest, OlderServerFallbackWithoutWorkspaces)
{
    fault("/api/v1/me/resume/", 404);
    fault("/api/v1/me/workspaces/", 500);
    const ResumeEspace r = runTask(resumes.rafraichir(active));
    EXPECT_EQ(r.etat, EtatSessionEspace::connecte);
    EXPECT_FALSE(r.aDesProjets());
    EXPECT_EQ(r.nonLus, 3);
    EXPECT_EQ(r.displayName, QStringLiteral("Camille Durand"));
    EXPECT_EQ(r.roleName, QStringLiteral("Gérante"));
}

TEST(ResumeEspaceRecord, ReadingSummariesAndNames)
{
    const Json summary = Json::parse(R"({
        "compte": {"display_name": "  ", "email": " c@d.fr ", "role_name": 5},
        "non_lus": 4.7,
        "projets": {"results": [{"id": 1, "is_active": false}, {"id": 2}], "can_root": "true",
                    "current": 2, "scope": "workspace"}})");
    const ResumeEspace r = ResumeEspace::depuisResume("s", summary);
    EXPECT_EQ(r.displayName, std::nullopt);
    EXPECT_EQ(r.email, QStringLiteral("c@d.fr"));
    EXPECT_EQ(r.roleName, QStringLiteral("5"));
    EXPECT_EQ(r.nonLus, 4);
    EXPECT_EQ(r.projets.size(), 1);
    EXPECT_FALSE(r.canRoot);  // only the boolean true
    EXPECT_EQ(r.scope, QStringLiteral("workspace"));
    const ResumeEspace back = ResumeEspace::depuisResume("s", r.toCache(), r.luLe);
    EXPECT_EQ(back.projets, r.projets);
    EXPECT_EQ(back.current, r.current);

    const ResumeEspace empty =
        ResumeEspace::depuisResume("s", Json::parse(R"({"compte": [], "projets": 3})"));
    EXPECT_EQ(empty.scope, QStringLiteral("none"));
    EXPECT_EQ(empty.nonLus, 0);

    EXPECT_EQ(nomAfficheCompte(
                  Json::parse(R"({"first_name": "Léa", "last_name": "", "email": "l@x.fr"})")),
              QStringLiteral("Léa"));
    EXPECT_EQ(nomAfficheCompte(Json::parse(R"({"email": "l@x.fr"})")), QStringLiteral("l@x.fr"));
}

TEST_F(ResumesEspacesTest, ForgettingKeepsTheRememberedWorkspace)
{
    ResumesEspaces::memoriserProjet(serverId, std::nullopt);
    EXPECT_EQ(ResumesEspaces::projetMemorise(serverId), QStringLiteral("root"));
    ResumesEspaces::memoriserProjet(serverId, 2);
    ResumesEspaces::marquerUtilise(serverId);
    EXPECT_TRUE(ResumesEspaces::derniereUtilisation(serverId).has_value());
    runTask(resumes.rafraichir(active));
    resumes.oublier(serverId);
    EXPECT_FALSE(resumes.de(serverId));
    EXPECT_FALSE(ResumesEspaces::derniereUtilisation(serverId));
    EXPECT_FALSE(PreferencesStore::instance().contains(ResumesEspaces::kPrefixeResume + serverId));
    EXPECT_EQ(ResumesEspaces::projetMemorise(serverId), QStringLiteral("2"));
}

}  // namespace
}  // namespace brivo
