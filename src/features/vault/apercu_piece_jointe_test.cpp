#include "features/vault/apercu_piece_jointe.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace brivo::vault {
namespace {

TEST(ApercuPieceJointeTest, NamesFromAnotherUserAreMadeSafe)
{
    struct Row {
        QString nom, attendu;
    };
    const Row rows[] = {
        {"facture.pdf", "facture.pdf"},
        {"../../.ssh/authorized_keys", "authorized_keys"},
        {"C:\\Users\\x\\contrat.docx", "contrat.docx"},
        {"dossier/", "fichier"},
        {"..", "fichier"},
        {".", "fichier"},
        {"", "fichier"},
        {QString("rel\nevé\x01.txt"), "relevé.txt"},
        {QString("nom\u202Efdp.exe"), "nomfdp.exe"},
        {QString(200, QLatin1Char('a')) + ".pdf", QString(116, QLatin1Char('a')) + ".pdf"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ApercuPieceJointe::nomSur(r.nom), r.attendu) << r.nom.toStdString();
}

TEST(ApercuPieceJointeTest, PreviewsArePrivateReplaceTheirNamesakeAndGoAway)
{
    QTemporaryDir tmp;
    ApercuPieceJointe::setRacine(tmp.path());
    const auto chemin = ApercuPieceJointe::ecrire("un", QStringLiteral("../secret.txt"));
    ASSERT_TRUE(chemin);
    EXPECT_EQ(QFileInfo(*chemin).absolutePath(), ApercuPieceJointe::dossier());
    struct stat s {};
    ASSERT_EQ(::stat(ApercuPieceJointe::dossier().toLocal8Bit().constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(chemin->toLocal8Bit().constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    // A link planted under the name is replaced, its target left alone.
    const QString cible = tmp.filePath(QStringLiteral("cible"));
    QFile c(cible);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("intact");
    c.close();
    QFile::remove(*chemin);
    ASSERT_TRUE(QFile::link(cible, *chemin));
    ASSERT_TRUE(ApercuPieceJointe::ecrire("deux", QStringLiteral("secret.txt")));
    QFile lu(*chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("deux"));
    QFile t(cible);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("intact"));

    ApercuPieceJointe::nettoyer();
    EXPECT_FALSE(QFileInfo::exists(ApercuPieceJointe::dossier()));
    ApercuPieceJointe::setRacine(QString());
}

}  // namespace
}  // namespace brivo::vault
