#include "app/demarrage/restauration_ecran.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

UserModel utilisateur(int id, bool visio = false)
{
    Json json = Json::parse(R"({"email": "u@brivo-demo.fr", "is_staff": true})");
    json["id"] = id;
    json["staff_permissions"] = Json::object({{"visioconferences", visio}});
    return *UserModel::fromJson(json);
}

class RestaurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge_);
        BrivoMotion::setReduced(true);
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("p.json"))));
        AppRouter::reinitialiser();
        RestaurationEcran::reinitialiser();
        CiblesNotifications::reinitialiser();
        ActiveServerState::instance().setActiveServerId(QStringLiteral("s1"));
        AppSession::instance().setUser(utilisateur(1));
        racine_ = std::make_unique<WindowRoot>();
        racine_->resize(1000, 700);
        racine_->show();
        QPointer<QWidget> vue = AppRouter::instance().view();
        launch(nullptr,
               racine_->navigator()->push(Route{
                   QStringLiteral("app"), [vue](const QVariant &) -> QWidget * { return vue; }}));
        RestaurationEcran::demarrer();
    }
    void TearDown() override
    {
        RestaurationEcran::reinitialiser();
        AppRouter::reinitialiser();
        CiblesNotifications::reinitialiser();
        racine_.reset();
        AppSession::instance().setUser(std::nullopt);
        ActiveServerState::instance().reset();
        PreferencesStore::setInstance(nullptr);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    static void aller(const QString &location)
    {
        AppRouter::go(location);
        test::pumpEvents();
    }
    static std::optional<QString> gardee(const char *cle)
    {
        return PreferencesStore::instance().string(RestaurationEcran::kPrefixe
                                                   + QString::fromLatin1(cle));
    }

    QTemporaryDir dir_;
    // Outlives the test: timers of process-wide services started meanwhile stay on it.
    FakeClock &horloge_ = *new FakeClock;
    std::unique_ptr<WindowRoot> racine_;
};

}  // namespace

TEST(RestaurationEcranTest, KeepableLocations)
{
    const std::pair<const char *, bool> cas[] = {
        {"/accueil", true},
        {"/messagerie?volet=discussions", true},
        {"/applications/kanban/carte/3", true},
        {"/accueilx", false},
        {"/recherche", false},
        {"/recherche/x", false},
        {"/messagerie/visio/abc", false},
        {"/accueil/assistant", false},
        {"/applications/bascule/2", false},
        {"/profil", false},
        {"", false},
    };
    for (const auto &[location, attendu] : cas)
        EXPECT_EQ(RestaurationEcran::gardable(QString::fromLatin1(location)), attendu) << location;
}

TEST_F(RestaurationTest, ReopensOncePerKeyAndWritesTheLastKeepableLocation)
{
    PreferencesStore::instance().setString(RestaurationEcran::kPrefixe + QStringLiteral("s1|1"),
                                           QStringLiteral("/messagerie?volet=discussions"));
    aller(AppRoutes::kAccueil);
    EXPECT_EQ(AppRouter::locationCourante(), QStringLiteral("/messagerie?volet=discussions"));
    // A later visit to the home tab in the same run stays there.
    aller(AppRoutes::kAccueil);
    EXPECT_EQ(AppRouter::locationCourante(), AppRoutes::kAccueil);

    // A series of moves writes the last keepable location once its 800 ms have passed; the
    // search tab is never kept and leaves the running write alone.
    aller(AppRoutes::kApplications);
    horloge_.advance(500);
    aller(QStringLiteral("/messagerie?volet=projets"));
    aller(AppRoutes::kRecherche);
    horloge_.advance(799);
    EXPECT_EQ(gardee("s1|1"), QStringLiteral("/messagerie?volet=discussions"));
    horloge_.advance(1);
    EXPECT_EQ(gardee("s1|1"), QStringLiteral("/messagerie?volet=projets"));

    // Another user of the same server has a key of his own, restored once too; one who reaches
    // a keepable tab before the home tab gets nothing reopened in this run.
    PreferencesStore::instance().setString(RestaurationEcran::kPrefixe + QStringLiteral("s1|2"),
                                           QStringLiteral("/applications"));
    AppSession::instance().setUser(utilisateur(2));
    aller(AppRoutes::kMessagerie);
    aller(AppRoutes::kAccueil);
    EXPECT_EQ(AppRouter::locationCourante(), AppRoutes::kAccueil);
    horloge_.advance(800);
    EXPECT_EQ(gardee("s1|2"), AppRoutes::kAccueil);
    EXPECT_EQ(gardee("s1|1"), QStringLiteral("/messagerie?volet=projets"));

    // The same user on another server: a third key. A stored location that is not keepable
    // is not reopened; neither is one when the user moved before it was read.
    ActiveServerState::instance().setActiveServerId(QStringLiteral("s2"));
    PreferencesStore::instance().setString(RestaurationEcran::kPrefixe + QStringLiteral("s2|2"),
                                           QStringLiteral("/recherche"));
    aller(AppRoutes::kAccueil);
    EXPECT_EQ(AppRouter::locationCourante(), AppRoutes::kAccueil);
    ActiveServerState::instance().setActiveServerId(QStringLiteral("s3"));
    PreferencesStore::instance().setString(RestaurationEcran::kPrefixe + QStringLiteral("s3|2"),
                                           QStringLiteral("/messagerie"));
    AppRouter::go(AppRoutes::kAccueil);
    AppRouter::go(AppRoutes::kApplications);
    test::pumpEvents();
    EXPECT_EQ(AppRouter::locationCourante(), AppRoutes::kApplications);
}

TEST_F(RestaurationTest, ForegroundResumeReplaysThePendingTarget)
{
    aller(AppRoutes::kAccueil);
    struct Cas {
        const char *lien;
        const char *location;  // the location shown after the replay
    };
    const Cas cas[] = {
        {"/messagerie", "/messagerie"},
        {"/kanban/carte/12", "/accueil/kanban/carte/12"},
        {"/installation", "/accueil"},  // public: dropped
        {"/accueil", "/accueil"},
    };
    for (const Cas &c : cas) {
        aller(AppRoutes::kAccueil);
        AppRouter::garderLien(QString::fromLatin1(c.lien));
        RepriseAuPremierPlan::rejouer();
        test::pumpEvents();
        EXPECT_EQ(AppRouter::location(), QString::fromLatin1(c.location)) << c.lien;
        EXPECT_FALSE(AppRouter::lienARejouer());
    }

    // A pending meeting goes first and stays pending for a user who may not use meetings;
    // the pending location waits for a later resume.
    aller(AppRoutes::kAccueil);
    CiblesNotifications::pendingMeetingId = QStringLiteral("r-42");
    CiblesNotifications::pendingMeetingTitle = QStringLiteral("Point hebdo");
    AppRouter::garderLien(QStringLiteral("/messagerie"));
    RepriseAuPremierPlan::rejouer();
    EXPECT_EQ(CiblesNotifications::pendingMeetingId, QStringLiteral("r-42"));
    EXPECT_EQ(AppRouter::location(), AppRoutes::kAccueil);
    AppSession::instance().setUser(utilisateur(1, true));
    RepriseAuPremierPlan::rejouer();
    test::pumpEvents();
    EXPECT_FALSE(CiblesNotifications::pendingMeetingId);
    EXPECT_EQ(AppRouter::location(),
              AppRoutes::reunion(QStringLiteral("r-42"), QStringLiteral("Point hebdo")));
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/messagerie"));

    // Signed out: nothing is replayed.
    AppSession::instance().setUser(std::nullopt);
    RepriseAuPremierPlan::rejouer();
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/messagerie"));
}
