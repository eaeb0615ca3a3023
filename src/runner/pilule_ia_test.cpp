#include "runner/pilule_ia.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>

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

TEST(RessortAmorti, MovesToItsTargetLikeTheSpringItIs)
{
    struct Cas {
        const char *nom;
        double reponse, amortissement;
        double depassement;  // the highest value reached past the target of 1
    };
    const std::vector<Cas> cas = {
        // The pill's spring: exp(-zeta pi / sqrt(1 - zeta²)) past the target.
        {"underdamped", 0.35, 0.85, std::exp(-0.85 * M_PI / std::sqrt(1 - 0.85 * 0.85))},
        {"critically damped", 0.35, 1.0, 0},
        {"overdamped", 0.5, 1.4, 0},
    };
    for (const Cas &c : cas) {
        RessortAmorti pas(c.reponse, c.amortissement), bond(c.reponse, c.amortissement);
        pas.viser(1);
        bond.viser(1);
        double plusHaut = 0;
        for (int i = 0; i < 15; ++i) {
            pas.avancer(1.0 / 30);
            plusHaut = std::max(plusHaut, pas.valeur());
        }
        bond.avancer(0.5);
        EXPECT_NEAR(pas.valeur(), bond.valeur(), 1e-9) << c.nom << ": one long step lands alike";
        for (int i = 0; i < 1000; ++i) {
            pas.avancer(1.0 / 240);
            plusHaut = std::max(plusHaut, pas.valeur());
        }
        EXPECT_NEAR(plusHaut - 1, c.depassement, 1e-3) << c.nom;
        EXPECT_TRUE(pas.auRepos()) << c.nom;
        EXPECT_NEAR(pas.valeur(), 1, 1e-4) << c.nom;
    }
    // Halfway in its response the pill's spring has covered most of the way.
    RessortAmorti r(0.35, 0.85);
    r.viser(1);
    r.avancer(0.175);
    EXPECT_GT(r.valeur(), 0.8);
    EXPECT_LT(r.valeur(), 1);
}

TEST(PiluleIA, BlurMatchesImageMagicksGaussian)
{
    QTemporaryDir dir;
    const QString chemin = dir.filePath(QStringLiteral("flou.png"));
    QProcess p;
    p.start(QStringLiteral("convert"),
            {"-size", "64x64", "xc:black", "-fill", "white", "-draw", "rectangle 24,24 39,39",
             "-gaussian-blur", "0x4", "-depth", "8", "-type", "TrueColor", chemin});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage attendu(chemin);
    ASSERT_FALSE(attendu.isNull());
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    flouter(image, 4);
    int ecart = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ecart = std::max(ecart, std::abs(qRed(image.pixel(x, y)) - qRed(attendu.pixel(x, y))));
    EXPECT_LE(ecart, 8) << "three boxes follow the Gaussian closely";
    EXPECT_GT(qRed(image.pixel(24, 32)), 80);
    EXPECT_LT(qRed(image.pixel(24, 32)), 175) << "the square's edge is soft";
}

// The view's frames, spring and pulse on the application clock.
class VuePiluleTest : public ::testing::Test {
protected:
    FakeClock horloge;
    std::unique_ptr<PiluleIA> pilule;

    void SetUp() override { Clock::setInstance(&horloge); }
    void TearDown() override
    {
        pilule.reset();
        Clock::setInstance(nullptr);
        qunsetenv("BRIVO_MOUVEMENT_REDUIT");
    }
    VuePilule *appliquer(const ChannelList &demandes, qint64 pulsations = 0)
    {
        if (!pilule)
            pilule = std::make_unique<PiluleIA>();
        pilule->appliquer(
            ChannelMap{{"visible", true}, {"demandes", demandes}, {"pulsations", pulsations}});
        test::pumpEvents();
        return pilule->panneau();
    }
    static ChannelValue demande(const char *id, const char *couleur = "#1E90FF")
    {
        return ChannelValue::map({{"id", id},
                                  {"titre", QString::fromLatin1(id)},
                                  {"initiale", "A"},
                                  {"couleur", couleur},
                                  {"phase", "generation"}});
    }
};

TEST_F(VuePiluleTest, ChangesMoveOnTheSpringAndTokensPulse)
{
    VuePilule *vue = appliquer({demande("a")});
    ASSERT_TRUE(vue);
    EXPECT_TRUE(vue->anime());
    EXPECT_EQ(vue->transition(), 1) << "the first show does not animate";
    vue = appliquer({demande("a"), demande("b"), demande("c")});
    EXPECT_EQ(vue->transition(), 0);
    horloge.advance(VuePilule::kImageMs * 3);
    EXPECT_GT(vue->transition(), 0.2);
    EXPECT_LT(vue->transition(), 1);
    test::saveScreenshot(vue, QStringLiteral("pilule_ia_transition"));
    horloge.advance(1000);
    EXPECT_NEAR(vue->transition(), 1, 1e-3);
    // A colour alone draws again without moving.
    appliquer({demande("a", "#FF0000"), demande("b"), demande("c")});
    EXPECT_GT(vue->transition(), 0.999);

    // Each new token count swells the orb, which eases back within 0.35 s.
    appliquer({demande("a"), demande("b"), demande("c")}, 1);
    EXPECT_EQ(vue->battement(), 1);
    horloge.advance(VuePilule::kImageMs * 5);
    EXPECT_GT(vue->battement(), 0);
    EXPECT_LT(vue->battement(), 0.5);
    horloge.advance(VuePilule::kPulsationMs);
    EXPECT_EQ(vue->battement(), 0);
}

TEST_F(VuePiluleTest, ReducedMotionStandsStill)
{
    qputenv("BRIVO_MOUVEMENT_REDUIT", "1");
    VuePilule *vue = appliquer({demande("a")});
    ASSERT_TRUE(vue);
    EXPECT_FALSE(vue->anime());
    appliquer({demande("b")}, 4);
    EXPECT_EQ(vue->transition(), 1);
    EXPECT_EQ(vue->battement(), 0);
}

}  // namespace
}  // namespace brivo::runner
