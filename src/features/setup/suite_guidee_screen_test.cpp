#include "features/setup/suite_guidee_screen.h"

#include "core/liaison/passages_arrivee.h"
#include "core/storage/storage_test_support.h"
#include "design/kit/brivo_motion.h"
#include "features/contrat/crochets_app.h"
#include "features/setup/controles/fondu_enchaine.h"
#include "testing/brivo_test.h"

namespace brivo::setup {
namespace {

class SuiteGuideeTest : public test::StorageFixture {
protected:
    QStringList allees;
    void SetUp() override
    {
        test::StorageFixture::SetUp();
        CrochetsApp::instance().shell.goTab = [this](const QString &l) { allees.append(l); };
        CrochetsApp::instance().shell.entrerDansLApp = [this]() {
            allees.append(QStringLiteral("/accueil"));
        };
        SavedServer s;
        s.id = QStringLiteral("srv-1");
        s.url = QStringLiteral("https://durand.brivo.fr");
        s.name = QStringLiteral("Durand & Fils");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell.goTab = nullptr;
        CrochetsApp::instance().shell.entrerDansLApp = nullptr;
        PermissionMicro::instance() = PermissionMicro();
        test::StorageFixture::TearDown();
    }
    static UserModel user(bool appels)
    {
        UserModel u;
        u.id = 7;
        u.email = QStringLiteral("hugo.petit@brivo-demo.fr");
        u.firstName = QStringLiteral(" Hugo ");
        u.isStaff = true;
        if (appels)
            u.permissions.insert(QStringLiteral("visioconferences"), true);
        return u;
    }
};

TEST_F(SuiteGuideeTest, GreetingAloneWhenNoCallsOrTheMicrophoneIsGranted)
{
    for (const bool appels : {false, true}) {
        SCOPED_TRACE(appels);
        allees.clear();
        SuiteGuideeScreen e(user(appels));
        EXPECT_EQ(e.pas().size(), 1u);
        e.actionPrincipale();
        EXPECT_EQ(allees, QStringList{QStringLiteral("/accueil")});
    }
}

TEST_F(SuiteGuideeTest, MicrophoneStepGoesOnWhateverTheAnswerAndTheNoteShowsOnce)
{
    bool demande = false;
    PermissionMicro::instance().etat = []() { return PermissionMicro::Etat::aDemander; };
    PermissionMicro::instance().demander = [&demande]() -> QCoro::Task<void> {
        demande = true;
        throw std::runtime_error("refusé");
        co_return;
    };
    PassagesArrivee::setNoteSuiteGuidee(
        QStringLiteral("Ton compte n’a pas encore de clé de "
                       "chiffrement : l’app te proposera d’en "
                       "créer une."));
    SuiteGuideeScreen e(user(true));
    ASSERT_EQ(e.pas().size(), 2u);
    EXPECT_TRUE(e.note());
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        e.resize(taille);
        e.show();
        test::pumpEvents();
        test::saveScreenshot(
            &e,
            QStringLiteral("suite_guidee_bonjour_%1x%2").arg(taille.width()).arg(taille.height()));
    }
    e.actionPrincipale();
    EXPECT_EQ(e.index(), 1);
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        e.resize(taille);
        test::pumpEvents();
        test::saveScreenshot(
            &e,
            QStringLiteral("suite_guidee_micro_%1x%2").arg(taille.width()).arg(taille.height()));
    }
    e.actionPrincipale();
    ASSERT_TRUE(test::waitUntil([this]() { return !allees.isEmpty(); }));
    EXPECT_TRUE(demande);
    EXPECT_EQ(allees, QStringList{QStringLiteral("/accueil")});

    SuiteGuideeScreen encore(user(false));
    EXPECT_FALSE(encore.note());
}

TEST_F(SuiteGuideeTest, AChangeOfStepMovesTheDotsAndCrossFades)
{
    const bool reduit = BrivoMotion::reduced();
    BrivoMotion::setReduced(false);
    PermissionMicro::instance().etat = []() { return PermissionMicro::Etat::aDemander; };
    for (const QSize taille : {QSize(1280, 800), QSize(640, 480)}) {
        SCOPED_TRACE(taille.width());
        SuiteGuideeScreen e(user(true));
        e.resize(taille);
        e.show();
        test::pumpEvents();
        ASSERT_NE(e.points(), nullptr);
        EXPECT_DOUBLE_EQ(e.points()->largeur(0), 22.0);
        e.actionPrincipale();
        test::pumpEvents();
        // The top band's dots move in place; the body's are made again and move from the
        // step before.
        PointsEtapes *points = e.points();
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->courant(), 1);
        QVariantAnimation &a = points->animation();
        EXPECT_EQ(a.duration(), PointsEtapes::kMs);
        a.setCurrentTime(0);
        EXPECT_DOUBLE_EQ(points->largeur(0), 22.0);
        EXPECT_DOUBLE_EQ(points->largeur(1), 7.0);
        a.setCurrentTime(PointsEtapes::kMs);
        EXPECT_DOUBLE_EQ(points->largeur(0), 7.0);
        EXPECT_DOUBLE_EQ(points->largeur(1), 22.0);
        // The old step fades out over the new one.
        ASSERT_NE(e.fonduEtapes(), nullptr);
        ASSERT_NE(e.fonduEtapes()->voile(), nullptr);
        EXPECT_EQ(e.fonduEtapes()->animation().duration(), SuiteGuideeScreen::kFonduEtapesMs);
        e.fonduEtapes()->animation().setCurrentTime(SuiteGuideeScreen::kFonduEtapesMs);
        EXPECT_EQ(e.fonduEtapes()->voile(), nullptr);
    }
    BrivoMotion::setReduced(reduit);
}

}  // namespace
}  // namespace brivo::setup
