#include "core/bureau/depot_finder.h"
#include "core/bureau/canal_mac_app.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

// App's end of "brivo/mac" against a recording shell.
class DepotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CanalMac::setMessagerie(&paire.appEnd());
        CanalMac::ecouter();
        DepotFinder::instance().reinitialiser();
    }
    void TearDown() override
    {
        DepotFinder::instance().reinitialiser();
        CanalMac::setMessagerie(nullptr);
    }
    std::vector<ChannelValue> envoyes(const char *methode)
    {
        test::pumpEvents();
        std::vector<ChannelValue> v;
        for (const MethodCall &c : shell.callsOf(QString::fromLatin1(methode)))
            v.push_back(c.arguments);
        return v;
    }
    ChannelValue depuisShell(const char *methode, ChannelValue arguments = {})
    {
        return test::runTask(
            runner.invokeMethod(QString::fromLatin1(methode), std::move(arguments)));
    }

    LocalMessengerPair paire;
    FakeMethodHandler shell{&paire.runnerEnd(), CanalMac::kCanal};
    MethodChannel runner{CanalMac::kCanal, &paire.runnerEnd()};
};

TEST_F(DepotTest, TheTopRegistrationReceivesAndReceptionFollowsTheStack)
{
    DepotFinder &d = DepotFinder::instance();
    QStringList recus;
    int a = 0, b = 0;
    d.accueillir(&a, [&recus](const QStringList &c, QPointF) {
        recus << QStringLiteral("A:") + c.join(u',');
    });
    d.accueillir(&b, [&recus](const QStringList &c, QPointF p) {
        recus << QStringLiteral("B:%1@%2").arg(c.join(u',')).arg(p.x());
    });
    d.accueillir(&b, [&recus](const QStringList &c, QPointF p) {
        recus << QStringLiteral("B:%1@%2").arg(c.join(u',')).arg(p.x());
    });
    EXPECT_EQ(d.hoteActif(), &b);

    depuisShell(
        "depotSurvol",
        ChannelValue::map(
            {{"x", 10},
             {"y", 20.5},
             {"entrees", ChannelValue::list(
                             {ChannelValue::map({{"nom", "devis.pdf"}}),
                              ChannelValue::map({{"nom", "Photos"}, {"dossier", true}}), 3})}}));
    EXPECT_EQ(d.survol(), QPointF(10, 20.5));
    EXPECT_EQ(d.entrees(), (std::vector<EntreeDepot>{{"devis.pdf", false}, {"Photos", true}}));
    depuisShell("depot",
                ChannelValue::map(
                    {{"chemins", ChannelValue::list({"/tmp/devis.pdf"})}, {"x", 12}, {"y", 3}}));
    EXPECT_FALSE(d.survol());
    d.liberer(&b);
    depuisShell("depot", ChannelValue::map(
                             {{"chemins", ChannelValue::list({"/tmp/b"})}, {"x", 1}, {"y", 1}}));
    depuisShell("depot",
                ChannelValue::map({{"chemins", ChannelValue::list({})}, {"x", 1}, {"y", 1}}));
    EXPECT_EQ(recus, (QStringList{"B:/tmp/devis.pdf@12", "A:/tmp/b"}));
    // A drop without its position is answered with an error and changes nothing.
    EXPECT_THROW(
        depuisShell("depot", ChannelValue::map({{"chemins", ChannelValue::list({"/tmp/c"})}})),
        ChannelError);
    EXPECT_EQ(recus.size(), 2);

    d.liberer(&b);  // not registered any more: nothing sent
    d.liberer(&a);
    EXPECT_EQ(envoyes("depotActif"), (std::vector<ChannelValue>{true, true, true, false}));
    depuisShell("depotSurvol", ChannelValue::map({{"x", 1}, {"y", 1}}));
    EXPECT_FALSE(d.survol());  // nobody registered
}

TEST_F(DepotTest, ZonesAreSentOnceUntilTheDragLeavesAndDockFilesWait)
{
    DepotFinder &d = DepotFinder::instance();
    int hote = 0;
    d.accueillir(&hote, [](const QStringList &, QPointF) {});
    const std::vector<QRectF> zones{QRectF(1, 2, 30, 40)};
    d.destinations(zones);
    d.destinations(zones);
    depuisShell("depotSorti");
    d.destinations(zones);
    const auto z = envoyes("depotDestinations");
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0], ChannelValue::list(
                        {ChannelValue::map({{"x", 1.0}, {"y", 2.0}, {"w", 30.0}, {"h", 40.0}})}));

    shell.answer(QStringLiteral("fichiersDock"), ChannelValue::list({"/a.pdf", "/b.pdf"}));
    depuisShell("fichiersDock");
    test::pumpEvents();
    QStringList dock;
    d.setSurDock([&dock](const QStringList &c) { dock << c; });
    EXPECT_EQ(dock, (QStringList{"/a.pdf", "/b.pdf"}));
}

TEST_F(DepotTest, ChannelWrappersSwallowFailuresAndLimitTheirWait)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    shell.answer(QStringLiteral("pressePapiers"),
                 ChannelValue::list({ChannelValue::map(
                     {{"chemin", "/tmp/a"}, {"nom", "a"}, {"temporaire", "true"}})}));
    shell.answer(QStringLiteral("pressePapiers"),
                 ChannelValue::list({ChannelValue::map({{"chemin", 3}, {"nom", "a"}})}));
    EXPECT_EQ(test::runTask(CanalMac::pressePapiers()),
              (std::vector<EntreePressePapiers>{{"/tmp/a", "a", false}}));
    EXPECT_TRUE(test::runTask(CanalMac::pressePapiers()).empty());
    shell.fail(QStringLiteral("textePdf"), QStringLiteral("x"));
    EXPECT_EQ(test::runTask(CanalMac::textePdf("%PDF")), std::nullopt);

    // No token within 20 s: none, and the late answer is dropped.
    shell.hold(QStringLiteral("jeton"));
    auto jeton = CanalMac::jetonApns();
    test::pumpEvents();
    horloge.advance(CanalMac::kLimiteJetonMs);
    EXPECT_EQ(test::runTask(std::move(jeton)), std::nullopt);
    Clock::setInstance(nullptr);

    CanalMac::apparence(std::nullopt);
    CanalMac::apparence(true);
    CanalMac::badgeDock(12);
    EXPECT_EQ(envoyes("apparence"), (std::vector<ChannelValue>{"systeme", "sombre"}));
    EXPECT_EQ(envoyes("badgeDock"), std::vector<ChannelValue>{ChannelValue(12)});
}

}  // namespace
}  // namespace brivo
