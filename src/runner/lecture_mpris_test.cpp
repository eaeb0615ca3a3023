#include "runner/lecture_mpris.h"
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScreen>
#include <QTemporaryDir>
#include "core/erreurs/launch.h"
#include "runner/apercu_medias.h"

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

TEST_F(MprisTest, PreviewsAndVideosAnswerWhenTheyClose)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("photo.png"));
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(png));
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    {
        QPdfWriter ecrivain(pdf);
        QPainter p(&ecrivain);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                ecrivain.newPage();
            p.drawText(100, 100, QStringLiteral("Facture, page %1").arg(page));
        }
    }
    EXPECT_EQ(appeler("peutApercevoir", ChannelValue::map({{"chemin", png}})), ChannelValue(true));
    EXPECT_EQ(appeler("peutApercevoir", ChannelValue::map({{"chemin", dir.path()}})),
              ChannelValue(true));
    EXPECT_EQ(appeler("peutApercevoir", ChannelValue::map({{"chemin", "/nulle/part"}})),
              ChannelValue(false));
    EXPECT_EQ(appeler("apercu", ChannelValue::map({{"chemins", ChannelValue::list({"", ""})}})),
              ChannelValue(false));
    EXPECT_EQ(appeler("video", ChannelValue::map({{"titre", "x"}})), ChannelValue(false));
    EXPECT_EQ(appeler("video", ChannelValue::map({{"url", "pas une adresse"}})),
              ChannelValue(false));

    // A preview answers when it closes, or when a newer one takes its place.
    std::vector<ChannelValue> reponses;
    const auto lancer = [&](const char *methode, ChannelValue args) {
        launch(nullptr,
               [](MethodChannel c, QString m, ChannelValue a,
                  std::vector<ChannelValue> *r) -> QCoro::Task<void> {
                   r->push_back(co_await c.invokeMethod(m, std::move(a)));
               }(app_, QString::fromLatin1(methode), std::move(args), &reponses));
    };
    lancer("apercu",
           ChannelValue::map({{"chemins", ChannelValue::list({png, pdf})}, {"index", 1}}));
    ASSERT_TRUE(test::waitUntil([] { return MediasOuverts::apercuOuvert() != nullptr; }));
    EXPECT_EQ(MediasOuverts::apercuOuvert()->genre(), "pdf");
    QPdfView *pages = MediasOuverts::apercuOuvert()->vuePdf();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->pageMode(), QPdfView::PageMode::MultiPage) << "every page, one under another";
    EXPECT_EQ(pages->document()->pageCount(), 3);
    MediasOuverts::apercuOuvert()->resize(700, 900);
    test::pumpEvents(40);
    test::saveScreenshot(MediasOuverts::apercuOuvert(), QStringLiteral("apercu_pdf"));
    test::pressKey(pages, Qt::Key_Left);  // left and right still go from file to file
    EXPECT_EQ(MediasOuverts::apercuOuvert()->genre(), "image");
    EXPECT_FALSE(MediasOuverts::apercuOuvert()->vuePdf());
    EXPECT_TRUE(reponses.empty()) << "the reply waits for the preview to close";
    lancer("apercu", ChannelValue::map({{"chemins", ChannelValue::list({png})}}));
    ASSERT_TRUE(test::waitUntil([&] { return reponses.size() == 1; }));
    test::pressKey(MediasOuverts::apercuOuvert(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return reponses.size() == 2; }));
    EXPECT_EQ(reponses[0], ChannelValue(true));
    EXPECT_EQ(reponses[1], ChannelValue(true));

    lancer("video", ChannelValue::map(
                        {{"url", dir.filePath(QStringLiteral("absente.mp4"))}, {"titre", "Démo"}}));
    ASSERT_TRUE(test::waitUntil([] { return MediasOuverts::videoOuverte() != nullptr; }));
    FenetreVideo *video = MediasOuverts::videoOuverte();
    EXPECT_EQ(video->windowTitle(), "Démo");
    // Picture in picture: small, frameless, above the others, in the screen's bottom-right
    // corner; leaving it puts the window back as it was.
    const QRect normal = video->geometry();
    video->basculerImageDansImage();
    EXPECT_TRUE(video->imageDansImage());
    EXPECT_TRUE(video->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(video->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(video->isVisible());
    const QRect dispo = video->screen()->availableGeometry();
    EXPECT_LE(video->width(), FenetreVideo::kLargeurImage);
    EXPECT_EQ(video->geometry().right(), dispo.right() - FenetreVideo::kMargeImage);
    EXPECT_EQ(video->geometry().bottom(), dispo.bottom() - FenetreVideo::kMargeImage);
    test::saveScreenshot(video, QStringLiteral("video_image_dans_image"));
    video->basculerImageDansImage();
    EXPECT_FALSE(video->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(video->geometry(), normal);
    video->basculerImageDansImage();
    EXPECT_TRUE(reponses.size() == 2) << "the reply waits while the picture floats";
    video->close();
    ASSERT_TRUE(test::waitUntil([&] { return reponses.size() == 3; }));
    EXPECT_EQ(reponses[2], ChannelValue(true));
}

TEST(VideoTest, ShownTurnedNeverEnlargedWithinTheScreen)
{
    struct Cas {
        const char *nom;
        QSize naturelle;
        int rotation;
        QSize attendue;
    };
    const QSize place(1280, 800);
    const std::vector<Cas> cas = {
        {"small: natural size", {320, 180}, 0, {320, 180}},
        {"a quarter turn", {320, 180}, 90, {180, 320}},
        {"a quarter turn the other way", {320, 180}, -90, {180, 320}},
        {"a half turn keeps the shape", {320, 180}, 180, {320, 180}},
        {"wider than the room", {4000, 2000}, 0, {1024, 512}},
        {"taller than the room", {1080, 1920}, 0, {360, 640}},
        {"no size yet", {}, 90, {}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(tailleVideo(c.naturelle, c.rotation, place), c.attendue) << c.nom;

    // A small video gets its natural size, not the opening 960 × 540.
    QTemporaryDir dir;
    const QString petite = dir.filePath(QStringLiteral("petite.mp4"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=10", "-t",
             "1", "-c:v", "mpeg4", petite});
    ASSERT_TRUE(p.waitForFinished(60000)) << "ffmpeg is missing";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    bool fini = false;
    ASSERT_TRUE(MediasOuverts::video(petite, QString(), [&fini](bool) { fini = true; }));
    FenetreVideo *video = MediasOuverts::videoOuverte();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->windowTitle(), "Vidéo");
    // The window takes the picture's natural size, the controls under it.
    ASSERT_TRUE(test::waitUntil([&] { return video->width() == 320; }))
        << video->width() << "×" << video->height();
    EXPECT_GT(video->height(), 180);
    EXPECT_LT(video->height(), 260);
    video->close();
    ASSERT_TRUE(test::waitUntil([&] { return fini; }));
}

}  // namespace
}  // namespace brivo::runner
