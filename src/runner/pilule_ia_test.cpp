#include "runner/pilule_ia.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "testing/brivo_test.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

TEST(PiluleIA, ColoursLinesAndDurations)
{
    for (const char *t : {"#1E90FF", "1E90FF", "  1e90ff\t"})
        EXPECT_EQ(couleurHex(QString::fromLatin1(t)), QColor(30, 144, 255)) << t;
    for (const char *t : {"#FFF", "violet", "", "#1E90FG", "+1E90F"})
        EXPECT_FALSE(couleurHex(QString::fromLatin1(t))) << t;
    EXPECT_EQ(dureePilule(42), "42 s");
    EXPECT_EQ(dureePilule(60), "1 min 0 s");
    EXPECT_EQ(dureePilule(125), "2 min 5 s");
    DemandePilule d;
    d.sousTitre = QStringLiteral("Rédaction");
    d.phase = QStringLiteral("generation");
    d.tokS = 41.6;
    d.secondes = 75;
    EXPECT_EQ(lignePilule(&d, 2), "Rédaction · 42 tokens/s · 1 min 15 s · +2 en attente");
    d.tokS = 0;
    EXPECT_EQ(lignePilule(&d, 0), "Rédaction · génère · 1 min 15 s");
    d.phase = QStringLiteral("autre");
    EXPECT_EQ(lignePilule(&d, 0), "Rédaction · lit la demande · 1 min 15 s");
    EXPECT_EQ(lignePilule(nullptr, 3), "");
}

TEST(PiluleIA, PayloadShowsHidesPlacesAndClicks)
{
    LocalMessengerPair paire;
    FakeMethodHandler evenements(&paire.appEnd(), QStringLiteral("brivo/mac"));
    PiluleIA pilule;
    pilule.setCanal(MethodChannel(QStringLiteral("brivo/mac"), &paire.runnerEnd()));
    EXPECT_EQ(pilule.etat().value(QStringLiteral("visible")), ChannelValue(false));
    EXPECT_FALSE(pilule.image());

    QImage photo(16, 16, QImage::Format_RGB32);
    photo.fill(Qt::green);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    photo.save(&b, "PNG");
    const ChannelValue demandes = ChannelValue::list(
        {ChannelValue::map({{"id", "a"},
                            {"titre", "Léa Martin"},
                            {"sousTitre", "Rédaction"},
                            {"initiale", "LM"},
                            {"couleur", "#1E90FF"},
                            {"phase", "generation"},
                            {"tokS", 41.6},
                            {"secondes", 75},
                            {"image", "lea"}}),
         ChannelValue::map({{"titre", "Hugo"}, {"initiale", "H"}, {"image", "jamais"}}),
         ChannelValue::map({{"initiale", "C"}})});
    pilule.appliquer(ChannelMap{{"visible", true},
                                {"demandes", demandes},
                                {"pulsations", 3},
                                {"images", ChannelMap{{"lea", png}, {"casse", QByteArray("x")}}}});
    ASSERT_TRUE(
        test::waitUntil([&] { return pilule.etat().value(QStringLiteral("visible")).toBool(); }));
    ASSERT_EQ(pilule.demandes().size(), 3u);
    EXPECT_TRUE(pilule.demandes()[0].image);
    EXPECT_FALSE(pilule.demandes()[1].image) << "a key never sent shows the initial";
    EXPECT_EQ(pilule.demandes()[0].couleur, QColor(30, 144, 255));
    EXPECT_EQ(pilule.pulsations(), 3);
    const ChannelMap e = pilule.etat();
    const QScreen *ecran = QGuiApplication::screens().first();
    EXPECT_EQ(e.value(QStringLiteral("w")).toDouble(), 420);
    EXPECT_EQ(e.value(QStringLiteral("h")).toDouble(), 64);
    EXPECT_EQ(e.value(QStringLiteral("x")).toDouble(), ecran->geometry().center().x() - 210);
    EXPECT_EQ(e.value(QStringLiteral("y")).toDouble(), ecran->availableGeometry().top() + 2);
    EXPECT_EQ(e.value(QStringLiteral("niveau")).toInt(), 25);
    const std::optional<QByteArray> image = pilule.image();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->startsWith("\x89PNG"));
    test::saveScreenshot(pilule.panneau(), QStringLiteral("pilule_ia"));
    const QString idSansId = pilule.demandes()[1].id;
    pilule.appliquer(ChannelMap{{"visible", true}, {"demandes", demandes}});
    test::pumpEvents();
    EXPECT_NE(pilule.demandes()[1].id, idSansId) << "no id: a new identity at each call";

    test::click(pilule.panneau(), QPoint(210, 32));
    ASSERT_TRUE(
        test::waitUntil([&] { return !evenements.callsOf(QStringLiteral("piluleClic")).empty(); }));
    test::click(pilule.panneau(), QPoint(3, 3));  // the transparent margin does not react
    test::pumpEvents();
    EXPECT_EQ(evenements.callsOf(QStringLiteral("piluleClic")).size(), 1u);

    // A payload that is not a map, or without "visible", hides the pill; the model follows.
    pilule.appliquer(ChannelMap{{"demandes", demandes}});
    ASSERT_TRUE(test::waitUntil(
        [&] { return !pilule.etat().value(QStringLiteral("visible")).toBool(); }, 5000));
    EXPECT_EQ(pilule.demandes().size(), 3u);
}

}  // namespace
}  // namespace brivo::runner
