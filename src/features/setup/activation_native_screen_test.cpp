// The activation screen driven against the stand-in: greeting, password, encryption, rescue
// code and the finish that enters the app.

#include "features/setup/activation_native_screen.h"

#include "core/session/app_session.h"
#include "design/components/brivo_field.h"
#include "features/contrat/crochets_app.h"
#include "features/setup/arrivee/arrivee_test_support.h"

#include <QCheckBox>
#include <QLineEdit>

namespace brivo::setup {
namespace {

const QString kJetonDemo = QStringLiteral("lea.") + QString(64, QLatin1Char('a'));

class ActivationScreenTest : public test::ArriveeFixture {
protected:
    QStringList allees;
    void SetUp() override
    {
        test::ArriveeFixture::SetUp();
        CrochetsApp::instance().shell.goTab = [this](const QString &l) { allees.append(l); };
        CrochetsApp::instance().shell.entrerDansLApp = [this]() {
            allees.append(QStringLiteral("/accueil"));
        };
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell.goTab = nullptr;
        CrochetsApp::instance().shell.entrerDansLApp = nullptr;
        test::ArriveeFixture::TearDown();
    }
    static void saisir(ActivationNativeScreen &e, int index, const QString &texte)
    {
        qobject_cast<QLineEdit *>(e.champ(index)->input())->setText(texte);
    }
    static void photos(ActivationNativeScreen &e, const QString &nom)
    {
        for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
            e.resize(taille);
            test::pumpEvents();
            test::saveScreenshot(&e, QStringLiteral("activation_%1_%2x%3")
                                         .arg(nom)
                                         .arg(taille.width())
                                         .arg(taille.height()));
        }
    }
};

TEST_F(ActivationScreenTest, FromTheLinkToTheApp)
{
    ActivationNativeScreen e(DemandeActivation{base(), kJetonDemo, {}, {}});
    e.resize(800, 600);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeActivation::bienvenue; }));
    photos(e, QStringLiteral("bienvenue"));
    e.commencer();
    photos(e, QStringLiteral("mot_de_passe"));
    e.poserMotDePasse();
    EXPECT_EQ(e.erreur(), ActivationNativeScreen::kChoisis);
    saisir(e, 0, QStringLiteral("connexion-2026"));
    saisir(e, 1, QStringLiteral("connexion-2027"));
    e.poserMotDePasse();
    EXPECT_EQ(e.erreur(), ActivationNativeScreen::kDifferents);
    saisir(e, 1, QStringLiteral("connexion-2026"));
    e.poserMotDePasse();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeActivation::chiffrement; }));
    EXPECT_FALSE(e.erreur());
    photos(e, QStringLiteral("chiffrement"));

    saisir(e, 2, QStringLiteral("123456789"));
    saisir(e, 3, QStringLiteral("123456789"));
    e.creerCle();
    EXPECT_EQ(e.erreur(), QStringLiteral("10 caractères minimum."));
    e.choisirMemeMotDePasse(true);
    EXPECT_FALSE(e.erreur());
    photos(e, QStringLiteral("chiffrement_meme"));
    e.creerCle();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeActivation::secours; }));
    EXPECT_FALSE(e.fermable());
    photos(e, QStringLiteral("secours"));
    const QStringList code = e.cles()->recoverySequence;
    e.terminer();  // the box is not checked yet
    EXPECT_FALSE(e.occupe());
    e.findChild<QCheckBox *>(QStringLiteral("CaseSecours"))->setChecked(true);
    test::pumpEvents();
    // A failure keeps the same code on screen.
    service->addFault({{"kind", "drop"}, {"times", 5}, {"path_prefix", "/api/v1/activation/fin/"}});
    e.terminer();
    ASSERT_TRUE(test::waitUntil([&]() { return !e.occupe() && e.erreur().has_value(); }));
    EXPECT_EQ(e.erreur(), RefusActivation::kInjoignable);
    EXPECT_EQ(e.cles()->recoverySequence, code);
    service->reset();
    e.terminer();
    ASSERT_TRUE(test::waitUntil([&]() { return allees.contains(QStringLiteral("/accueil")); }));
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->email, QStringLiteral("lea.martin@brivo-demo.fr"));
}

TEST_F(ActivationScreenTest, RefusalsOfflineAndDefinitive)
{
    service->addFault(
        {{"kind", "refusal"},
         {"path_prefix", "/api/v1/activation/"},
         {"status", 409},
         {"body", {{"detail", "Ce compte est déjà activé."}, {"code", "deja_active"}}}});
    ActivationNativeScreen e(DemandeActivation{base(), kJetonDemo, {}, {}});
    e.resize(640, 480);
    e.show();
    ASSERT_TRUE(test::waitUntil([&]() { return e.etape() == EtapeActivation::refus; }));
    EXPECT_EQ(e.refus()->code(), QStringLiteral("deja_active"));
    photos(e, QStringLiteral("refus"));
    e.fermer();
    EXPECT_EQ(allees, QStringList{QStringLiteral("/installation")});

    service->addFault({{"kind", "unavailable"}, {"path_prefix", "/api/v1/activation/"}});
    ActivationNativeScreen r(DemandeActivation{base(), kJetonDemo, {}, {}});
    r.show();
    ASSERT_TRUE(test::waitUntil([&]() { return r.etape() == EtapeActivation::refus; }));
    EXPECT_EQ(r.refus()->message(), RefusActivation::kPassager);
    EXPECT_EQ(r.refus()->code(), QStringLiteral("reseau"));
}

}  // namespace
}  // namespace brivo::setup
