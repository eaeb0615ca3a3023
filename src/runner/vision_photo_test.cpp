#include "runner/vision_photo.h"

#include "runner/detourage_objet.h"

#include "core/channels/binary_messenger.h"
#include "testing/brivo_test.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

void outil(const QString &programme, const QStringList &args)
{
    QProcess p;
    p.start(programme, args);
    ASSERT_TRUE(p.waitForFinished(60000)) << programme.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class VisionPhotoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString f(const char *nom) const { return dir.filePath(QString::fromLatin1(nom)); }
    static QStringList textes(const ChannelMap &m)
    {
        QStringList t;
        for (const ChannelValue &v : m.value(QStringLiteral("textes")).toList())
            t << v.toString();
        return t;
    }
};

TEST_F(VisionPhotoTest, ReadsTextAndCodesOnPhotosMadeHere)
{
    outil(QStringLiteral("convert"),
          {"-size", "1000x240", "xc:white", "-fill", "black", "-pointsize", "72", "-annotate",
           "+40+150", "FACTURE 2026", f("texte.png")});
    const ChannelMap t = BrivoVisionPhoto::analyser(f("texte.png"));
    EXPECT_TRUE(textes(t).join(' ').contains(QStringLiteral("FACTURE 2026")))
        << textes(t).join('|').toStdString();
    EXPECT_EQ(t.value(QStringLiteral("largeur")).toInt(), 1000);
    // No single object: what stands out, the line of text, is framed, and nothing is cut out.
    ASSERT_TRUE(t.contains(QStringLiteral("cadre")));
    const ChannelMap ligne = t.value(QStringLiteral("cadre")).toMap();
    const auto v = [&ligne](const char *cle) {
        return ligne.value(QString::fromLatin1(cle)).toDouble();
    };
    EXPECT_LT(v("x"), 0.1);
    EXPECT_LT(v("y"), 0.4);
    EXPECT_GT(v("y") + v("h"), 0.6);
    EXPECT_FALSE(t.contains(QStringLiteral("detoure")));

    // The same QR code twice on one photo: one entry.
    outil(QStringLiteral("qrencode"), {"-o", f("qr.png"), "-s", "8", "-m", "2", "REF-4471"});
    outil(QStringLiteral("convert"),
          {"-size", "900x460", "xc:white", f("qr.png"), "-geometry", "+30+30", "-composite",
           f("qr.png"), "-geometry", "+480+30", "-composite", f("deux.png")});
    const ChannelMap c = BrivoVisionPhoto::analyser(f("deux.png"));
    const ChannelList codes = c.value(QStringLiteral("codes")).toList();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0]["valeur"].toString(), "REF-4471");
    EXPECT_EQ(codes[0]["type"].toString(), "QRCode");
    // The copy analysed is written privately.
    const QFileInfo base(c.value(QStringLiteral("base")).toString());
    EXPECT_TRUE(base.exists());
    EXPECT_EQ(base.permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(base.absolutePath()).permissions()
                  & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST_F(VisionPhotoTest, LiftsTheOneObjectOffItsBackgroundElseFramesWhatStandsOut)
{
    // A red box on a grey table, lit unevenly; then photos without one distinct subject.
    outil(QStringLiteral("convert"),
          {"-size", "800x600", "gradient:#d9d9d9-#bcbcbc", "-fill", "#c0392b", "-draw",
           "roundrectangle 250,180 550,420 30,30", "-fill", "#f1c40f", "-draw",
           "rectangle 330,260 470,300", f("objet.png")});
    const ChannelMap a = BrivoVisionPhoto::analyser(f("objet.png"));
    ASSERT_TRUE(a.contains(QStringLiteral("cadre")));
    const ChannelMap cadre = a.value(QStringLiteral("cadre")).toMap();
    EXPECT_NEAR(cadre.value(QStringLiteral("x")).toDouble(), 250.0 / 800, 0.02);
    EXPECT_NEAR(cadre.value(QStringLiteral("y")).toDouble(), 180.0 / 600, 0.02);
    EXPECT_NEAR(cadre.value(QStringLiteral("l")).toDouble(), 301.0 / 800, 0.03);
    EXPECT_NEAR(cadre.value(QStringLiteral("h")).toDouble(), 241.0 / 600, 0.03);
    ASSERT_TRUE(a.contains(QStringLiteral("detoure")));
    const QImage detoure(a.value(QStringLiteral("detoure")).toString());
    ASSERT_EQ(detoure.size(), QSize(800, 600));
    for (const QPoint coin : {QPoint(20, 20), QPoint(780, 580), QPoint(240, 300)})
        EXPECT_GT(qGray(detoure.pixel(coin)), 245) << coin.x() << "," << coin.y();
    const QRgb centre = detoure.pixel(400, 350);
    EXPECT_GT(qRed(centre), 150);
    EXPECT_LT(qGreen(centre), 90);
    EXPECT_TRUE(QFileInfo(a.value(QStringLiteral("detoure")).toString())
                    .absolutePath()
                    .endsWith(QStringLiteral("brivo_photos")));

    outil(QStringLiteral("convert"), {"-size", "640x480", "xc:#cfcfcf", f("vide.png")});
    outil(QStringLiteral("convert"),
          {"-size", "640x480", "xc:white", "-fill", "black", "-draw",
           "circle 100,100 130,100 circle 520,90 550,90 circle 110,390 140,390 circle 530,380 "
           "560,380 circle 320,240 350,240",
           f("eparpille.png")});
    // Scattered shapes: no one object to lift, but the frame holds every shape.
    const ChannelMap e = BrivoVisionPhoto::analyser(f("eparpille.png"));
    ASSERT_TRUE(e.contains(QStringLiteral("cadre")));
    const ChannelMap ce = e.value(QStringLiteral("cadre")).toMap();
    const auto v = [&ce](const char *cle) { return ce.value(QString::fromLatin1(cle)).toDouble(); };
    EXPECT_LT(v("x"), 0.15);
    EXPECT_GT(v("x") + v("l"), 0.85);
    EXPECT_LT(v("y"), 0.17);
    EXPECT_GT(v("y") + v("h"), 0.83);
    EXPECT_FALSE(e.contains(QStringLiteral("detoure")));
    // A flat photo: nothing stands out; the rest of the analysis is there.
    const ChannelMap r = BrivoVisionPhoto::analyser(f("vide.png"));
    EXPECT_FALSE(r.contains(QStringLiteral("cadre")));
    EXPECT_FALSE(r.contains(QStringLiteral("detoure")));
    EXPECT_TRUE(r.contains(QStringLiteral("base")));
    EXPECT_TRUE(r.contains(QStringLiteral("textes")));
    EXPECT_TRUE(r.contains(QStringLiteral("codes")));
}

TEST(DetourageTest, FrameOfAMask)
{
    QImage masque(100, 50, QImage::Format_Grayscale8);
    masque.fill(0);
    EXPECT_FALSE(cadreDuMasque(masque));
    for (int y = 10; y < 30; ++y)
        std::fill_n(masque.scanLine(y) + 20, 41, uchar(255));
    // Every second row and column is read.
    const std::optional<QRectF> c = cadreDuMasque(masque);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->x(), 0.2);
    EXPECT_DOUBLE_EQ(c->y(), 0.2);
    EXPECT_DOUBLE_EQ(c->width(), 41.0 / 100);
    EXPECT_DOUBLE_EQ(c->height(), 19.0 / 50);
    EXPECT_FALSE(cadreDuMasque(masque.convertToFormat(QImage::Format_RGB32)))
        << "another pixel format gives no frame";
}

TEST_F(VisionPhotoTest, UprightAndBoundedAsDecoded)
{
    outil(QStringLiteral("convert"), {"-size", "400x300", "xc:skyblue", f("photo.jpg")});
    outil(QStringLiteral("exiftool"),
          {"-Orientation=6", "-n", "-overwrite_original", f("photo.jpg")});
    const ChannelMap m = BrivoVisionPhoto::analyser(f("photo.jpg"));
    EXPECT_EQ(m.value(QStringLiteral("largeur")).toInt(), 300);
    EXPECT_EQ(m.value(QStringLiteral("hauteur")).toInt(), 400);
    QImage grande(6000, 4000, QImage::Format_RGB32);
    grande.fill(Qt::gray);
    ASSERT_TRUE(grande.save(f("grande.png")));
    EXPECT_EQ(BrivoVisionPhoto::analyser(f("grande.png")).value(QStringLiteral("largeur")).toInt(),
              2048);
    QFile pasImage(f("note.txt"));
    ASSERT_TRUE(pasImage.open(QIODevice::WriteOnly));
    pasImage.write("pas une image");
    pasImage.close();
    try {
        (void)BrivoVisionPhoto::analyser(f("note.txt"));
        ADD_FAILURE() << "not an image";
    } catch (const ErreurPhoto &e) {
        EXPECT_EQ(e.message, "Photo illisible.");
    }
}

TEST_F(VisionPhotoTest, RendersTheFramedSquare)
{
    QImage photo(1600, 1000, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(f("p.png")));
    struct Cas {
        const char *nom;
        ChannelMap arguments;
        int cote;
    };
    const ChannelMap cadre800{{"x", 0.25}, {"y", 0.1}, {"l", 0.5}, {"h", 0.3}};  // 800 × 300
    const std::vector<Cas> cas = {
        {"default size", {{"source", f("p.png")}}, 1600},
        {"size floor", {{"source", f("p.png")}, {"taille", 100}}, 256},
        {"never enlarged", {{"source", f("p.png")}, {"cadre", cadre800}}, 800},
        {"rotation 5 is one quarter turn",
         {{"source", f("p.png")}, {"rotation", 5}, {"taille", 3000}},
         1600},
    };
    for (const Cas &c : cas) {
        const QImage r(BrivoVisionPhoto::rendre(c.arguments));
        EXPECT_EQ(r.width(), c.cote) << c.nom;
        EXPECT_EQ(r.height(), c.cote) << c.nom;
    }
    // A frame wider than tall takes in the photo above and below, and white beyond it.
    const QImage large(BrivoVisionPhoto::rendre(
        {{"source", f("p.png")},
         {"cadre", ChannelMap{{"x", 0.0}, {"y", 0.0}, {"l", 1.0}, {"h", 0.2}}}}));
    ASSERT_EQ(large.width(), 1600);
    EXPECT_GT(qRed(large.pixel(800, 1000)), 200);
    EXPECT_GT(qGreen(large.pixel(800, 10)), 200) << "white above the photo";
}

TEST_F(VisionPhotoTest, ChannelErrorsAndUnknownMethods)
{
    LocalMessengerPair paire;
    BrivoVisionPhoto vision;
    MethodChannel(BrivoVisionPhoto::kCanal, &paire.runnerEnd())
        .setMethodCallHandler(
            [&vision](MethodCall a, MethodReply r) { vision.traiter(std::move(a), std::move(r)); });
    MethodChannel app(BrivoVisionPhoto::kCanal, &paire.appEnd());
    bool refus = false;
    try {
        test::runTask(app.invokeMethod(QStringLiteral("analyser"),
                                       ChannelValue::map({{"chemin", "/nulle/part.jpg"}})));
    } catch (const ChannelError &e) {
        refus =
            e.code() == QLatin1String("photo") && e.message() == QStringLiteral("Photo illisible.");
    }
    EXPECT_TRUE(refus);
    EXPECT_THROW(test::runTask(app.invokeMethod(QStringLiteral("autre"), {})),
                 ChannelNotImplemented);
}

}  // namespace
}  // namespace brivo::runner
