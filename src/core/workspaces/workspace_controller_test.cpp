// Workspaces of the active server against the stand-in: loading, the remembered choice per
// server, the workspace header of later requests and the signals of a switch.

#include "core/workspaces/workspace_controller.h"

#include "core/realtime/donnees_modifiees.h"
#include "core/realtime/stand_in_session_test_support.h"

namespace brivo {
namespace {

using test::runTask;

class WorkspaceControllerTest : public test::StandInSessionFixture {
protected:
    WorkspaceController &ws = WorkspaceController::instance();
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        ws.reset();
    }
    void TearDown() override
    {
        ws.reset();
        WorkspaceController::setHookApresBascule(nullptr);
        StandInSessionFixture::TearDown();
    }
    std::string lastWorkspaceHeader(const std::string &prefix)
    {
        const std::vector<Json> requests = logged(prefix);
        if (requests.empty())
            return "<none>";
        const Json &h = requests.back()["headers"];
        return h.contains("X-Brivo-Workspace") ? h["X-Brivo-Workspace"].get<std::string>()
                                               : "<absent>";
    }
};

TEST_F(WorkspaceControllerTest, LoadWithoutChoiceSendsNoHeaderAndReadsTheServer)
{
    int notified = 0;
    QObject context;
    QObject::connect(&ws, &WorkspaceController::changed, &context, [&notified]() { ++notified; });
    runTask(ws.load());
    EXPECT_TRUE(ws.loaded());
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(ws.workspaces().size(), 2);
    EXPECT_EQ(ws.workspaces()[1].logoUrl, QStringLiteral("/media/logos/maison-verte.png"));
    EXPECT_EQ(ws.scope(), QStringLiteral("root"));
    EXPECT_TRUE(ws.canRoot());
    EXPECT_EQ(ws.currentId(), 1);
    EXPECT_EQ(ws.label(), QStringLiteral("Groupe Durand & Fils"));
    EXPECT_EQ(lastWorkspaceHeader("/api/v1/me/workspaces/"), "<absent>");
    EXPECT_EQ(ActiveServerState::instance().workspace(), std::nullopt);
}

TEST_F(WorkspaceControllerTest, SelectRemembersPublishesSignalsEverythingAndRunsTheHook)
{
    int hooks = 0, reloads = 0;
    WorkspaceController::setHookApresBascule([&hooks]() -> QCoro::Task<void> {
        ++hooks;
        throw std::runtime_error("ignored");
        co_return;
    });
    AbonnementDonnees sub =
        DonneesModifiees::instance().ecouter({"crm"}, [&reloads]() { ++reloads; });
    runTask(ws.select(2));
    EXPECT_EQ(PreferencesStore::instance().string("brivo-workspace-" + serverId),
              QStringLiteral("2"));
    EXPECT_EQ(ActiveServerState::instance().workspace(), QStringLiteral("2"));
    EXPECT_EQ(lastWorkspaceHeader("/api/v1/me/workspaces/"), "2");
    EXPECT_EQ(hooks, 1);
    clock.advance(400);
    EXPECT_EQ(reloads, 1);  // "*" reaches a subscriber of any module
    sub.cancel();
    // The server's scope replaces the one set by the switch; the label follows the choice.
    EXPECT_EQ(ws.currentId(), 1);

    // After a restart the remembered choice is published before the first request.
    ws.reset();
    EXPECT_EQ(ActiveServerState::instance().workspace(), std::nullopt);
    runTask(ws.load());
    EXPECT_EQ(lastWorkspaceHeader("/api/v1/me/workspaces/"), "2");

    runTask(ws.select(std::nullopt));
    EXPECT_EQ(PreferencesStore::instance().string("brivo-workspace-" + serverId),
              QStringLiteral("root"));
    EXPECT_TRUE(ws.isRoot());
}

TEST_F(WorkspaceControllerTest, FailedLoadLeavesAnEmptyListAndNoError)
{
    runTask(ws.load());
    ASSERT_TRUE(ws.enabled());
    useServer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    runTask(ws.load());
    EXPECT_TRUE(ws.loaded());
    EXPECT_FALSE(ws.enabled());
    EXPECT_EQ(ws.scope(), QStringLiteral("root"));  // what it had reached
    EXPECT_EQ(ws.label(), QStringLiteral("Groupe Durand & Fils"));
}

TEST(WorkspaceRecords, ActiveWorkspacesAndLabels)
{
    const Json results = Json::parse(R"([
        {"id": 1, "name": "A", "is_active": false},
        {"id": 2, "name": "B"},
        {"id": "3", "name": "pas un nombre"},
        "pas un objet",
        {"id": 4, "name": 7, "is_active": true}])");
    const QList<Workspace> got = workspacesActifs(&results);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].id, 2);
    EXPECT_EQ(got[0].slug, QString());
    EXPECT_EQ(got[1].name, QStringLiteral("7"));
    const Json notAList = Json::object();
    EXPECT_TRUE(workspacesActifs(&notAList).isEmpty());

    EXPECT_EQ(WorkspaceController::nomGroupeOuDefaut("  "), QStringLiteral("Mon entreprise"));
    EXPECT_EQ(WorkspaceController::nomGroupeOuDefaut(" Groupe "), QStringLiteral("Groupe"));
}

TEST_F(WorkspaceControllerTest, CompanyLogoAddress)
{
    useServer(service->baseUrl().toString() + "//");
    const QString base = service->baseUrl().toString();
    struct Row {
        std::optional<QString> address;
        QString expected;
    } rows[] = {
        {std::nullopt, QString()},
        {QString(), QString()},
        {QStringLiteral("https://cdn.example.fr/l.png"),
         QStringLiteral("https://cdn.example.fr/l.png")},
        {QStringLiteral("media/l.png"), base + QStringLiteral("/media/l.png")},
        {QStringLiteral("/media/l.png"), base + QStringLiteral("/media/l.png")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(urlLogoSociete(r.address), r.expected)
            << r.address.value_or("<absent>").toStdString();
}

}  // namespace
}  // namespace brivo
