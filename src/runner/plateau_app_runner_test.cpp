// App's tray description drawn by Runner's tray item, and the chosen items coming back.

#include "app/bureau/plateau_mac.h"
#include "app/description_menus.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"
#include "runner/main_window.h"
#include "runner/plateau_bureau.h"
#include "runner/plateau_test_support.h"
#include "runner/veille_mises_a_jour.h"
#include "testing/brivo_test.h"

#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

struct PosteTest final : PosteIA {
    EtatPoste etat() const override { return e; }
    void annulerDemande(const QString &id) override { journal << QStringLiteral("annuler ") + id; }
    void reprendre() override { journal << QStringLiteral("reprendre"); }
    void mettreEnPause(std::optional<std::int64_t> s) override
    {
        journal << QStringLiteral("pause ") + (s ? QString::number(*s) : QStringLiteral("-"));
    }
    QCoro::Task<void> arreter() override
    {
        if (delaiArret > 0)
            co_await brivo::delay(delaiArret);
        journal << QStringLiteral("arreter");
    }
    EtatPoste e;
    QStringList journal;
    std::int64_t delaiArret = 0;
};

// The tray of both sides, with a workstation of the test's own.
struct Plateau : BureauRelie {
    Plateau() { bureau.setPoste(&poste); }
    PlateauBureau &plateau = PlateauBureau::partage();
    BureauMac &bureau = BureauMac::instance();
    PosteTest poste;
};

QStringList titres(const QMenu *menu)
{
    QStringList t;
    for (const QAction *a : menu->actions())
        t << (a->isSeparator()
                  ? QStringLiteral("—")
                  : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (inactif)")));
    return t;
}

QAction *action(const QMenu *menu, const QString &titre)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == titre)
            return a;
        if (a->menu())
            if (QAction *s = action(a->menu(), titre))
                return s;
    }
    return nullptr;
}

TEST(PlateauAppRunner, TrayMenuFollowsTheSessionAndTheWorkstation)
{
    Plateau t;
    FakeClock &horloge = t.horloge;
    PlateauBureau &plateau = t.plateau;
    BureauMac &bureau = t.bureau;
    PosteTest &poste = t.poste;
    bureau.setCreations([](const UserModel &) {
        return std::vector<CreationRapide>{{QStringLiteral("Nouveau devis"), nullptr}};
    });
    // Runner's own item until App describes it: App's menu then replaces it on the same icon.
    plateau.poserInitial([]() {}, []() {});
    EXPECT_EQ(titres(plateau.menu()),
              (QStringList{QStringLiteral("Ouvrir Brivo DAV"), QStringLiteral("—"),
                           QStringLiteral("Quitter Brivo DAV")}));
    const QSystemTrayIcon *icone = plateau.icone();
    bureau.init();
    ASSERT_TRUE(test::waitUntil([&plateau]() { return plateau.menu()->actions().size() > 3; }));
    EXPECT_EQ(plateau.icone(), icone);
    EXPECT_EQ(
        titres(plateau.menu()),
        (QStringList{QStringLiteral("Parler à Sivane (inactif)"), QStringLiteral("Créer (inactif)"),
                     QStringLiteral("Ma journée (inactif)"), QStringLiteral("—"),
                     QStringLiteral("Poste IA : hors ligne (inactif)"),
                     QStringLiteral("IA locale…"), QStringLiteral("—"),
                     QStringLiteral("Ouvrir Brivo DAV"), QStringLiteral("Quitter Brivo DAV")}));
    EXPECT_EQ(plateau.icone()->toolTip(), QStringLiteral("Brivo DAV — Poste IA : hors ligne"));
    EXPECT_EQ(action(plateau.menu(), QStringLiteral("Parler à Sivane"))->toolTip(),
              QStringLiteral("⌥ Espace"));

    // Signed in, one request generated for Léa and two more queued.
    UserModel u;
    u.id = 3;
    u.isStaff = true;
    AppSession::instance().setUser(u);
    poste.e.connecte = poste.e.autorise = true;
    poste.e.enCours = 3;
    poste.e.enFile = 3;
    poste.e.courante = EtatPoste::Demande{
        QStringLiteral("r9"), QStringLiteral("Léa"), {}, QStringLiteral("Résumé")};
    bureau.posteChange();
    ASSERT_TRUE(test::waitUntil([&plateau]() {
        return action(plateau.menu(), QStringLiteral("Interrompre la demande de Léa"));
    }));
    EXPECT_TRUE(action(plateau.menu(), QStringLiteral("Créer"))->isEnabled());
    EXPECT_TRUE(action(plateau.menu(), QStringLiteral("Génère pour Léa · Résumé (+2 en attente)")));
    test::saveScreenshot(plateau.menu(), QStringLiteral("plateau_menu"));
    action(plateau.menu(), QStringLiteral("1 heure"))->trigger();
    action(plateau.menu(), QStringLiteral("Interrompre la demande de Léa"))->trigger();
    EXPECT_TRUE(test::waitUntil([&poste]() { return poste.journal.size() == 2; }));
    EXPECT_EQ(poste.journal,
              (QStringList{QStringLiteral("pause 3600"), QStringLiteral("annuler r9")}));

    // The busy wave turns every 160 ms; hidden, the item takes no icon but the frame goes on.
    horloge.advance(BureauMac::kImageMs);
    EXPECT_TRUE(
        test::waitUntil([&plateau]() { return plateau.nomIcone() == QStringLiteral("onde1"); }));
    test::runTask(bureau.afficherBarreEtat(false));
    EXPECT_TRUE(test::waitUntil([&plateau]() { return plateau.icone() == nullptr; }));
    horloge.advance(BureauMac::kImageMs * 2);
    test::pumpEvents();
    EXPECT_EQ(plateau.nomIcone(), QStringLiteral("onde1"));
    EXPECT_EQ(bureau.image(), 3);
    EXPECT_EQ(PreferencesStore::instance().boolean(QStringLiteral("brivo_mac_barre_etat")), false);
    test::runTask(bureau.afficherBarreEtat(true));
    EXPECT_TRUE(test::waitUntil(
        [&plateau]() { return plateau.icone() && plateau.nomIcone() == QStringLiteral("onde3"); }));

    // Nothing in progress any more: the wave stops on the idle mark.
    poste.e.enCours = poste.e.enFile = 0;
    poste.e.courante.reset();
    bureau.posteChange();
    EXPECT_TRUE(
        test::waitUntil([&plateau]() { return plateau.nomIcone() == QStringLiteral("repos"); }));
    EXPECT_FALSE(bureau.anime());
}

TEST(PlateauAppRunner, ClosingHidesAndQuittingWaitsForTheWorkstation)
{
    Plateau t;
    PlateauBureau &plateau = t.plateau;
    BureauMac &bureau = t.bureau;
    PosteTest &poste = t.poste;
    // The workstation takes a while to stop: quitting waits for it before the window may close.
    poste.delaiArret = 2000;
    MainWindow fenetre;
    fenetre.show();
    bureau.init();
    ASSERT_TRUE(test::waitUntil([&plateau]() {
        return plateau.menu() && action(plateau.menu(), QStringLiteral("Quitter Brivo DAV"));
    }));

    // The close button only hides: the window stays and the process goes on.
    EXPECT_FALSE(fenetre.close());
    EXPECT_FALSE(fenetre.isVisible());
    fenetre.show();

    // "Quitter" waits for the workstation to stop; until then the window still only hides.
    action(plateau.menu(), QStringLiteral("Quitter Brivo DAV"))->trigger();
    test::pumpEvents();
    EXPECT_TRUE(poste.journal.isEmpty());
    EXPECT_FALSE(fenetre.close());
    fenetre.show();
    t.horloge.advance(2000);
    EXPECT_TRUE(test::waitUntil(
        [&poste]() { return poste.journal == QStringList{QStringLiteral("arreter")}; }));
    EXPECT_TRUE(test::waitUntil([&fenetre]() { return fenetre.close(); }));
}

// The menu bar's "Quitter" (also Ctrl+Q) quits like the tray's: after the workstation stops.
TEST(PlateauAppRunner, MenuQuitWaitsForTheWorkstationThenQuits)
{
    Plateau t;
    t.poste.delaiArret = 1500;
    MainWindow fenetre;
    fenetre.show();
    t.bureau.init();

    agirMenu(QStringLiteral("quitter"), {});
    test::pumpEvents();
    EXPECT_FALSE(fenetre.close());  // still only hides while the workstation stops
    t.horloge.advance(1500);
    EXPECT_TRUE(test::waitUntil(
        [&t]() { return t.poste.journal == QStringList{QStringLiteral("arreter")}; }));
    EXPECT_TRUE(test::waitUntil([&fenetre]() { return fenetre.close(); }));
}

// "Rechercher des mises à jour…" checks at once and tells the result in a box over the window.
TEST(PlateauAppRunner, MenuUpdateCheckTellsItsResult)
{
    Plateau t;
    MainWindow fenetre;
    fenetre.show();
    t.plateau.setFenetre(&fenetre);
    t.bureau.init();  // sets the feed; its server here is a closed port

    agirMenu(QStringLiteral("misesAJour"), {});
    QMessageBox *boite = nullptr;
    ASSERT_TRUE(test::waitUntil([&fenetre, &boite]() {
        boite = fenetre.findChild<QMessageBox *>(QStringLiteral("boiteMiseAJour"));
        return boite && boite->isVisible();
    }));
    EXPECT_EQ(boite->text(),
              QStringLiteral("Impossible de vérifier les mises à jour pour le moment."));
    EXPECT_EQ(boite->textFormat(), Qt::PlainText);
    EXPECT_EQ(boite->windowModality(), Qt::WindowModal);
    boite->close();
}

// A screen command runs the opener its feature registered; unregistered, nothing happens.
TEST(PlateauAppRunner, ScreenCommandsRunWhatAFeatureRegistered)
{
    QStringList ouverts;
    CommandesEcrans::effacer();
    agirMenu(QStringLiteral("article"), QStringLiteral("devis"));
    CommandesEcrans::inscrire(QStringLiteral("article"),
                              [&ouverts](const QString &a) { ouverts << a; });
    EXPECT_TRUE(CommandesEcrans::prets().contains(QStringLiteral("article")));
    agirMenu(QStringLiteral("article"), QStringLiteral("devis"));
    EXPECT_EQ(ouverts, QStringList{QStringLiteral("devis")});
    CommandesEcrans::effacer();
}

}  // namespace
}  // namespace brivo::runner
