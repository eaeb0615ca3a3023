#include "app/demarrage/gestes_notifications.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/demarrage/splash_page.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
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

UserModel lea()
{
    return *UserModel::fromJson(
        Json::parse(R"({"id": 7, "email": "lea@brivo-demo.fr", "is_staff": true,
        "staff_permissions": {"visioconferences": true}})"));
}

SavedServer serveur(const char *id, const char *url)
{
    SavedServer s;
    s.id = QString::fromLatin1(id);
    s.url = QString::fromLatin1(url);
    s.name = s.id;
    s.addedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    return s;
}

using Tap = GestesNotifications::Tap;

class GestesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge_);
        BrivoMotion::setReduced(true);
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("p.json"))));
        AppPreferences::saveServers(
            {serveur("s1", "https://espace.brivo.fr"), serveur("s2", "https://autre.brivo.fr")});
        ApiClient::updateBaseUrl(QStringLiteral("https://espace.brivo.fr"), QStringLiteral("s1"));
        AppRouter::reinitialiser();
        CiblesNotifications::reinitialiser();
        // The start page stays on its decision.
        SplashPage::sources().migrer = []() -> QCoro::Task<bool> {
            co_await delay(24LL * 3600 * 1000);
            co_return false;
        };
        GestesNotifications::crochets().deconnecterSocket = [this]() -> QCoro::Task<void> {
            journal_ << QStringLiteral("socket");
            co_return;
        };
        GestesNotifications::crochets().avertir = [this](const QString &m) { journal_ << m; };
        AppSession::instance().setUser(lea());
        racine_ = std::make_unique<WindowRoot>();
        racine_->resize(1000, 700);
        QPointer<QWidget> vue = AppRouter::instance().view();
        launch(nullptr,
               racine_->navigator()->push(Route{
                   QStringLiteral("app"), [vue](const QVariant &) -> QWidget * { return vue; }}));
        AppRouter::go(AppRoutes::kMessagerie);
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        racine_.reset();
        AppSession::instance().setUser(std::nullopt);
        CiblesNotifications::reinitialiser();
        GestesNotifications::crochets().deconnecterSocket = {};
        SplashPage::reinitialiserSources();
        ApiClient::reset();
        ActiveServerState::instance().reset();
        PreferencesStore::setInstance(nullptr);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }

    QTemporaryDir dir_;
    // Outlives the test: timers of process-wide services started meanwhile stay on it.
    FakeClock &horloge_ = *new FakeClock;
    std::unique_ptr<WindowRoot> racine_;
    QStringList journal_;
};

}  // namespace

TEST_F(GestesTest, TapsOfTheActiveServerOpenAtOnceOrWait)
{
    // In the app: a meeting opens its pre-join page, a web-admin target its location.
    GestesNotifications::onNotificationTap(Tap{QStringLiteral("visio"),
                                               {},
                                               QStringLiteral("r1"),
                                               QStringLiteral("visio_created"),
                                               false,
                                               QStringLiteral("#")});
    test::pumpEvents();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/visio/r1"));
    AppRouter::go(AppRoutes::kMessagerie);
    GestesNotifications::onNotificationTap(Tap{QStringLiteral("chat"),
                                               {QStringLiteral("ESPACE.brivo.fr")},
                                               std::nullopt,
                                               QStringLiteral("message"),
                                               false,
                                               QStringLiteral("/admin/")});
    test::pumpEvents();
    EXPECT_EQ(AppRouter::location(), AppRoutes::kAccueil);

    // While the start page decides, the target is stored instead.
    AppRouter::go(QStringLiteral("/"));
    struct Cas {
        Tap tap;
        std::optional<QString> reunion, lien;
    };
    const std::vector<Cas> cas = {
        {Tap{QStringLiteral("chat"),
             {},
             std::nullopt,
             QStringLiteral("message"),
             true,
             QStringLiteral("/admin/discussions/5/?p=1")},
         std::nullopt, QStringLiteral("/admin/discussions/5/?p=1&repondre=1")},
        // The meeting id is read from the target without the reply marker; the location goes.
        {Tap{QStringLiteral("visio"),
             {},
             std::nullopt,
             QStringLiteral("visio_created"),
             true,
             QStringLiteral("/admin/visio/abc-9/")},
         QStringLiteral("abc-9"), std::nullopt},
        {Tap{QStringLiteral("chat"),
             {},
             std::nullopt,
             QStringLiteral("message"),
             false,
             QStringLiteral("#")},
         std::nullopt, std::nullopt},
    };
    for (const Cas &c : cas) {
        CiblesNotifications::reinitialiser();
        AppRouter::oublierLien();
        GestesNotifications::onNotificationTap(c.tap);
        EXPECT_EQ(CiblesNotifications::pendingMeetingId, c.reunion)
            << c.tap.targetUrl.toStdString();
        EXPECT_EQ(AppRouter::lienARejouer(), c.lien) << c.tap.targetUrl.toStdString();
    }

    // An accepted call while the start page decides keeps the id and the title.
    GestesNotifications::onVisioCallkitAccept({}, QStringLiteral("r9"), QStringLiteral("Point"));
    EXPECT_EQ(CiblesNotifications::pendingMeetingId, QStringLiteral("r9"));
    EXPECT_EQ(CiblesNotifications::pendingMeetingTitle, QStringLiteral("Point"));
    EXPECT_TRUE(journal_.isEmpty());
}

TEST_F(GestesTest, TapsOfAnotherServerSwitchThenSignOut)
{
    // A server that is not saved any more: the warning, nothing else.
    GestesNotifications::onNotificationTap(Tap{QStringLiteral("chat"),
                                               {QStringLiteral("ancien.brivo.fr")},
                                               std::nullopt,
                                               QStringLiteral("message"),
                                               false,
                                               QStringLiteral("/admin/x/")});
    EXPECT_EQ(journal_, QStringList{GestesNotifications::kEspaceInconnu});
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), QStringLiteral("s1"));
    EXPECT_TRUE(AppSession::instance().user());
    journal_.clear();

    std::optional<QString> cheminALaSortie;
    QObject garde;
    QObject::connect(&AppSession::instance(), &AppSession::userChanged, &garde,
                     [&cheminALaSortie]() {
                         if (!AppSession::instance().user())
                             cheminALaSortie = AppRouter::cheminCourant();
                     });
    GestesNotifications::onNotificationTap(Tap{QStringLiteral("chat"),
                                               {QStringLiteral("autre.brivo.fr")},
                                               std::nullopt,
                                               QStringLiteral("message"),
                                               false,
                                               QStringLiteral("/admin/discussions/5/")});
    EXPECT_TRUE(test::runTask(GestesNotifications::attendreBascule())
                || !GestesNotifications::basculeEnCours());
    EXPECT_FALSE(GestesNotifications::basculeEnCours());
    EXPECT_EQ(journal_, QStringList{QStringLiteral("socket")});
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), QStringLiteral("s2"));
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("s2"));
    // The router moved to "/" before the user was signed out; the target waits for sign-in.
    EXPECT_EQ(cheminALaSortie, QStringLiteral("/"));
    EXPECT_FALSE(AppSession::instance().user());
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/admin/discussions/5/"));

    // An accepted call of another server carries only its id across.
    AppRouter::oublierLien();
    GestesNotifications::onVisioCallkitAccept({QStringLiteral("espace.brivo.fr")},
                                              QStringLiteral("r3"), QStringLiteral("Revue"));
    EXPECT_FALSE(test::runTask(GestesNotifications::attendreBascule()));
    EXPECT_EQ(CiblesNotifications::pendingMeetingId, QStringLiteral("r3"));
    EXPECT_FALSE(CiblesNotifications::pendingMeetingTitle);
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), QStringLiteral("s1"));
    // Signed out before, so the socket is not touched again.
    EXPECT_EQ(journal_, QStringList{QStringLiteral("socket")});
}
