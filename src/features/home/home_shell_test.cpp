#include "features/home/home_shell.h"

#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "core/storage/storage_test_support.h"
#include "design/kit/brivo_immersif.h"
#include "design/kit/navigator.h"
#include "features/home/couches_shell.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::home {
namespace {

class HomeShellTest : public test::StorageFixture {
protected:
    FakeClock clock;
    QStringList journal;
    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ServicesCoque &s = ServicesCoque::instance();
        s.reset();
        for (const QStringList *liste :
             {&ServicesCoque::ordreDemarrage(), &ServicesCoque::ordreArret()})
            for (const QString &etape : *liste)
                s.definir(etape, [this, etape]() { journal << etape; });
        s.premierLancement = [this](QWidget *, const UserModel &u) {
            journal << QStringLiteral("premier-lancement-%1").arg(u.id);
        };
    }
    void TearDown() override
    {
        ServicesCoque::instance().reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
};

TEST_F(HomeShellTest, ServicesStartAndStopInOrder)
{
    struct Row {
        const char *name;
        bool connecte;
    };
    for (const Row r : {Row{"signed in", true}, Row{"signed out", false}}) {
        SCOPED_TRACE(r.name);
        journal.clear();
        if (r.connecte)
            signIn(3);
        else
            AppSession::instance().setUser(std::nullopt);
        auto shell = std::make_unique<HomeShell>(nullptr);
        QStringList attendu = ServicesCoque::ordreDemarrage();
        if (!r.connecte)
            for (const char *e : {"notifications", "agents", "agents-centre", "studio"})
                attendu.removeAll(QString::fromLatin1(e));
        EXPECT_EQ(journal, attendu);
        journal.clear();
        clock.advance(HomeShell::kRafraichissementMs);
        EXPECT_EQ(journal, QStringList({QStringLiteral("non-lus")})) << "the 30 s refresh";
        journal.clear();
        shell.reset();
        EXPECT_EQ(journal, ServicesCoque::ordreArret());
        journal.clear();
        clock.advance(HomeShell::kRafraichissementMs);
        EXPECT_TRUE(journal.isEmpty()) << "the refresh stopped with the shell";
    }
}

TEST_F(HomeShellTest, FirstLaunchRuns1300MsAfterTheShellShowsAndNotOnceItIsGone)
{
    signIn(4);
    auto shell = std::make_unique<HomeShell>(nullptr);
    shell->resize(900, 600);
    shell->show();
    journal.clear();
    clock.advance(1299);
    EXPECT_TRUE(journal.isEmpty());
    clock.advance(1);
    EXPECT_EQ(journal, QStringList({QStringLiteral("premier-lancement-4")}));

    auto autre = std::make_unique<HomeShell>(nullptr);
    autre->show();
    autre.reset();
    journal.clear();
    clock.advance(2000);
    EXPECT_FALSE(journal.contains(QStringLiteral("premier-lancement-4")));
}

TEST_F(HomeShellTest, SidebarPositions)
{
    EXPECT_EQ(HomeShell::positionDe(0), 0);
    EXPECT_EQ(HomeShell::positionDe(1), 1);
    EXPECT_EQ(HomeShell::positionDe(2), -1) << "search has no sidebar tab";
    EXPECT_EQ(HomeShell::positionDe(3), 2);
}

TEST_F(HomeShellTest, TheLayersHideOverAnImmersivePage)
{
    Navigator nav;
    nav.resize(600, 400);
    nav.show();
    BranchDepthObserver obs;
    obs.attacher(&nav);
    const auto pousser = [&](const QString &nom, bool immersive, bool transmet) {
        launch(nullptr, nav.push(Route{nom, [immersive, transmet](const QVariant &) -> QWidget * {
                                           auto *page = new QWidget;
                                           return immersive ? new BrivoImmersif(page, transmet)
                                                            : page;
                                       }}));
        nav.finishTransition();
        test::pumpEvents();
    };
    pousser(QStringLiteral("racine"), false, false);
    EXPECT_FALSE(obs.immersif());
    pousser(QStringLiteral("visio"), true, false);
    EXPECT_TRUE(obs.immersif());
    pousser(QStringLiteral("detail"), false, false);
    EXPECT_FALSE(obs.immersif()) << "the mark is not passed on";
    nav.pop();
    nav.pop();
    nav.finishTransition();
    pousser(QStringLiteral("lecteur"), true, true);
    pousser(QStringLiteral("chapitre"), false, false);
    EXPECT_TRUE(obs.immersif()) << "passed on to the pages above";

    CoucheAgents agents(new CoucheActiviteIA(new QWidget));
    agents.resize(300, 200);
    agents.show();
    EXPECT_TRUE(agents.surcouche()->isVisible());
    EXPECT_EQ(agents.surcouche()->geometry(), agents.rect());
    agents.setImmersif(true);
    EXPECT_FALSE(agents.surcouche()->isVisible());
}

}  // namespace
}  // namespace brivo::home
