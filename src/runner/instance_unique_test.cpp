#include "runner/instance_unique.h"

#include "testing/brivo_test.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

// A second launch of the real Runner hands its link and file to the running instance.
TEST(InstanceUnique, SecondLaunchForwardsLinksAndFilesToTheFirst)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString dossier = runtime.filePath(QStringLiteral("brivo-runner"));
    InstanceUnique premiere(dossier);
    ASSERT_TRUE(premiere.devenirPrincipale());
    EXPECT_EQ(QFileInfo(dossier).permissions() & 0x0077, 0);  // nobody but the user gets in

    std::vector<DemandeLancement> recues;
    QObject::connect(&premiere, &InstanceUnique::demandeRecue,
                     [&recues](const DemandeLancement &d) { recues.push_back(d); });

    const QString fichier = runtime.filePath(QStringLiteral("devis.pdf"));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess seconde;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    seconde.setProcessEnvironment(env);
    seconde.start(QStringLiteral(BRIVO_RUNNER_EXE),
                  {QStringLiteral("dadididi://admin/chat/?user=4"), fichier,
                   QStringLiteral("https://ailleurs.fr/")});
    ASSERT_TRUE(seconde.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&seconde]() { return seconde.state() == QProcess::NotRunning; }));
    EXPECT_EQ(seconde.exitCode(), 0) << seconde.readAllStandardError().toStdString();
    ASSERT_TRUE(test::waitUntil([&recues]() { return !recues.empty(); }));
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues[0].liens,
              std::vector<QUrl>{QUrl(QStringLiteral("dadididi://admin/chat/?user=4"))});
    EXPECT_EQ(recues[0].fichiers, QStringList{fichier});
}

}  // namespace
}  // namespace brivo::runner
