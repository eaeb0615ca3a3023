#include "features/setup/adresse_instance_screen.h"
#include "features/setup/api_picker_screen.h"
#include "features/setup/connexion_navigateur_screen.h"
#include "features/setup/nouvelle_connexion_screen.h"
#include "features/setup/saisie_espace.h"
#include "features/setup/setup_screen.h"

#include "core/crypto/liaison_service.h"
#include "core/espaces/resumes_espaces.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "features/setup/connexion_test_support.h"
#include "features/setup/controles/cadre_accueil.h"
#include "features/setup/controles/champ_espace.h"
#include "features/setup/controles/fondu_enchaine.h"
#include "features/setup/navigateur_systeme.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace brivo::setup {
namespace {

using test::Json;

class EntreeTest : public test::ConnexionFixture {
protected:
    void SetUp() override
    {
        ConnexionFixture::SetUp();
        // A first run: nothing saved, nothing active.
        AppPreferences::saveServers({});
        AppPreferences::clearActiveServerId();
        ApiClient::reset();
        ApiClient::init();
        NavigateurSysteme::setOuvreur([this](const QUrl &u) {
            ouvertes.append(u);
            return navigateurOuvre;
        });
    }
    void TearDown() override
    {
        NavigateurSysteme::setOuvreur({});
        ConnexionFixture::TearDown();
    }
    template <typename Ecran, typename... Args>
    std::unique_ptr<Ecran> montrer(QSize taille, Args &&...args)
    {
        auto e = std::make_unique<Ecran>(std::forward<Args>(args)...);
        e->resize(taille);
        e->show();
        test::pumpEvents();
        return e;
    }
    QString adresse() const { return service->baseUrl().toString(); }
    void refuserSante()
    {
        service->addFault(Json{{"kind", "refusal"},
                               {"path_prefix", "/health/"},
                               {"status", 404},
                               {"body", {{"detail", "Introuvable."}}},
                               {"times", 10}});
    }

    QList<QUrl> ouvertes;
    bool navigateurOuvre = true;
};

TEST_F(EntreeTest, SetUpOfAServerMakesItActiveAndOpensTheSignIn)
{
    auto e = montrer<SetupScreen>({1280, 800});
    EXPECT_TRUE(e->connus().isEmpty());
    EXPECT_EQ(e->carteEspaces(), nullptr);
    test::typeText(e->champ()->saisie(), adresse());
    test::click(e->boutonContinuer());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_FALSE(e->erreurGenerale().has_value());
    EXPECT_FALSE(e->erreurChamp().has_value());
    const QList<SavedServer> serveurs = AppPreferences::getServers();
    ASSERT_EQ(serveurs.size(), 1);
    EXPECT_EQ(serveurs.constFirst().name, QStringLiteral("Brivo Démo"));
    EXPECT_EQ(ActiveServerState::instance().activeServerId(), serveurs.constFirst().id);
    EXPECT_EQ(pousses, QStringList{QStringLiteral("/connexion")});
    // The server was checked before anything was saved.
    EXPECT_EQ(journal("/health/"), QStringList{QStringLiteral("GET /health/")});

    // Opened again, the same address keeps its id.
    e = montrer<SetupScreen>({1280, 800});
    ASSERT_EQ(e->connus().size(), 1);
    test::click(e->carteEspaces()->findChild<BrivoPressable *>());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(AppPreferences::getServers().size(), 1);
    EXPECT_EQ(AppPreferences::getServers().constFirst().id, serveurs.constFirst().id);
}

TEST_F(EntreeTest, KnownSpacesAreTheThreeAddedLast)
{
    QList<SavedServer> cinq;
    for (int i = 0; i < 5; ++i) {
        SavedServer s = serveur(QStringLiteral("srv-%1").arg(i),
                                QStringLiteral("https://espace%1.exemple.com").arg(i),
                                QStringLiteral("Espace %1").arg(i));
        s.addedAt = QDateTime(QDate(2026, 1, 1 + i), QTime(8, 0));
        cinq.append(s);
    }
    const QList<SavedServer> connus = SetupScreen::espacesConnus(cinq);
    ASSERT_EQ(connus.size(), 3);
    EXPECT_EQ(connus[0].id, QStringLiteral("srv-4"));
    EXPECT_EQ(connus[2].id, QStringLiteral("srv-2"));
    AppPreferences::saveServers(cinq);
    auto e = montrer<SetupScreen>({1280, 800});
    EXPECT_EQ(e->carteEspaces()->findChildren<BrivoListRow *>().size(), 3);
    EXPECT_EQ(e->carteEspaces()->findChildren<BrivoListRow *>().constFirst()->accessibleName(),
              QStringLiteral("Se connecter à Espace 4, espace4.exemple.com"));
    EXPECT_EQ(e->champ()->champ()->findChild<BrivoTextLabel *>()->text(),
              QStringLiteral("Un autre espace"));
}

TEST_F(EntreeTest, FailuresOfTheSetUp)
{
    // A typed text that is not valid: the field's error, nothing sent.
    auto e = montrer<SetupScreen>({1280, 800});
    e->champ()->setText(QStringLiteral("ma_société"));
    test::click(e->boutonContinuer());
    EXPECT_EQ(e->erreurChamp(), SaisieEspace::kLettres);
    EXPECT_TRUE(journal("/").isEmpty());

    // An address that answers but is not a space: the refusal's own message, under the field.
    refuserSante();
    e->champ()->setText(adresse());
    test::click(e->boutonContinuer());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(e->erreurChamp(), LiaisonService::refusInstance());
    EXPECT_TRUE(AppPreferences::getServers().isEmpty());

    // A known space that cannot be reached: the general alert; the field keeps its text.
    const QString ferme = QStringLiteral("http://127.0.0.1:%1").arg(closedPortForTests());
    SavedServer s = serveur(QStringLiteral("srv-ferme"), ferme, QStringLiteral("Fermé"));
    AppPreferences::saveServers({s});
    e = montrer<SetupScreen>({1280, 800});
    e->champ()->setText(QStringLiteral("garde"));
    test::click(e->carteEspaces()->findChild<BrivoPressable *>());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(e->erreurGenerale(), LiaisonService::kRefusReseauInstance);
    EXPECT_EQ(e->champ()->text(), QStringLiteral("garde"));
}

TEST_F(EntreeTest, AddingTheSpaceAlreadyOpenIsRefused)
{
    AppPreferences::saveServers({serveur(serverId, adresse())});
    AppPreferences::setActiveServerId(serverId);
    ApiClient::init();
    auto e = montrer<AdresseInstanceScreen>({1280, 800}, QString(), true);
    e->champ()->setText(adresse());
    test::click(e->boutonContinuer());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(e->erreurGenerale(), QStringLiteral("Tu es déjà dans cet espace."));
    EXPECT_TRUE(pousses.isEmpty());

    // Without "ajout" the field starts from the active space, its plain http kept.
    auto sans = montrer<AdresseInstanceScreen>({1280, 800});
    EXPECT_EQ(sans->champ()->text(), SaisieEspace::pourChamp(adresse()));
    EXPECT_TRUE(sans->champ()->text().startsWith(QStringLiteral("http://")));
}

TEST_F(EntreeTest, BrowserSignInOpensTheConnectionPageAndWaits)
{
    EXPECT_EQ(
        ConnexionNavigateurScreen::pageConnexion(QStringLiteral("https://groupe.exemple.com/"))
            .toString(),
        QStringLiteral("https://groupe.exemple.com/admin/mobile/connect/?appareil=mac#mc-relier"));
    auto e = montrer<ConnexionNavigateurScreen>({1280, 800});
    e->champ()->setText(QString());
    test::typeText(e->champ()->saisie(), QStringLiteral("   "));
    test::click(e->boutonOuvrir());
    EXPECT_FALSE(e->occupe());
    EXPECT_TRUE(ouvertes.isEmpty());

    e->champ()->setText(adresse());
    test::click(e->boutonOuvrir());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes.constFirst(), ConnexionNavigateurScreen::pageConnexion(adresse()));
    EXPECT_EQ(e->espaceOuvert(), QStringLiteral("Brivo Démo"));
    EXPECT_TRUE(e->cadre()->occupe());
    test::saveScreenshot(e.get(), QStringLiteral("connexion_navigateur_attente_1280x800"));
    test::click(e->boutonChanger());
    EXPECT_FALSE(e->espaceOuvert().has_value());
    EXPECT_EQ(e->champ()->text(), adresse());  // the address as it was typed

    navigateurOuvre = false;
    test::click(e->boutonOuvrir());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(e->erreur(), ConnexionNavigateurScreen::kNavigateurFerme);
    EXPECT_FALSE(e->espaceOuvert().has_value());

    navigateurOuvre = true;
    refuserSante();
    test::click(e->boutonOuvrir());
    ASSERT_TRUE(test::waitUntil([&] { return !e->occupe(); }, 30000));
    EXPECT_EQ(e->erreur(), LiaisonService::refusInstance());
}

TEST_F(EntreeTest, TheHelpLineAndTheBrowserViewsCrossFade)
{
    BrivoMotion::setReduced(false);
    // Each fade: its duration, the old picture fully shown at the start, half gone midway,
    // gone at the end.
    const auto verifier = [](FonduEnchaine *f, int duree) {
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->voile(), nullptr);
        QVariantAnimation &a = f->animation();
        EXPECT_EQ(a.duration(), duree);
        a.setCurrentTime(0);
        EXPECT_DOUBLE_EQ(f->opaciteVoile(), 1.0);
        a.setCurrentTime(duree / 2);
        EXPECT_GT(f->opaciteVoile(), 0.0);
        EXPECT_LT(f->opaciteVoile(), 1.0);
        a.setCurrentTime(duree);
        EXPECT_EQ(f->voile(), nullptr);
    };

    ChampEspace champ({.libelle = QStringLiteral("Espace")});
    champ.resize(440, 120);
    champ.show();
    test::pumpEvents();
    EXPECT_EQ(champ.fonduAide(), nullptr);  // the first help line appears at once
    champ.setText(QStringLiteral("https://exemple.fr"));
    {
        SCOPED_TRACE("ligne d’aide");
        verifier(champ.fonduAide(), ChampEspace::kFonduAideMs);
    }
    EXPECT_EQ(champ.champ()->shownUnder(), QStringLiteral("Adresse personnalisée : exemple.fr"));

    auto e = montrer<ConnexionNavigateurScreen>({1280, 800});
    e->champ()->setText(adresse());
    test::click(e->boutonOuvrir());
    ASSERT_TRUE(test::waitUntil([&] { return e->espaceOuvert().has_value(); }, 30000));
    {
        SCOPED_TRACE("vues du navigateur");
        verifier(e->fonduVues(), ConnexionNavigateurScreen::kFonduVuesMs);
    }

    // Reduced motion: no picture, the change is at once.
    BrivoMotion::setReduced(true);
    champ.setText(QStringLiteral("https://autre.fr"));
    EXPECT_EQ(champ.fonduAide()->voile(), nullptr);
    EXPECT_EQ(champ.champ()->shownUnder(), QStringLiteral("Adresse personnalisée : autre.fr"));
}

TEST_F(EntreeTest, NewConnectionCannotBeLeftAndReturnReconnects)
{
    auto e = montrer<NouvelleConnexionScreen>({1280, 800});
    EXPECT_FALSE(e->cadre()->fermable());
    test::pressKey(e->cadre(), Qt::Key_Escape);
    EXPECT_TRUE(pousses.isEmpty());
    test::pressKey(e->cadre(), Qt::Key_Return);
    EXPECT_EQ(pousses, QStringList{QStringLiteral("/installation")});
    test::click(e->boutonNavigateur());
    test::pumpEvents();
    EXPECT_EQ(pousses.last(), QStringLiteral("/connexion-navigateur"));
}

TEST_F(EntreeTest, SpacesPickerOrderMenusAndEntering)
{
    QList<SavedServer> trois;
    for (int i = 0; i < 3; ++i)
        trois.append(
            serveur(QStringLiteral("srv-%1").arg(i), adresse(), QStringLiteral("E%1").arg(i)));
    AppPreferences::saveServers({trois[0]});
    auto e = montrer<ApiPickerScreen>({1280, 800});
    EXPECT_EQ(ApiPickerScreen::ligneCompte(1), QStringLiteral("Un espace relié à cet appareil."));
    EXPECT_TRUE(e->listeCartes()->findChildren<BrivoTextLabel *>().size() > 0);
    EXPECT_EQ(e->listeCartes()->findChildren<BrivoListRow *>().size(), 1);

    AppPreferences::saveServers(trois);
    e = montrer<ApiPickerScreen>({1280, 800});
    // The summaries refreshed on opening say the spaces without a session are to reconnect;
    // these checks are about spaces in their ordinary state.
    ASSERT_TRUE(test::waitUntil(
        [] { return ResumesEspaces::instance().de(QStringLiteral("srv-2")).has_value(); }, 30000));
    EXPECT_EQ(ResumesEspaces::instance().de(QStringLiteral("srv-2"))->etat,
              EtatSessionEspace::aReconnecter);
    EXPECT_EQ(e->actions(trois[2]).at(1).cle, QStringLiteral("reconnecter"));
    test::pumpEvents();
    ResumesEspaces::instance().resetForTests();
    e->reordonner(2, 0);
    QStringList ordre;
    for (const SavedServer &s : AppPreferences::getServers())
        ordre.append(s.id);
    EXPECT_EQ(ordre, (QStringList{QStringLiteral("srv-2"), QStringLiteral("srv-0"),
                                  QStringLiteral("srv-1")}));

    // Not signed in: the menu opens, with no sign-out.
    QStringList cles;
    for (const ApiPickerScreen::Action &a : e->actions(trois[1]))
        cles.append(a.cle);
    EXPECT_EQ(cles, (QStringList{QStringLiteral("ouvrir"), QStringLiteral("retirer")}));
    // Entering a space without a token leads to the set-up, with one to the start route.
    test::runTask(e->ouvrirEspace(trois[1]));
    EXPECT_EQ(pousses.last(), QStringLiteral("/installation"));
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("srv-1"));
    test::runTask(SecureStorage::saveTokens(QStringLiteral("a"), QStringLiteral("r"),
                                            QStringLiteral("srv-0")));
    test::runTask(e->ouvrirEspace(trois[0]));
    EXPECT_EQ(pousses.last(), QStringLiteral("/"));

    // Signed in to srv-0: its card has no menu and closes the picker.
    ApiClient::updateBaseUrl(trois[0].url, trois[0].id);
    UserModel u;
    u.id = 1;
    u.email = QStringLiteral("camille.durand@brivo-demo.fr");
    AppSession::instance().setUser(u);
    EXPECT_TRUE(e->actions(trois[0]).isEmpty());
    cles.clear();
    for (const ApiPickerScreen::Action &a : e->actions(trois[1]))
        cles.append(a.cle);
    EXPECT_EQ(cles, (QStringList{QStringLiteral("ouvrir"), QStringLiteral("deconnecter"),
                                 QStringLiteral("retirer")}));
    test::runTask(e->ouvrirEspace(trois[0]));
    EXPECT_EQ(retours.size(), 1);
}

TEST_F(EntreeTest, Screenshots)
{
    AppPreferences::saveServers({serveur(serverId, adresse())});
    AppPreferences::setActiveServerId(serverId);
    for (const QSize taille : {QSize(640, 480), QSize(800, 600), QSize(1280, 800)}) {
        const QString suffixe = QStringLiteral("_%1x%2").arg(taille.width()).arg(taille.height());
        auto setup = montrer<SetupScreen>(taille, QStringLiteral("Cet appareil a été déconnecté."));
        EXPECT_EQ(setup->cadre()->compact(), taille.width() < 700);
        test::saveScreenshot(setup.get(), QStringLiteral("setup") + suffixe);
        auto adresseEcran = montrer<AdresseInstanceScreen>(taille);
        test::saveScreenshot(adresseEcran.get(), QStringLiteral("adresse_instance") + suffixe);
        auto navigateur = montrer<ConnexionNavigateurScreen>(taille);
        test::saveScreenshot(navigateur.get(), QStringLiteral("connexion_navigateur") + suffixe);
        auto nouvelle = montrer<NouvelleConnexionScreen>(taille);
        test::saveScreenshot(nouvelle.get(), QStringLiteral("nouvelle_connexion") + suffixe);
        auto picker = montrer<ApiPickerScreen>(taille);
        test::saveScreenshot(picker.get(), QStringLiteral("api_picker") + suffixe);
    }
}

}  // namespace
}  // namespace brivo::setup
