#include "features/setup/code_secours_screen.h"

#include "core/storage/storage_test_support.h"
#include "features/setup/saisie_espace.h"
#include "testing/brivo_test.h"

#include <QLineEdit>

namespace brivo::setup {
namespace {

class CodeSecoursTest : public test::StorageFixture {
protected:
    static SavedServer serveur(const char *id, const char *url, const char *nom)
    {
        SavedServer s;
        s.id = QString::fromLatin1(id);
        s.url = QString::fromLatin1(url);
        s.name = QString::fromUtf8(nom);
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        return s;
    }
    static void photos(CodeSecoursScreen &e, const QString &nom)
    {
        for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
            e.resize(taille);
            test::pumpEvents();
            test::saveScreenshot(&e, QStringLiteral("code_secours_%1_%2x%3")
                                         .arg(nom)
                                         .arg(taille.width())
                                         .arg(taille.height()));
        }
    }
};

TEST_F(CodeSecoursTest, WithoutSavedServersTheAddressIsAskedFirst)
{
    CodeSecoursScreen e;
    e.show();
    EXPECT_TRUE(e.serveurs().isEmpty());
    EXPECT_FALSE(e.choisi());
    int relies = 0;
    e.setRelier([&relies](QString, QString) -> QCoro::Task<std::optional<QString>> {
        ++relies;
        co_return std::nullopt;
    });
    e.controleur()->remplir(QStringLiteral("ABCD2345"));  // the eighth character sends
    EXPECT_EQ(relies, 0);
    EXPECT_EQ(e.erreurAdresse(), SaisieEspace::kVide);
    photos(e, QStringLiteral("sans_espace"));
}

TEST_F(CodeSecoursTest, TheActiveServerIsCheckedAndAFailedPairingEmptiesTheBoxes)
{
    AppPreferences::saveServers({serveur("a", "https://alpha.brivo.fr", "Alpha"),
                                 serveur("b", "https://beta.brivo.fr", "Bêta")});
    AppPreferences::setActiveServerId(QStringLiteral("b"));
    CodeSecoursScreen e;
    e.resize(800, 600);
    e.show();
    EXPECT_EQ(e.choisi(), QStringLiteral("b"));
    QStringList appels;
    e.setRelier([&appels](QString adresse, QString code) -> QCoro::Task<std::optional<QString>> {
        appels << adresse + QLatin1Char('#') + code;
        co_return QStringLiteral("Ce code a déjà servi.");
    });
    e.controleur()->remplir(QStringLiteral("abcd-2345"));
    ASSERT_TRUE(test::waitUntil([&]() { return e.erreur().has_value() && !e.occupe(); }));
    EXPECT_EQ(appels, QStringList{QStringLiteral("https://beta.brivo.fr#ABCD2345")});
    EXPECT_EQ(e.erreur(), QStringLiteral("Ce code a déjà servi."));
    EXPECT_TRUE(e.controleur()->erreur());
    EXPECT_EQ(e.controleur()->code(), QString());
    EXPECT_EQ(e.controleur()->focus(), 0);
    photos(e, QStringLiteral("erreur"));
    // Typing again clears the boxes' error, not the text above the button.
    e.controleur()->caseModifiee(0, QStringLiteral("x"));
    EXPECT_FALSE(e.controleur()->erreur());
    EXPECT_TRUE(e.erreur());

    e.choisir(std::nullopt);
    e.champAdresse()->setText(QStringLiteral("gamma"));
    e.controleur()->remplir(QStringLiteral("WXYZ6789"));
    ASSERT_TRUE(test::waitUntil([&]() { return appels.size() == 2 && !e.occupe(); }));
    EXPECT_EQ(appels.last(),
              SaisieEspace::url(QStringLiteral("gamma")) + QStringLiteral("#WXYZ6789"));
    photos(e, QStringLiteral("autre_espace"));
}

}  // namespace
}  // namespace brivo::setup
