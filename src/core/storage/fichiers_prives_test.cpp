#include "core/storage/fichiers_prives.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace brivo {
namespace {

QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FichiersPrivesTest, ALinkPlantedUnderTheNameIsReplacedNotFollowed)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString autre = dossier.filePath(QStringLiteral("autre.txt"));
    const QString chemin = dossier.filePath(QStringLiteral("entree.bin"));
    {
        QFile f(autre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    ASSERT_TRUE(QFile::link(autre, chemin));

    QString erreur;
    ASSERT_TRUE(ecrireFichierPrive(chemin, "secret", &erreur)) << erreur.toStdString();
    EXPECT_EQ(lire(autre), QByteArray("intact"));
    const QFileInfo info(chemin);
    EXPECT_FALSE(info.isSymLink());
    EXPECT_EQ(lire(chemin), QByteArray("secret"));
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(FichiersPrivesTest, FoldersOutsideTheRootAreRefusedAndWideOnesTightened)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString racine = dossier.filePath(QStringLiteral("racine"));
    ASSERT_TRUE(QDir().mkpath(racine));
    ASSERT_TRUE(QFile::setPermissions(racine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadOther | QFile::ExeOther));
    EXPECT_FALSE(creerDossierPrive(racine, dossier.filePath(QStringLiteral("ailleurs"))));
    EXPECT_FALSE(creerDossierPrive(racine, racine + QStringLiteral("/../ailleurs")));
    ASSERT_TRUE(creerDossierPrive(racine, racine + QStringLiteral("/a/b")));
    for (const QString &d :
         {racine, racine + QStringLiteral("/a"), racine + QStringLiteral("/a/b")})
        EXPECT_EQ(QFileInfo(d).permissions() & (QFile::ReadOther | QFile::ExeOther),
                  QFile::Permissions())
            << d.toStdString();
}

}  // namespace
}  // namespace brivo
