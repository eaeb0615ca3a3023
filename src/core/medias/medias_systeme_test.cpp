#include "core/medias/medias_systeme.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "testing/brivo_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo {
namespace {

struct Lecteur final : SourceALecoute {
    bool joue = false;
    std::vector<std::int64_t> positions;
    bool enLecture() const override { return joue; }
    void lecture() override { joue = true; }
    void pause() override { joue = false; }
    void positionner(std::int64_t ms) override { positions.push_back(ms); }
};

class MediasTest : public ::testing::Test {
protected:
    void SetUp() override { CanalMac::setMessagerie(&paire.appEnd()); }
    void TearDown() override
    {
        CanalMac::setMessagerie(nullptr);
        MediasSysteme::setOuvreur({});
    }
    void depuisShell(const char *methode, ChannelValue arguments)
    {
        test::runTask(runner.invokeMethod(QString::fromLatin1(methode), std::move(arguments)));
    }
    LocalMessengerPair paire;
    FakeMethodHandler shell{&paire.runnerEnd(), MediasSysteme::kCanal};
    MethodChannel runner{MediasSysteme::kCanal, &paire.runnerEnd()};
};

TEST_F(MediasTest, NowPlayingEntryAndCommands)
{
    Lecteur voix, autre;
    voix.joue = true;
    ALecoute &a = ALecoute::instance();
    a.publier(&voix, QStringLiteral("Messagerie"), 90500, 2000, QStringLiteral("Message de Léa"));
    a.publier(&voix, QStringLiteral("Messagerie"), 0, 0, QStringLiteral("Sans durée"));
    test::pumpEvents();
    const auto entrees = shell.callsOf(QStringLiteral("aLecoute"));
    ASSERT_EQ(entrees.size(), 2u);
    EXPECT_EQ(entrees[0].arguments["duree"], ChannelValue(90.5));
    EXPECT_FALSE(entrees[1].arguments.toMap().contains(QStringLiteral("duree")));

    depuisShell("commande", ChannelValue::map({{"action", "position"}, {"position", 12.3456}}));
    depuisShell("commande", ChannelValue::map({{"action", "bascule"}}));
    EXPECT_EQ(voix.positions, std::vector<std::int64_t>{12346});
    EXPECT_FALSE(voix.joue);
    voix.joue = true;
    depuisShell("interruption", ChannelValue::map({{"debut", true}}));
    EXPECT_FALSE(voix.joue);
    depuisShell("interruption", ChannelValue::map({{"debut", false}, {"reprendre", true}}));
    EXPECT_TRUE(voix.joue);

    a.effacer(&autre);  // not the current source: the entry stays
    EXPECT_EQ(a.source(), &voix);
    a.effacer(&voix);
    test::pumpEvents();
    EXPECT_EQ(shell.callsOf(QStringLiteral("aLecouteEffacer")).size(), 1u);
    depuisShell("commande", ChannelValue::map({{"action", "lecture"}}));  // no source: nothing
}

TEST_F(MediasTest, PreviewFallsBackToTheDefaultApplication)
{
    EXPECT_FALSE(test::runTask(MediasSysteme::apercu({})));
    test::pumpEvents();
    EXPECT_TRUE(shell.callsOf(QStringLiteral("apercu")).empty());

    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("scan.pdf"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QStringList ouverts;
    MediasSysteme::setOuvreur([&ouverts](const QString &c, const std::optional<QString> &) {
        ouverts << c;
        return true;
    });
    shell.answer(QStringLiteral("peutApercevoir"), false);
    EXPECT_TRUE(test::runTask(ouvrirApercu(QStringLiteral("/nulle/part.pdf"))));
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("/nulle/part.pdf")});

    FakeMethodHandler apercu{&paire.runnerEnd(), MediasSysteme::kCanal};
    apercu.answer(QStringLiteral("peutApercevoir"), true).answer(QStringLiteral("apercu"), true);
    EXPECT_TRUE(test::runTask(ouvrirApercu(fichier, std::nullopt, true)));
    EXPECT_FALSE(QFile::exists(fichier));  // deleted once the preview was closed
}

TEST(ScannerDocument, AbsentFromTheDesktopShell)
{
    LocalMessengerPair paire;
    CanalMac::setMessagerie(&paire.appEnd());
    EXPECT_FALSE(test::runTask(ScannerDocument::disponible()));
    try {
        test::runTask(ScannerDocument::scanner());
        ADD_FAILURE() << "a scan was made";
    } catch (const ScannerIndisponible &e) {
        EXPECT_EQ(e.texte, ScannerDocument::kAbsent);
    }
    CanalMac::setMessagerie(nullptr);
    const QTime h(9, 5);
    EXPECT_EQ(ScannerDocument::nomPour(QDateTime(QDate(2025, 3, 3), h)).toStdString(),
              "Scan 03-03-2025 09h05.pdf");
    EXPECT_EQ(ScannerDocument::nomPour(QDateTime(QDate(2025, 12, 31), QTime(23, 59))).toStdString(),
              "Scan 31-12-2025 23h59.pdf");
}

}  // namespace
}  // namespace brivo
