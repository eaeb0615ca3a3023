#include "design/kit/navigator.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

#include "testing/brivo_test.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace brivo;

namespace {

Route page(const QString &name, bool opaque = true)
{
    return Route{name, [name](const QVariant &) { return new QLabel(name); }, {}, opaque};
}

// A navigator in a window root, reduced motion on unless a test turns it off.
class NavigatorTest : public ::testing::Test {
public:
    void SetUp() override
    {
        savedReduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
        makeRoot();
    }
    void makeRoot()
    {
        root = std::make_unique<WindowRoot>();
        root->resize(400, 300);
        nav = root->navigator();
        launch(nullptr, nav->push(page(QStringLiteral("accueil"))));
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(savedReduced_);
    }

    // Keeps a push's task and whether it has completed, without awaiting it.
    struct Pushed {
        std::shared_ptr<std::optional<QVariant>> value =
            std::make_shared<std::optional<QVariant>>();
        QCoro::Task<> watcher;
    };
    static Pushed watch(QCoro::Task<QVariant> task)
    {
        Pushed p;
        p.watcher = [](QCoro::Task<QVariant> t,
                       std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<> {
            out->emplace(co_await std::move(t));
        }(std::move(task), p.value);
        return p;
    }
    static bool settled(const Pushed &p)
    {
        return test::waitUntil([&p]() { return p.value->has_value(); });
    }

    std::unique_ptr<WindowRoot> root;
    Navigator *nav = nullptr;
    bool savedReduced_ = false;
};

}  // namespace

TEST_F(NavigatorTest, PushThenPopDeliversTheValueToTheAwaitingCoroutineAfterPopReturns)
{
    QSignalSpy changed(nav, &Navigator::stackChanged);
    Pushed detail = watch(nav->push(page(QStringLiteral("fiche"))));
    EXPECT_EQ(nav->names(), (QStringList{"accueil", "fiche"}));
    EXPECT_EQ(nav->currentName(), "fiche");
    EXPECT_TRUE(nav->canPop());

    EXPECT_TRUE(nav->pop(QVariant(42)));
    // The awaiting code continues from the event loop, not inside pop().
    EXPECT_FALSE(detail.value->has_value());
    ASSERT_TRUE(settled(detail));
    EXPECT_EQ(detail.value->value(), QVariant(42));
    EXPECT_EQ(nav->names(), (QStringList{"accueil"}));
    EXPECT_EQ(changed.count(), 2);

    // Through a real co_await as a screen would write it.
    auto flow = [](Navigator *n) -> QCoro::Task<QVariant> {
        co_return co_await n->push(page(QStringLiteral("choix")));
    };
    QCoro::Task<QVariant> task = flow(nav);
    nav->pop(QStringLiteral("oui"));
    EXPECT_EQ(test::runTask(std::move(task)), QVariant(QStringLiteral("oui")));
}

TEST_F(NavigatorTest, RoutesThatLeaveWithoutAValueGiveTheirCallerAnInvalidValue)
{
    struct Row {
        const char *name;
        std::function<void(NavigatorTest &)> leave;
    };
    const Row rows[] = {
        {"pop without value", [](NavigatorTest &t) { t.nav->pop(); }},
        {"replaced", [](NavigatorTest &t) { launch(nullptr, t.nav->replace(page("autre"))); }},
        {"removed by popUntil",
         [](NavigatorTest &t) {
             launch(nullptr, t.nav->push(page("dessus")));
             t.nav->popUntil([](const RouteInfo &r) { return r.name == "accueil"; });
         }},
        {"removed from under the top",
         [](NavigatorTest &t) {
             launch(nullptr, t.nav->push(page("dessus")));
             EXPECT_TRUE(t.nav->removeRoute(t.nav->widgetAt(1)));
             EXPECT_EQ(t.nav->names(), (QStringList{"accueil", "dessus"}));
         }},
        {"removed by resetTo",
         [](NavigatorTest &t) { launch(nullptr, t.nav->resetTo(page("neuf"))); }},
        {"widget deleted from outside", [](NavigatorTest &t) { delete t.nav->currentWidget(); }},
        {"navigator destroyed", [](NavigatorTest &t) { t.root.reset(); }},
    };
    for (const Row &row : rows) {
        makeRoot();
        Pushed pushed = watch(nav->push(page(QStringLiteral("fiche"))));
        row.leave(*this);
        ASSERT_TRUE(settled(pushed)) << row.name;
        EXPECT_FALSE(pushed.value->value().isValid()) << row.name;
        if (root) {
            EXPECT_FALSE(nav->names().contains("fiche")) << row.name;
        }
    }
}

TEST_F(NavigatorTest, RootRouteCannotBePopped)
{
    EXPECT_FALSE(nav->canPop());
    EXPECT_FALSE(nav->pop(1));
    EXPECT_EQ(nav->names(), (QStringList{"accueil"}));
    nav->popUntil([](const RouteInfo &) { return false; });  // never pops the root either
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, ReplaceAndPopUntilReshapeTheStack)
{
    launch(nullptr, nav->push(page("a")));
    launch(nullptr, nav->push(page("b")));
    Pushed c = watch(nav->replace(page("c")));
    EXPECT_EQ(nav->names(), (QStringList{"accueil", "a", "c"}));
    launch(nullptr, nav->push(page("d")));
    launch(nullptr, nav->push(page("e")));

    nav->popUntil([](const RouteInfo &r) { return r.name == "a"; });
    EXPECT_EQ(nav->names(), (QStringList{"accueil", "a"}));
    ASSERT_TRUE(settled(c));
    EXPECT_FALSE(c.value->value().isValid());

    nav->popUntil([](const RouteInfo &) { return false; });
    EXPECT_EQ(nav->names(), (QStringList{"accueil"}));

    launch(nullptr, nav->resetTo(page("connexion")));
    EXPECT_EQ(nav->names(), (QStringList{"connexion"}));
    EXPECT_FALSE(nav->canPop());
}

TEST_F(NavigatorTest, RoutesReceiveTheirArguments)
{
    Route route{QStringLiteral("fiche"),
                [](const QVariant &args) { return new QLabel(args.toString()); },
                QStringLiteral("client 7"), true};
    launch(nullptr, nav->push(route));
    auto *label = qobject_cast<QLabel *>(nav->currentWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "client 7");
}

TEST_F(NavigatorTest, ARouteThatBuildsNothingIsRefusedAndChangesNothing)
{
    Route empty{QStringLiteral("vide"), [](const QVariant &) -> QWidget * { return nullptr; }};
    Route noBuilder{QStringLiteral("sans"), nullptr};
    EXPECT_THROW((void)nav->push(empty), std::invalid_argument);
    EXPECT_THROW((void)nav->replace(noBuilder), std::invalid_argument);
    EXPECT_EQ(nav->names(), (QStringList{"accueil"}));
}

TEST_F(NavigatorTest, OnlyTheTopOpaqueRouteAndWhatIsAboveItAreVisible)
{
    root->show();
    launch(nullptr, nav->push(page("liste")));
    launch(nullptr, nav->push(page("fiche")));
    launch(nullptr, nav->push(page("dialogue", /*opaque=*/false)));
    test::pumpEvents();
    EXPECT_FALSE(nav->widgetAt(0)->isVisible());
    EXPECT_FALSE(nav->widgetAt(1)->isVisible());
    EXPECT_TRUE(nav->widgetAt(2)->isVisible());
    EXPECT_TRUE(nav->widgetAt(3)->isVisible());

    nav->pop();
    nav->pop();
    test::pumpEvents();
    EXPECT_TRUE(nav->widgetAt(1)->isVisible());
    EXPECT_FALSE(nav->widgetAt(0)->isVisible());
}

TEST_F(NavigatorTest, ReducedMotionMakesTransitionsInstant)
{
    QPointer<QWidget> fiche;
    launch(nullptr, nav->push(page("fiche")));
    fiche = nav->currentWidget();
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(fiche->geometry(), nav->rect());
    EXPECT_EQ(fiche->graphicsEffect(), nullptr);
    nav->pop();
    EXPECT_FALSE(nav->isTransitioning());
    test::pumpEvents();
    EXPECT_TRUE(fiche.isNull());
}

TEST_F(NavigatorTest, AnimatedTransitionsAndCallsDuringThem)
{
    BrivoMotion::setReduced(false);
    root->show();
    QPointer<QWidget> home = nav->currentWidget();

    launch(nullptr, nav->push(page("fiche")));
    QPointer<QWidget> fiche = nav->currentWidget();
    ASSERT_TRUE(nav->isTransitioning());
    // Entering: below its place and transparent, the page under it still shown.
    EXPECT_GT(fiche->y(), 0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(fiche->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(effect->opacity(), 1.0);
    EXPECT_TRUE(home->isVisible());

    // A push during the transition finishes it at once.
    launch(nullptr, nav->push(page("detail")));
    QPointer<QWidget> detail = nav->currentWidget();
    EXPECT_EQ(fiche->geometry(), nav->rect());
    EXPECT_EQ(fiche->graphicsEffect(), nullptr);
    EXPECT_FALSE(home->isVisible());  // covered by an opaque route that has arrived
    EXPECT_TRUE(fiche->isVisible());  // still under the entering one

    // A pop during the entrance: the entrance ends, the exit starts from the rest position.
    nav->pop();
    ASSERT_TRUE(nav->isTransitioning());
    EXPECT_EQ(nav->names(), (QStringList{"accueil", "fiche"}));
    EXPECT_FALSE(detail.isNull());  // leaving, not yet gone
    EXPECT_TRUE(detail->isVisible());

    // Popping again while the first exit runs ends it: its widget goes, the next one leaves.
    nav->pop();
    test::pumpEvents();
    EXPECT_TRUE(detail.isNull());
    EXPECT_FALSE(fiche.isNull());
    EXPECT_TRUE(home->isVisible());

    nav->finishTransition();
    test::pumpEvents();
    EXPECT_TRUE(fiche.isNull());
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->names(), (QStringList{"accueil"}));

    // A transition left to run ends on its own.
    launch(nullptr, nav->push(page("fin")));
    QPointer<QWidget> fin = nav->currentWidget();
    ASSERT_TRUE(test::waitUntil([this]() { return !nav->isTransitioning(); }));
    EXPECT_EQ(fin->geometry(), nav->rect());
}

TEST_F(NavigatorTest, OfFindsTheNavigatorFromRoutesAndFromTheOverlay)
{
    launch(nullptr, nav->push(page("fiche")));
    auto *inner = new QLabel(nav->currentWidget());
    EXPECT_EQ(Navigator::of(inner), nav);

    auto *toast = new QLabel(QStringLiteral("Enregistré"));
    root->overlay()->insert(toast, OverlayLayer::Toasts);
    EXPECT_EQ(Navigator::of(toast), nav);
    EXPECT_EQ(Navigator::of(nullptr), nullptr);
    QWidget stray;
    EXPECT_EQ(Navigator::of(&stray), nullptr);
}
