#include "runner/poste_build.h"

#include "runner/signature_poste_build.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/event_channel.h"
#include "core/channels/method_channel.h"
#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

QByteArray openssl(const QStringList &args, const QByteArray &entree = {})
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.write(entree);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QString lire(const QString &chemin)
{
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

class SignaturePosteBuildTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString f(const char *nom) const { return dir.filePath(QString::fromLatin1(nom)); }
};

TEST_F(SignaturePosteBuildTest, RS256IsByteEqualToOpensslInEveryKeyForm)
{
    openssl(
        {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", f("k8.pem")});
    openssl({"pkey", "-in", f("k8.pem"), "-traditional", "-out", f("k1.pem")});
    const QString pkcs8 = lire(f("k8.pem"));
    const QString pkcs1 = lire(f("k1.pem"));
    ASSERT_TRUE(pkcs1.contains(QLatin1String("BEGIN RSA PRIVATE KEY")));
    for (const QString &message : {QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJpc3MiOiJicml2byJ9"),
                                   QStringLiteral("é — ünïcode"), QString()}) {
        QFile m(f("m.txt"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(message.toUtf8());
        m.close();
        const QByteArray attendu = openssl({"dgst", "-sha256", "-sign", f("k8.pem"), f("m.txt")});
        const QString b64 = SignaturePosteBuild::base64url(attendu);
        EXPECT_EQ(SignaturePosteBuild::signerRSA(pkcs8, message), b64);
        EXPECT_EQ(SignaturePosteBuild::signerRSA(pkcs1, message), b64);
        QString echappee = pkcs8;
        echappee.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        QString crlf = pkcs8;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        EXPECT_EQ(SignaturePosteBuild::signerRSA(echappee + QLatin1Char('\n'), message), b64)
            << "line breaks written as \\n";
        EXPECT_EQ(SignaturePosteBuild::signerRSA(crlf, message), b64);
        EXPECT_EQ(b64.size(), 342);
    }
}

TEST_F(SignaturePosteBuildTest, ThousandES256TokensVerifyWithJose)
{
    openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
             f("ec.pem")});
    const QString pem = lire(f("ec.pem"));
    const QByteArray spki = openssl({"pkey", "-in", f("ec.pem"), "-pubout"});
    const QByteArray entete =
        QByteArray(R"({"alg":"ES256","kid":"ABC123","typ":"JWT"})")
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    Json jetons = Json::array();
    int longueurs = 0;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray charge =
            QStringLiteral(R"({"iss":"brivo","iat":%1,"aud":"appstoreconnect-v1"})")
                .arg(1765000000 + i)
                .toUtf8()
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const QString entree = QString::fromLatin1(entete + '.' + charge);
        const std::optional<QString> sig = SignaturePosteBuild::signer(pem, entree);
        ASSERT_TRUE(sig);
        longueurs += sig->size() == 86 ? 1 : 0;
        jetons.push_back(ss(entree + QLatin1Char('.') + *sig));
    }
    EXPECT_EQ(longueurs, 1000) << "r and s always fill 32 bytes each";
    const Json entree = {{"spki", spki.toStdString()}, {"jetons", jetons}};
    const QByteArray sortie =
        test::runNodePeer(QStringLiteral(BRIVO_RUNNER_SCRIPTS "/signature_peer.js"),
                          toBytes(entree), QStringLiteral(BRIVO_PEERS_DIR));
    const std::optional<Json> r = parseJson(sortie);
    ASSERT_TRUE(r) << sortie.toStdString();
    EXPECT_EQ((*r)["ok"], 1000) << sortie.toStdString();
}

TEST_F(SignaturePosteBuildTest, WrongKeyKindsAndBrokenKeysGiveNothing)
{
    openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
             f("ec.pem")});
    openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-384", "-out",
             f("p384.pem")});
    openssl(
        {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", f("rsa.pem")});
    openssl({"genpkey", "-algorithm", "ED25519", "-out", f("ed.pem")});
    openssl({"genpkey", "-algorithm", "RSA", "-aes-128-cbc", "-pass", "pass:secret", "-pkeyopt",
             "rsa_keygen_bits:2048", "-out", f("chiffre.pem")});
    const QString m = QStringLiteral("a.b");
    EXPECT_FALSE(SignaturePosteBuild::signer(lire(f("rsa.pem")), m));
    EXPECT_FALSE(SignaturePosteBuild::signer(lire(f("p384.pem")), m));
    EXPECT_FALSE(SignaturePosteBuild::signer(lire(f("ed.pem")), m));
    EXPECT_FALSE(SignaturePosteBuild::signer(lire(f("chiffre.pem")), m))
        << "never asks a passphrase";
    EXPECT_FALSE(SignaturePosteBuild::signerRSA(lire(f("ec.pem")), m));
    EXPECT_FALSE(SignaturePosteBuild::signerRSA(lire(f("ed.pem")), m));
    EXPECT_FALSE(SignaturePosteBuild::signerRSA(QStringLiteral("pas une clé"), m));
    EXPECT_TRUE(SignaturePosteBuild::signer(lire(f("ec.pem")), QString()));
    // A PKCS#8 whose key claims more bytes than remain.
    QString pem = lire(f("rsa.pem"));
    QStringList lignes = pem.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray der =
        QByteArray::fromBase64(lignes.mid(1, lignes.size() - 2).join(QString()).toLatin1());
    const QByteArray coupe = der.left(der.size() - 10);
    EXPECT_FALSE(SignaturePosteBuild::pkcs1DepuisPkcs8(coupe));
    EXPECT_TRUE(SignaturePosteBuild::pkcs1DepuisPkcs8(der));
    EXPECT_FALSE(SignaturePosteBuild::signerRSA(
        QStringLiteral("-----BEGIN PRIVATE KEY-----\n") + QString::fromLatin1(coupe.toBase64())
            + QStringLiteral("\n-----END PRIVATE KEY-----\n"),
        m));

    struct Cas {
        QByteArray octets;
        qsizetype depart;
        std::optional<std::int64_t> longueur;
        qsizetype apres;
    };
    const std::vector<Cas> cas = {
        {QByteArray::fromHex("05"), 0, 5, 1},
        {QByteArray::fromHex("8180"), 0, 128, 2},
        {QByteArray::fromHex("820102"), 0, 258, 3},
        {QByteArray::fromHex("8401020304"), 0, 0x01020304, 5},
        {QByteArray::fromHex("80"), 0, std::nullopt, 0},
        {QByteArray::fromHex("850000000001"), 0, std::nullopt, 0},
        {QByteArray::fromHex("8201"), 0, std::nullopt, 0},
        {QByteArray::fromHex("05"), 1, std::nullopt, 1},
    };
    for (const Cas &c : cas) {
        qsizetype pos = c.depart;
        EXPECT_EQ(SignaturePosteBuild::longueurDER(c.octets, pos), c.longueur)
            << c.octets.toHex().toStdString();
        EXPECT_EQ(pos, c.apres);
    }
}

// A pty pair made by socat: App opens one end through the channel, the test drives the other.
class PortsSerieTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QProcess socat;
    QString a, b;
    LocalMessengerPair paire;
    PosteBuildNatif natif;
    MethodChannel canal{PosteBuildNatif::kCanal, &paire.appEnd()};
    std::vector<ChannelMap> evenements;
    EventSubscription abonnement;

    void SetUp() override
    {
        MethodChannel(PosteBuildNatif::kCanal, &paire.runnerEnd())
            .setMethodCallHandler([this](const MethodCall &c) { return natif.traiter(c); });
        EventChannel(PosteBuildNatif::kCanalSerie, &paire.runnerEnd())
            .setStreamHandler(
                StreamHandler{[this](ChannelValue, EventSink s) { natif.setPuits(std::move(s)); },
                              [this](ChannelValue) { natif.setPuits(std::nullopt); }});
        abonnement =
            EventChannel(PosteBuildNatif::kCanalSerie, &paire.appEnd())
                .listen({},
                        EventCallbacks{
                            [this](ChannelValue e) { evenements.push_back(e.toMap()); }, {}, {}});
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("a")),
                     QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("b"))});
        ASSERT_TRUE(test::waitUntil([this] {
            return QFileInfo::exists(dir.filePath(QStringLiteral("a")))
                   && QFileInfo::exists(dir.filePath(QStringLiteral("b")));
        }));
        a = QFileInfo(dir.filePath(QStringLiteral("a"))).symLinkTarget();
        b = QFileInfo(dir.filePath(QStringLiteral("b"))).symLinkTarget();
    }
    void TearDown() override
    {
        socat.kill();
        socat.waitForFinished(5000);
    }
    ChannelValue appeler(const QString &m, ChannelMap args)
    {
        return test::runTask(canal.invokeMethod(m, ChannelValue(std::move(args))));
    }
    QString texteRecu() const
    {
        QString t;
        for (const ChannelMap &e : evenements)
            if (e.contains(QStringLiteral("texte")))
                t += e.value(QStringLiteral("texte")).toString();
        return t;
    }
};

TEST_F(PortsSerieTest, TextRoundTripKeepsASplitCharacterWhole)
{
    EXPECT_TRUE(appeler(QStringLiteral("ouvrirSerie"), {{"port", a}}).isNull());
    QSerialPort autre(b);
    ASSERT_TRUE(autre.open(QIODevice::ReadWrite));
    autre.write("x\xC3");  // "é" begins here...
    ASSERT_TRUE(autre.waitForBytesWritten(5000));
    ASSERT_TRUE(test::waitUntil([this] { return texteRecu() == QStringLiteral("x"); }));
    autre.write("\xA9y");  // ...and ends in another read
    ASSERT_TRUE(autre.waitForBytesWritten(5000));
    ASSERT_TRUE(test::waitUntil([this] { return texteRecu().size() >= 3; }));
    EXPECT_EQ(texteRecu(), QStringLiteral("xéy"));

    EXPECT_TRUE(appeler(QStringLiteral("ecrireSerie"),
                        {{"port", a}, {"texte", QStringLiteral("bonjour é\n")}})
                    .isNull());
    // What arrived while the call ran is already buffered.
    QByteArray recu = autre.readAll();
    while (recu.size() < 11 && autre.waitForReadyRead(5000))
        recu += autre.readAll();
    EXPECT_EQ(QString::fromUtf8(recu), QStringLiteral("bonjour é\n"));

    // Raw mode on the open port: bytes as they come.
    EXPECT_TRUE(
        appeler(QStringLiteral("ouvrirSerie"), {{"port", a}, {"brut", true}, {"debit", 1200}})
            .isNull());
    autre.write(QByteArray::fromHex("00ff10"));
    ASSERT_TRUE(autre.waitForBytesWritten(5000));
    ASSERT_TRUE(test::waitUntil([this] {
        return !evenements.empty() && evenements.back().contains(QStringLiteral("octets"));
    }));
    EXPECT_EQ(evenements.back().value(QStringLiteral("octets")).toBytes(),
              QByteArray::fromHex("00ff10"));
    EXPECT_TRUE(appeler(QStringLiteral("ecrireOctetsSerie"),
                        {{"port", a}, {"octets", QByteArray::fromHex("c3a9")}})
                    .isNull());
    recu = autre.readAll();
    while (recu.size() < 2 && autre.waitForReadyRead(5000))
        recu += autre.readAll();
    EXPECT_EQ(recu, QByteArray::fromHex("c3a9"));
    EXPECT_TRUE(appeler(QStringLiteral("signauxSerie"), {{"port", a}, {"dtr", false}}).isNull());
    EXPECT_TRUE(appeler(QStringLiteral("fermerSerie"), {{"port", a}}).isNull());
    EXPECT_TRUE(appeler(QStringLiteral("fermerSerie"), {{"port", a}}).isNull());
    test::pumpEvents(10);
    for (const ChannelMap &e : evenements)
        EXPECT_FALSE(e.contains(QStringLiteral("fin"))) << "no end event after an explicit close";
}

TEST_F(PortsSerieTest, PathsAreCheckedAndAnUnpluggedDeviceEndsItsStream)
{
    for (const QString &chemin :
         {QStringLiteral("/etc/passwd"), QStringLiteral("/dev/../etc/passwd"),
          QStringLiteral("/dev/pts/../../etc/passwd"), QString()}) {
        bool refus = false;
        try {
            appeler(QStringLiteral("ouvrirSerie"), {{"port", chemin}});
        } catch (const ChannelError &e) {
            refus =
                e.code() == QLatin1String("port") && e.message() == PosteBuildNatif::kPortInvalide;
        }
        EXPECT_TRUE(refus) << chemin.toStdString();
    }
    bool ouverture = false;
    try {
        appeler(QStringLiteral("ouvrirSerie"), {{"port", QStringLiteral("/dev/ttyPASLA9")}});
    } catch (const ChannelError &e) {
        ouverture = e.code() == QLatin1String("ouverture")
                    && e.message().value_or(QString()).startsWith(
                        QStringLiteral("Impossible d’ouvrir /dev/ttyPASLA9 ("));
    }
    EXPECT_TRUE(ouverture);
    EXPECT_TRUE(appeler(QStringLiteral("ouvrirSerie"), {{"port", a}}).isNull());
    socat.kill();  // the other end goes away
    ASSERT_TRUE(test::waitUntil([this] {
        return !evenements.empty() && evenements.back().contains(QStringLiteral("fin"));
    }));
    EXPECT_EQ(evenements.back().value(QStringLiteral("message")).toString(),
              PosteBuildNatif::kDebranche);
    EXPECT_TRUE(
        appeler(QStringLiteral("ecrireSerie"), {{"port", a}, {"texte", QStringLiteral("x")}})
            .isNull());
}

}  // namespace
}  // namespace brivo::runner
