#include "design/kit/screen_task.h"

#include "core/api/brivo_api_error.h"
#include "core/erreurs/rapporteur_erreurs.h"
#include "core/services/clock.h"
#include "core/storage/preferences_store.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"

#include "testing/brivo_test.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace brivo;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

void forgetReports()
{
    RapporteurErreurs::instance().resetForTests();
    PreferencesStore::instance().remove(RapporteurErreurs::kCleFile);
}

// A screen whose coroutines wait on the clock and on a route it pushes, then write to its own
// members. The log lives outside the screen so the test can read it after the screen died.
class ClientScreen final : public QWidget {
public:
    explicit ClientScreen(Log log) : log_(std::move(log)), status_(new QLabel(this)) {}

    QCoro::Task<> waitThenShow()
    {
        ScreenGuard guard(this);
        log_->push_back("attente");
        try {
            co_await guard(brivo::delay(1000));
        } catch (const std::exception &) {
            log_->push_back("erreur ordinaire");  // must not swallow the end of the screen
        }
        status_->setText(QStringLiteral("Prêt"));
        log_->push_back("affiche " + status_->text().toStdString());
    }

    QCoro::Task<> pickThenShow()
    {
        ScreenGuard guard(this);
        Navigator *nav = Navigator::of(this);
        const QVariant choice = co_await guard(
            nav->push(Route{QStringLiteral("choix"), [](const QVariant &) { return new QLabel; }}));
        status_->setText(choice.toString());
        log_->push_back("choisi " + status_->text().toStdString());
        const int count = co_await guard(countLater());
        log_->push_back("compte " + std::to_string(count));
    }

    // Handles an ordinary failure itself, by writing to the screen.
    QCoro::Task<> failThenShow()
    {
        ScreenGuard guard(this);
        log_->push_back("attente");
        try {
            co_await guard(failLater());
        } catch (const std::exception &) {
            status_->setText(QStringLiteral("Erreur"));
            log_->push_back("erreur");
        }
    }

private:
    static QCoro::Task<> failLater()
    {
        co_await brivo::delay(1000);
        throw std::runtime_error("réseau");
    }

    static QCoro::Task<int> countLater()
    {
        co_await brivo::delay(10);
        co_return 3;
    }

    Log log_;
    QLabel *status_;
};

class ScreenTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetReports();
        Clock::setInstance(&clock);
        savedReduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(400, 300);
        nav = root->navigator();
        launch(nullptr, nav->push(Route{QStringLiteral("accueil"),
                                        [](const QVariant &) { return new QLabel; }}));
        launch(nullptr, nav->push(Route{QStringLiteral("client"), [this](const QVariant &) {
                                            return new ClientScreen(log);
                                        }}));
        screen = static_cast<ClientScreen *>(nav->currentWidget());
    }
    void TearDown() override
    {
        clock.advance(60000);  // let every suspended coroutine end
        root.reset();
        test::pumpEvents();
        Clock::setInstance(nullptr);
        BrivoMotion::setReduced(savedReduced_);
    }

    // Closes the client screen and lets the deferred delete happen.
    void closeScreen()
    {
        nav->popUntil([](const RouteInfo &r) { return r.name == "accueil"; });
        test::pumpEvents();
        ASSERT_TRUE(screen.isNull());
    }

    FakeClock clock;
    Log log = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<WindowRoot> root;
    Navigator *nav = nullptr;
    QPointer<ClientScreen> screen;
    bool savedReduced_ = false;
};

}  // namespace

TEST_F(ScreenTaskTest, AliveScreenGetsItsValues)
{
    launch(screen, screen->waitThenShow());
    launch(screen, screen->pickThenShow());
    clock.advance(1000);
    nav->pop(QStringLiteral("Dupont"));
    ASSERT_TRUE(test::waitUntil([this]() { return log->size() == 3; }));
    clock.advance(10);
    ASSERT_TRUE(test::waitUntil([this]() { return log->size() == 4; }));
    EXPECT_EQ(*log,
              (std::vector<std::string>{"attente", "affiche Prêt", "choisi Dupont", "compte 3"}));
}

TEST_F(ScreenTaskTest, ScreenClosedDuringADelayNeverResumesIntoIt)
{
    launch(screen, screen->waitThenShow());
    closeScreen();
    clock.advance(1000);  // the delay fires after the screen is gone
    test::pumpEvents();
    EXPECT_EQ(*log, (std::vector<std::string>{"attente"}));
    EXPECT_TRUE(RapporteurErreurs::fileEnAttente().empty());  // ended quietly
}

// A failure that arrives after the screen closed ends the coroutine too: its error handler,
// which writes to the screen, does not run.
TEST_F(ScreenTaskTest, FailureAfterTheScreenClosedNeverReachesItsHandler)
{
    launch(screen, screen->failThenShow());
    clock.advance(1000);
    test::pumpEvents();
    EXPECT_EQ(*log, (std::vector<std::string>{"attente", "erreur"}));

    launch(screen, screen->failThenShow());
    closeScreen();
    clock.advance(1000);
    test::pumpEvents();
    EXPECT_EQ(*log, (std::vector<std::string>{"attente", "erreur", "attente"}));
    EXPECT_TRUE(RapporteurErreurs::fileEnAttente().empty());
}

TEST_F(ScreenTaskTest, ScreenClosedWhileAwaitingAPushedRouteNeverResumesIntoIt)
{
    launch(screen, screen->pickThenShow());
    EXPECT_EQ(nav->currentName(), "choix");
    // The screen leaves from under the route it waits on and is destroyed...
    ASSERT_TRUE(nav->removeRoute(screen));
    test::pumpEvents();
    ASSERT_TRUE(screen.isNull());
    EXPECT_EQ(nav->names(), (QStringList{"accueil", "choix"}));
    // ...then the route it waited on completes with a value.
    nav->pop(QStringLiteral("Dupont"));
    test::pumpEvents();
    clock.advance(1000);
    test::pumpEvents();
    EXPECT_TRUE(log->empty());
    EXPECT_TRUE(RapporteurErreurs::fileEnAttente().empty());
}

TEST_F(ScreenTaskTest, ScreenDestroyedWithItsNavigatorWhileAwaiting)
{
    launch(screen, screen->pickThenShow());
    launch(screen, screen->waitThenShow());
    root.reset();
    test::pumpEvents();
    clock.advance(1000);
    test::pumpEvents();
    EXPECT_TRUE(RapporteurErreurs::fileEnAttente().empty());
    EXPECT_EQ(*log, (std::vector<std::string>{"attente"}));
}

TEST(ScreenGuard, PassesValuesAndOrdinaryErrorsThrough)
{
    QObject owner;
    ScreenGuard guard(&owner);
    auto value = []() -> QCoro::Task<QString> { co_return QStringLiteral("valeur"); };
    auto failing = []() -> QCoro::Task<int> {
        throw std::runtime_error("réseau");
        co_return 0;
    };
    EXPECT_EQ(test::runTask(guard(value())), "valeur");
    EXPECT_THROW(test::runTask(guard(failing())), std::runtime_error);
}

namespace {

// A coroutine that fails with error after ms on the clock; guarded by owner when given.
QCoro::Task<> failLater(QPointer<QObject> owner, int ms, std::exception_ptr error)
{
    if (owner) {
        ScreenGuard<QObject> guard(owner.data());
        co_await guard(brivo::delay(ms));
    } else {
        co_await brivo::delay(ms);
    }
    std::rethrow_exception(error);
}

std::vector<std::string> reportedMessages()
{
    std::vector<std::string> out;
    for (const Json &r : RapporteurErreurs::fileEnAttente())
        out.push_back(r["message"].get<std::string>());
    return out;
}

}  // namespace

// Where the failure of a launched coroutine goes: the reporter always (but for the end of its
// screen), then the screen's onError, or a toast over a widget owner, while the owner lives.
TEST_F(ScreenTaskTest, AFailureReachesTheReporterAndTheScreensErrorPath)
{
    struct Row {
        const char *name;
        std::exception_ptr error;
        bool withOnError;
        bool guarded;
        bool closeFirst;
        bool controller;  // the owner is a plain object that a widget owns
        std::vector<std::string> reported;
        QString shown;  // by onError, or in a toast without it
    };
    const auto apiError = std::make_exception_ptr(
        BrivoApiError(404, QStringLiteral("introuvable"), QStringLiteral("Fiche introuvable.")));
    const auto bug = std::make_exception_ptr(std::runtime_error("index hors limites"));
    const std::vector<Row> rows{
        {"onError of a live screen",
         apiError,
         true,
         true,
         false,
         false,
         {"BrivoApiError(404 introuvable: Fiche introuvable.)"},
         "Fiche introuvable."},
        {"toast without onError",
         bug,
         false,
         true,
         false,
         false,
         {"index hors limites"},
         "index hors limites"},
        {"toast over the widget a controller belongs to",
         bug,
         false,
         true,
         false,
         true,
         {"index hors limites"},
         "index hors limites"},
        {"screen closed, unguarded wait",
         bug,
         true,
         false,
         true,
         false,
         {"index hors limites"},
         ""},
        {"screen closed, guarded wait", bug, true, true, true, false, {}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        forgetReports();
        auto *label = new QLabel(screen);
        QObject *owner = row.controller ? new QObject(label) : static_cast<QObject *>(label);
        QString shown;
        TaskErrorHandler onError;
        if (row.withOnError)
            onError = [&shown](const BrivoApiError &e) { shown = e.display(); };
        launch(owner, failLater(row.guarded ? owner : nullptr, 100, row.error), onError);
        if (row.closeFirst)
            delete label;
        clock.advance(100);
        test::pumpEvents();
        EXPECT_EQ(reportedMessages(), row.reported);
        if (!row.withOnError) {
            const auto toasts = root->findChildren<BrivoToast *>();
            ASSERT_EQ(toasts.size(), 1);
            shown = toasts.front()->message();
        }
        EXPECT_EQ(shown, row.shown);
        if (!row.closeFirst)
            delete label;
        clock.advance(10000);  // the toast goes away
        test::pumpEvents();
    }
}

// A value-returning task is launched as well; its value is dropped, its failure is not.
TEST_F(ScreenTaskTest, ValueTaskFailureIsNotLost)
{
    QString shown;
    launch(
        screen,
        []() -> QCoro::Task<int> {
            co_await brivo::delay(10);
            throw BrivoApiError(409, QStringLiteral("conflit"), QStringLiteral("Déjà pris."));
        }(),
        [&shown](const BrivoApiError &e) { shown = e.display(); });
    clock.advance(10);
    test::pumpEvents();
    EXPECT_EQ(shown, QStringLiteral("Déjà pris."));
    EXPECT_EQ(reportedMessages().size(), 1u);
}
