// Signs in through LoginScreen with the keychain of the Secret Service (no plain-text
// fallback) and reads back, with `secret-tool`, what it kept: a staff account leaves its
// tokens, an account without the administration leaves none.

#include "core/storage/qt_keychain_backend.h"
#include "design/components/brivo_button.h"
#include "features/auth/echecs_connexion.h"
#include "features/auth/login_controller.h"
#include "features/auth/login_screen.h"
#include "features/setup/connexion_test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace brivo::auth {
namespace {

const QString kService = QStringLiteral("BrivoConnexionTrousseau");

class TrousseauTest : public test::ConnexionFixture {
protected:
    void SetUp() override
    {
        ConnexionFixture::SetUp();
        SecureStorage::setBackend(std::make_shared<QtKeychainBackend>(kService));
    }
    // The keys ("user" attribute) of the app's items in the Secret Service.
    static QStringList cles()
    {
        QProcess p;
        p.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                QStringLiteral("server"), kService});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList out;
        const QString texte =
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        for (const QString &ligne : texte.split(QLatin1Char('\n')))
            if (ligne.startsWith(QLatin1String("attribute.user = ")))
                out.append(ligne.mid(17));
        return out;
    }
    void connecter(const QString &email)
    {
        LoginScreen ecran;
        ecran.resize(1280, 800);
        ecran.show();
        test::pumpEvents();
        ecran.controller()->setEmail(email);
        ecran.controller()->setMotDePasse(QStringLiteral("brivo-demo"));
        test::click(ecran.boutonConnexion());
        ASSERT_TRUE(test::waitUntil([&] { return !ecran.controller()->etat().occupe; }, 60000));
        erreur = ecran.erreurAffichee();
    }
    QString erreur;
};

TEST_F(TrousseauTest, StaffKeepsItsTokensAndANonStaffAccountLeavesNone)
{
    connecter(QStringLiteral("camille.durand@brivo-demo.fr"));
    EXPECT_EQ(erreur, QString());
    EXPECT_EQ(entrees, 1);
    QStringList apres = cles();
    EXPECT_TRUE(apres.contains(SecureStorage::accessKey(serverId)))
        << apres.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(apres.contains(SecureStorage::refreshKey(serverId)));

    test::runTask(SecureStorage::clearTokens(serverId));
    AppSession::instance().setUser(std::nullopt);
    connecter(QStringLiteral("julien.moreau@brivo-demo.fr"));
    EXPECT_EQ(erreur, textes::kPasStaff);
    apres = cles();
    EXPECT_FALSE(apres.contains(SecureStorage::accessKey(serverId)))
        << apres.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(apres.contains(SecureStorage::refreshKey(serverId)));
}

}  // namespace
}  // namespace brivo::auth
