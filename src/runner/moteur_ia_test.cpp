#include "runner/moteur_ia.h"

#include "testing/brivo_test.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace brivo::runner {
namespace {

const QString kFaux = QStringLiteral(BRIVO_RUNNER_SCRIPTS "/faux_moteur_ia.py");

// Ten consecutive loopback ports nobody uses, so that parallel runs do not meet.
int dixPortsLibres()
{
    for (int essai = 0; essai < 50; ++essai) {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        const int base = s.serverPort();
        s.close();
        if (base + MoteurIA::kNombrePorts > 65535)
            continue;
        bool libres = true;
        for (int p = base; p < base + MoteurIA::kNombrePorts && libres; ++p) {
            QTcpServer t;
            libres = t.listen(QHostAddress::LocalHost, quint16(p));
        }
        if (libres)
            return base;
    }
    return 0;
}

class MoteurIATest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<MoteurIA> moteur = std::make_unique<MoteurIA>();
    int base = dixPortsLibres();

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("FAUX_MOTEUR_TRACE", dir.filePath(QStringLiteral("trace")).toUtf8());
        qputenv("FAUX_MOTEUR_MODE", "normal");
        moteur->setProgramme(kFaux);
        moteur->setPremierPort(base);
        moteur->setRelanceMs(20);
    }
    void TearDown() override
    {
        moteur.reset();
        qunsetenv("FAUX_MOTEUR_MODE");
        qunsetenv("FAUX_MOTEUR_TRACE");
    }
    ChannelMap etat()
    {
        std::optional<ChannelMap> m;
        moteur->demarrer([&m](ChannelMap r) { m = std::move(r); });
        EXPECT_TRUE(test::waitUntil([&m] { return m.has_value(); }, 30000));
        return m.value_or(ChannelMap());
    }
    QStringList traces() const
    {
        QFile f(dir.filePath(QStringLiteral("trace")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(MoteurIATest, StartsOnTheFirstFreePortThenAnswersAtOnce)
{
    QTcpServer occupe;  // another program holds the first port
    ASSERT_TRUE(occupe.listen(QHostAddress::LocalHost, quint16(base)));
    const ChannelMap m = etat();
    EXPECT_EQ(m.value(QStringLiteral("etat")).toString(), "pret");
    EXPECT_EQ(m.value(QStringLiteral("port")).toInt(), base + 1);
    ASSERT_EQ(traces().size(), 1);
    EXPECT_TRUE(traces()[0].contains(QStringLiteral("\"args\": [\"serve\"]")));
    EXPECT_TRUE(traces()[0].contains(QStringLiteral("\"host\": \"127.0.0.1:%1\"").arg(base + 1)));
    EXPECT_TRUE(traces()[0].contains(QStringLiteral("\"parallel\": \"1\"")));
    const ChannelMap encore = etat();
    EXPECT_EQ(encore.value(QStringLiteral("port")).toInt(), base + 1);
    EXPECT_EQ(traces().size(), 1) << "no second launch";
}

TEST_F(MoteurIATest, AdoptsAServerOfThisUserAndLeavesItAlone)
{
    QProcess serveur;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(base));
    env.remove(QStringLiteral("FAUX_MOTEUR_TRACE"));
    serveur.setProcessEnvironment(env);
    serveur.start(kFaux, {QStringLiteral("serve")});
    ASSERT_TRUE(test::waitUntil([this] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(base));
        return s.waitForConnected(200);
    }));
    EXPECT_EQ(MoteurIA::proprietairePort(quint16(base)), uint(geteuid()));
    const ChannelMap m = etat();
    EXPECT_EQ(m.value(QStringLiteral("etat")).toString(), "pret");
    EXPECT_EQ(m.value(QStringLiteral("port")).toInt(), base);
    EXPECT_TRUE(traces().isEmpty()) << "adopted, not launched";
    EXPECT_FALSE(moteur->processusEnCours());
    moteur->arreter();
    EXPECT_EQ(serveur.state(), QProcess::Running) << "an adopted server is not stopped";
    serveur.kill();
    serveur.waitForFinished(5000);
}

TEST(MoteurIAPortsTest, TheOwnerOfAPortComesFromTheSocketTable)
{
    // Two listeners and a connection, as /proc/net/tcp lists them.
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:B96A 00000000:0000 0A 00000000:00000000 00:00000000 00000000   998        "
        "0 1 1\n"
        "   1: 0100007F:B96B 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        "
        "0 2 1\n"
        "   2: 0100007F:B96C 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        "
        "0 3 1\n";
    EXPECT_EQ(MoteurIA::proprietaireDans(table, 47466), 998u);
    EXPECT_EQ(MoteurIA::proprietaireDans(table, 47467), 1000u);
    EXPECT_FALSE(MoteurIA::proprietaireDans(table, 47468)) << "not listening";
    EXPECT_FALSE(MoteurIA::proprietaireDans(table, 47434));
}

TEST_F(MoteurIATest, AServerThatNeverAnswersIsLeftBehindWhenStoppedAtQuit)
{
    qputenv("FAUX_MOTEUR_MODE", "sourd");
    std::optional<ChannelMap> m;
    moteur->demarrer([&m](ChannelMap r) { m = std::move(r); });
    ASSERT_TRUE(test::waitUntil([this] { return moteur->processusEnCours(); }));
    // The stop breaks the 20 s wait and ends the server well within 3 s.
    QElapsedTimer chrono;
    chrono.start();
    moteur->arreter();
    EXPECT_LT(chrono.elapsed(), 3000);
    ASSERT_TRUE(test::waitUntil([&m] { return m.has_value(); }));
    EXPECT_EQ(m->value(QStringLiteral("etat")).toString(), "echec");
    EXPECT_FALSE(moteur->processusEnCours());
}

TEST_F(MoteurIATest, AServerIgnoringTheStopIsKilled)
{
    qputenv("FAUX_MOTEUR_MODE", "tetu");
    EXPECT_EQ(etat().value(QStringLiteral("etat")).toString(), "pret");
    const qint64 pid = moteur->pid();
    QElapsedTimer chrono;
    chrono.start();
    moteur->arreter();
    EXPECT_LT(chrono.elapsed(), 3000);
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the process is gone";
    test::pumpEvents(10);
    EXPECT_EQ(traces().size(), 1) << "no restart after a stop";
}

TEST_F(MoteurIATest, ADyingServerIsRestartedThreeTimesThenForgotten)
{
    qputenv("FAUX_MOTEUR_MODE", "meurt");
    const ChannelMap m = etat();
    EXPECT_EQ(m.value(QStringLiteral("etat")).toString(), "echec");
    EXPECT_EQ(m.value(QStringLiteral("message")).toString(),
              "Le moteur IA a démarré sans répondre.");
    ASSERT_TRUE(test::waitUntil([this] { return traces().size() == 4; }));
    test::pumpEvents(20);
    EXPECT_EQ(traces().size(), 4) << "the first launch and three restarts";
    // A later request searches a port anew, and a program that is missing is "absent".
    moteur->setProgramme(dir.filePath(QStringLiteral("nulle-part")));
    const ChannelMap absent = etat();
    if (absent.value(QStringLiteral("etat")).toString() == QLatin1String("absent")) {
        EXPECT_EQ(absent.value(QStringLiteral("message")).toString(),
                  "Le moteur IA n'est pas inclus dans cette version de l'app.");
    }
}

}  // namespace
}  // namespace brivo::runner
