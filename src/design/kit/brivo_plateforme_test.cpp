#include "design/kit/brivo_plateforme.h"

#include "design/kit/brivo_appareil.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/services/clock.h"
#include "design/components/brivo_glass.h"

#include "testing/brivo_test.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace brivo;

// The settings are read once over the channel, then follow the shell's change events; glass
// turns plain with them.
TEST(BrivoPlateforme, ReadsAndFollowsTheShellSettings)
{
    LocalMessengerPair pair;
    FakeMethodHandler shell(&pair.runnerEnd(), QStringLiteral("brivo/plateforme"));
    const ChannelValue yes(true);
    shell.answer(QStringLiteral("reduireTransparence"), yes);
    shell.answer(QStringLiteral("contrasteEleve"), yes);
    BrivoPlateforme::setMessenger(&pair.appEnd());
    BrivoPlateforme &p = BrivoPlateforme::instance();

    (void)p.transparenceReduite();
    ASSERT_TRUE(test::waitUntil([&p]() { return p.transparenceReduite() && p.contrasteEleve(); }));
    EXPECT_TRUE(BrivoGlass::plein(BrivoTokens::fallback(Brightness::Light)));

    MethodChannel native(QStringLiteral("brivo/plateforme"), &pair.runnerEnd());
    native.notify(QStringLiteral("transparenceChangee"), false);
    native.notify(QStringLiteral("contrasteChange"), false);
    ASSERT_TRUE(
        test::waitUntil([&p]() { return !p.transparenceReduite() && !p.contrasteEleve(); }));
    EXPECT_FALSE(BrivoGlass::plein(BrivoTokens::fallback(Brightness::Light)));
    EXPECT_TRUE(BrivoGlass::plein(BrivoTokens::fallback(Brightness::Light, true)));

    // A shell that cannot answer leaves the value as it was.
    shell.fail(QStringLiteral("reduireTransparence"), QStringLiteral("indisponible"));
    EXPECT_TRUE(test::runTask(p.reduireTransparence()));  // the scripted "true" comes first
    EXPECT_FALSE(test::runTask(p.reduireTransparence()));
    EXPECT_TRUE(p.transparenceReduite());
    BrivoPlateforme::setMessenger(nullptr);
}

TEST(BrivoPlateforme, ClipboardWipesOnlyItsOwnTextAfterAMinute)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    QClipboard *cb = QGuiApplication::clipboard();
    BrivoPlateforme::instance().copierLocal(QStringLiteral("mot de passe"));
    clock.advance(59000);
    EXPECT_EQ(cb->text(), QStringLiteral("mot de passe"));
    clock.advance(1000);
    EXPECT_EQ(cb->text(), QString());

    BrivoPlateforme::instance().copierLocal(QStringLiteral("premier"));
    clock.advance(30000);
    BrivoPlateforme::instance().copierLocal(QStringLiteral("second"));  // restarts the delay
    clock.advance(40000);
    EXPECT_EQ(cb->text(), QStringLiteral("second"));
    cb->setText(QStringLiteral("copié ailleurs"));
    clock.advance(30000);
    EXPECT_EQ(cb->text(), QStringLiteral("copié ailleurs"));
    Clock::setInstance(nullptr);
}

TEST(BrivoAppareil, WidthTiers)
{
    struct Row {
        double width;
        BrivoPalier tier;
        bool wide;
    };
    for (const Row &r :
         {Row{699, BrivoPalier::Etroit, false}, Row{700, BrivoPalier::Moyen, true},
          Row{1100, BrivoPalier::Moyen, true}, Row{1101, BrivoPalier::Large, true}}) {
        EXPECT_EQ(brivoPalier(r.width), r.tier) << r.width;
        EXPECT_EQ(brivoIsWide(r.width), r.wide) << r.width;
    }
    EXPECT_FALSE(brivoListeDetail(700, 700));
    EXPECT_FALSE(brivoListeDetail(1200, 650));
    EXPECT_TRUE(brivoListeDetail(1200, 700));
    static_assert(brivoAppareil() == BrivoAppareil::Mac && brivoApple());
}
