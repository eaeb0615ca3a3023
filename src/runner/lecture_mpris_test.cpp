#include "runner/lecture_mpris.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "runner/canal_medias.h"
#include "testing/brivo_test.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

// A private session bus for the test, and playerctl run against it.
class MprisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address")});
        bus_.start();
        ASSERT_TRUE(bus_.waitForStarted()) << "dbus-daemon is missing";
        ASSERT_TRUE(test::waitUntil([this]() { return bus_.canReadLine(); }));
        adresse_ = QString::fromUtf8(bus_.readLine()).trimmed();
        connexion_.emplace(QDBusConnection::connectToBus(adresse_, QStringLiteral("mpris-test")));
        ASSERT_TRUE(connexion_->isConnected());
        lecture_ = std::make_unique<LectureMpris>(*connexion_, LectureMpris::Commande());
        ASSERT_TRUE(lecture_->publie());
        CanalMedias::installer(MethodChannel(CanalMedias::kCanal, &paire_.runnerEnd()),
                               lecture_.get());
    }
    void TearDown() override
    {
        lecture_.reset();
        connexion_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-test"));
        bus_.kill();
        bus_.waitForFinished();
    }

    QString playerctl(const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), adresse_);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("playerctl"),
                QStringList{QStringLiteral("--player=brivo")} + arguments);
        EXPECT_TRUE(p.waitForStarted()) << "playerctl is missing";
        EXPECT_TRUE(test::waitUntil([&p]() { return p.state() == QProcess::NotRunning; }));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    ChannelValue appeler(const char *methode, ChannelValue arguments = {})
    {
        return test::runTask(app_.invokeMethod(QString::fromLatin1(methode), std::move(arguments)));
    }

    QProcess bus_;
    QString adresse_;
    std::optional<QDBusConnection> connexion_;
    std::unique_ptr<LectureMpris> lecture_;
    LocalMessengerPair paire_;
    MethodChannel app_{CanalMedias::kCanal, &paire_.appEnd()};
    FakeMethodHandler commandes_{&paire_.appEnd(), CanalMedias::kCanal};
};

TEST_F(MprisTest, PlayerctlReadsTheEntryAndSendsCommandsBack)
{
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    appeler("aLecoute", ChannelValue::map({{"titre", "Message vocal de Léa"},
                                           {"artiste", "Léa"},
                                           {"album", "Messagerie"},
                                           {"duree", 90.5},
                                           {"position", 2.0},
                                           {"vitesse", 1.0},
                                           {"enLecture", true},
                                           {"suivant", false},
                                           {"precedent", false}}));
    EXPECT_EQ(
        playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                   QStringLiteral("{{title}}|{{artist}}|{{album}}|{{mpris:length}}|{{status}}")}),
        QStringLiteral("Message vocal de Léa|Léa|Messagerie|90500000|Playing"));

    playerctl({QStringLiteral("play-pause")});
    playerctl({QStringLiteral("next")});  // disabled: not relayed
    playerctl({QStringLiteral("position"), QStringLiteral("12.3456")});
    ASSERT_TRUE(test::waitUntil([this]() { return commandes_.callsOf("commande").size() >= 2; }));
    const auto appels = commandes_.callsOf("commande");
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_EQ(appels[0].arguments, ChannelValue::map({{"action", "bascule"}}));
    EXPECT_EQ(appels[1].arguments["action"], ChannelValue("position"));
    EXPECT_NEAR(appels[1].arguments["position"].toDouble(), 12.3456, 1e-6);

    appeler("aLecouteEffacer");
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
}

TEST_F(MprisTest, PreviewsAndVideosAreNotAvailableHere)
{
    QTemporaryFile fichier;
    ASSERT_TRUE(fichier.open());
    EXPECT_EQ(appeler("peutApercevoir", ChannelValue::map({{"chemin", fichier.fileName()}})),
              ChannelValue(true));
    EXPECT_EQ(appeler("peutApercevoir", ChannelValue::map({{"chemin", "/nulle/part"}})),
              ChannelValue(false));
    EXPECT_EQ(appeler("apercu",
                      ChannelValue::map({{"chemins", ChannelValue::list({fichier.fileName()})}})),
              ChannelValue(false));
    EXPECT_EQ(appeler("video", ChannelValue::map({{"url", "https://exemple.fr/v.mp4"}})),
              ChannelValue(false));
}

}  // namespace
}  // namespace brivo::runner
