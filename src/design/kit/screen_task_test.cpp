#include "design/kit/screen_task.h"

#include "core/services/clock.h"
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
        const QVariant choice = co_await guard(nav->push(
            Route{QStringLiteral("choix"), [](const QVariant &) { return new QLabel; }}));
        status_->setText(choice.toString());
        log_->push_back("choisi " + status_->text().toStdString());
        const int count = co_await guard(countLater());
        log_->push_back("compte " + std::to_string(count));
    }

private:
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
        Clock::setInstance(&clock);
        savedReduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(400, 300);
        nav = root->navigator();
        (void)nav->push(Route{QStringLiteral("accueil"), [](const QVariant &) { return new QLabel; }});
        (void)nav->push(Route{QStringLiteral("client"), [this](const QVariant &) {
                                  return new ClientScreen(log);
                              }});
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
    (void)launch(screen->waitThenShow());
    (void)launch(screen->pickThenShow());
    clock.advance(1000);
    nav->pop(QStringLiteral("Dupont"));
    ASSERT_TRUE(test::waitUntil([this]() { return log->size() == 3; }));
    clock.advance(10);
    ASSERT_TRUE(test::waitUntil([this]() { return log->size() == 4; }));
    EXPECT_EQ(*log, (std::vector<std::string>{"attente", "affiche Prêt", "choisi Dupont",
                                             "compte 3"}));
}

TEST_F(ScreenTaskTest, ScreenClosedDuringADelayNeverResumesIntoIt)
{
    QCoro::Task<> task = launch(screen->waitThenShow());
    closeScreen();
    clock.advance(1000);  // the delay fires after the screen is gone
    test::pumpEvents();
    EXPECT_TRUE(task.isReady());  // ended quietly
    EXPECT_EQ(*log, (std::vector<std::string>{"attente"}));
}

TEST_F(ScreenTaskTest, ScreenClosedWhileAwaitingAPushedRouteNeverResumesIntoIt)
{
    QCoro::Task<> task = launch(screen->pickThenShow());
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
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(log->empty());
}

TEST_F(ScreenTaskTest, ScreenDestroyedWithItsNavigatorWhileAwaiting)
{
    QCoro::Task<> picking = launch(screen->pickThenShow());
    QCoro::Task<> waiting = launch(screen->waitThenShow());
    root.reset();
    test::pumpEvents();
    clock.advance(1000);
    test::pumpEvents();
    EXPECT_TRUE(picking.isReady());
    EXPECT_TRUE(waiting.isReady());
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

    // A launched coroutine with an ordinary failure ends (logged), it does not hang.
    QCoro::Task<> launched = launch([](ScreenGuard<QObject> g) -> QCoro::Task<> {
        co_await g([]() -> QCoro::Task<> {
            throw std::runtime_error("boom");
            co_return;
        }());
    }(guard));
    test::pumpEvents();
    EXPECT_TRUE(launched.isReady());
}
