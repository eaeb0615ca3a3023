#include "core/bureau/depot_finder.h"
#include "core/session/app_session.h"
#include "core/storage/storage_test_support.h"
#include "core/visites/brivo_astuces.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/window_root_test_support.h"
#include "features/contrat/crochets_app.h"
#include "features/home/creations_rapides.h"
#include "features/home/visite_guidee.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brivo::home {
namespace {

UserModel utilisateur(bool superuser, QStringList permissions)
{
    UserModel u;
    u.id = 9;
    u.email = QStringLiteral("camille@brivo-demo.fr");
    u.isStaff = true;
    u.isSuperuser = superuser;
    for (const QString &p : permissions)
        u.permissions.insert(p, true);
    return u;
}

QStringList libelles(const std::vector<CreationRapideAccueil> &c)
{
    QStringList out;
    for (const auto &e : c)
        out << e.libelle;
    return out;
}

class FeuillesTest : public test::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        BrivoMotion::setReduced(true);
    }
    void TearDown() override
    {
        CrochetsApp::instance().actions.nouvelleConversation = {};
        BrivoMotion::setReduced(false);
        StorageFixture::TearDown();
    }
};

TEST_F(FeuillesTest, QuickCreationsByPermission)
{
    struct Row {
        const char *name;
        UserModel user;
        QStringList attendu;
    };
    const std::vector<Row> rows = {
        {"only shop", utilisateur(false, {"shop"}), {"Nouveau produit"}},
        {"nothing", utilisateur(false, {"visio"}), {}},
        {"superuser: all",
         utilisateur(true, {}),
         {"Nouveau message", "Nouvelle tâche", "Nouveau rendez-vous", "Nouveau devis",
          "Nouveau client", "Nouveau produit"}},
        {"crm and calendar",
         utilisateur(false, {"crm", "calendar"}),
         {"Nouveau rendez-vous", "Nouveau client"}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(libelles(creationsPour(r.user)), r.attendu) << r.name;
    AppSession::instance().setUser(utilisateur(true, {}));
    EXPECT_TRUE(_avecIA()) << "a superuser always qualifies";
    AppSession::instance().setUser(utilisateur(false, {"kanban"}));
    EXPECT_FALSE(_avecIA());
}

TEST_F(FeuillesTest, TheCreateSheetAndItsChoice)
{
    auto root = test::fenetreAccueil(QSize(900, 700));
    const UserModel user = utilisateur(true, {});
    AppSession::instance().setUser(user);
    bool conversation = false;
    CrochetsApp::instance().actions.nouvelleConversation = [&]() { conversation = true; };
    bool fini = false;
    launch(nullptr, [](QWidget *c, UserModel u, bool *f) -> QCoro::Task<void> {
        co_await ouvrirCreer(c, u);
        *f = true;
    }(root.get(), user, &fini));
    test::pumpEvents(20);
    QWidget *liste = nullptr;
    ASSERT_TRUE(test::waitUntil([&]() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = w->findChild<QWidget *>(QStringLiteral("liste-creer")))
                liste = l;
        return liste != nullptr;
    }));
    const auto lignes = liste->findChildren<BrivoPressable *>();
    ASSERT_EQ(lignes.size(), 6);
    for (QWidget *w : root->overlay()->entries())
        if (auto *feuille = qobject_cast<OverlaySheet *>(w))
            feuille->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("feuille_creer"));
    test::click(lignes.front());
    ASSERT_TRUE(test::waitUntil([&]() { return fini; }));
    EXPECT_TRUE(conversation) << "the first row asks the conversation list for a new one";

    // Nothing to create: a toast and no sheet.
    launch(nullptr, ouvrirCreer(root.get(), utilisateur(false, {})));
    test::pumpEvents();
    bool toast = false;
    for (BrivoToast *t : root->findChildren<BrivoToast *>())
        toast = toast || t->isVisible();
    EXPECT_TRUE(toast);
}

TEST_F(FeuillesTest, TheQuickTaskAsksTheBoardOnlyAmongSeveral)
{
    auto root = test::fenetreAccueil(QSize(900, 700));
    struct Row {
        const char *name;
        bool ia;
        std::vector<TableauKanban> tableaux;
        int lectures;   // boards asked
        int feuille;    // the quick card sheet
        QString carte;  // the board the AI card creation got
    };
    const std::vector<Row> rows = {
        {"without AI: no boards asked", false, {{"a", "Atelier"}}, 0, 1, {}},
        {"no board", true, {}, 1, 1, {}},
        {"one board, no chooser", true, {{"a", "Atelier"}}, 1, 0, "a"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        AppSession::instance().setUser(utilisateur(
            false, r.ia ? QStringList{"kanban", "ai_assistant"} : QStringList{"kanban"}));
        int lectures = 0, feuille = 0;
        QString carte;
        lireTableaux() = [&]() -> QCoro::Task<std::vector<TableauKanban>> {
            ++lectures;
            co_return r.tableaux;
        };
        CrochetsApp::instance().actions.tacheRapide = [&](QWidget *) -> QCoro::Task<bool> {
            ++feuille;
            co_return true;
        };
        ouvrirCarteIA() = [&](QWidget *, TableauKanban t, QString) -> QCoro::Task<void> {
            carte = t.slug;
            co_return;
        };
        test::runTask(nouvelleTache(root.get(), QStringLiteral("Relancer Dupont")));
        EXPECT_EQ(lectures, r.lectures);
        EXPECT_EQ(feuille, r.feuille);
        EXPECT_EQ(carte, r.carte);
    }
    // Several boards: "Dans quel tableau ?", the rows in the order received.
    QString carte, texte;
    lireTableaux() = []() -> QCoro::Task<std::vector<TableauKanban>> {
        co_return std::vector<TableauKanban>{{"a", "Atelier"}, {"v", "Ventes"}};
    };
    ouvrirCarteIA() = [&](QWidget *, TableauKanban t, QString x) -> QCoro::Task<void> {
        carte = t.slug;
        texte = x;
        co_return;
    };
    bool fini = false;
    launch(nullptr, [](QWidget *c, bool *f) -> QCoro::Task<void> {
        co_await nouvelleTache(c, QStringLiteral("Relancer Dupont"));
        *f = true;
    }(root.get(), &fini));
    QWidget *liste = nullptr;
    ASSERT_TRUE(test::waitUntil([&]() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = w->findChild<QWidget *>(QStringLiteral("liste-tableaux")))
                liste = l;
        return liste != nullptr;
    }));
    const auto lignes = liste->findChildren<BrivoLigne *>();
    ASSERT_EQ(lignes.size(), 2);
    for (QWidget *w : root->overlay()->entries())
        if (auto *feuille = qobject_cast<OverlaySheet *>(w))
            feuille->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("feuille_tableaux"));
    test::click(lignes.back()->findChild<BrivoPressable *>());
    ASSERT_TRUE(test::waitUntil([&]() { return fini; }));
    EXPECT_EQ(carte, "v");
    EXPECT_EQ(texte, "Relancer Dupont");
    lireTableaux() = {};
    ouvrirCarteIA() = {};
    CrochetsApp::instance().actions.tacheRapide = {};
}

TEST_F(FeuillesTest, TheDropVeilShowsOnlyWhenTheDropGoesToTheIncomingShares)
{
    QWidget contenu;
    contenu.resize(800, 600);
    VoileDepotMac voile(&contenu);
    DepotFinder &d = DepotFinder::instance();
    d.reinitialiser();
    int partages = 0, ecran = 0;
    VoileDepotMac::partageEntrant() = &partages;
    d.accueillirAuFond(&partages, [](const QStringList &, QPointF) {});
    auto survoler = [&]() {
        d.recevoirDuSysteme(QStringLiteral("depotSurvol"),
                            ChannelMap{{QStringLiteral("x"), ChannelValue(10.0)},
                                       {QStringLiteral("y"), ChannelValue(20.0)}});
    };
    EXPECT_FALSE(voile.affiche());
    survoler();
    EXPECT_TRUE(voile.affiche());
    EXPECT_EQ(voile.geometry(), contenu.rect());
    AppSession::instance().setUser(utilisateur(false, {"ai_assistant"}));
    EXPECT_EQ(voile.titre(), QStringLiteral("Dépose : Brivo IA le range pour toi"));
    AppSession::instance().setUser(utilisateur(false, {}));
    EXPECT_EQ(voile.titre(), QStringLiteral("Dépose pour l’envoyer"));
    test::saveScreenshot(&contenu, QStringLiteral("voile_depot"));
    // A screen that takes the drop itself: no veil.
    d.accueillir(&ecran, [](const QStringList &, QPointF) {});
    survoler();
    EXPECT_FALSE(voile.affiche());
    d.liberer(&ecran);
    d.recevoirDuSysteme(QStringLiteral("depotSorti"), {});
    EXPECT_FALSE(voile.affiche());
    d.reinitialiser();
    VoileDepotMac::partageEntrant() = nullptr;
}

TEST_F(FeuillesTest, AnInlineTipShowsOnceAndClosingMarksItSeen)
{
    AppSession::instance().setUser(utilisateur(false, {}));
    BrivoAstuces::reinitialiser();
    auto root = test::fenetreAccueil(QSize(640, 260));
    auto *page = new QWidget(root.get());
    page->setGeometry(0, 40, 640, 200);
    auto *col = new QVBoxLayout(page);
    auto *astuce = new BrivoAstuceEnLigne(
        QStringLiteral("visio.menu-reunion"), QStringLiteral("Inviter une personne sans compte"),
        QStringLiteral("Fais un clic droit sur une réunion, puis « Copier le lien invité »."),
        []() { return true; }, QStringLiteral("/visio"));
    col->addWidget(astuce);
    auto *seconde = new BrivoAstuceEnLigne(
        QStringLiteral("kanban.menu-carte"), QStringLiteral("Plus de gestes sur une carte"),
        QStringLiteral("Maintiens une carte."), []() { return true; }, QStringLiteral("/visio"));
    col->addWidget(seconde);
    col->addStretch(1);
    page->show();
    test::pumpEvents();
    EXPECT_TRUE(astuce->montree());
    EXPECT_FALSE(seconde->montree()) << "one tip per screen per run";
    test::saveScreenshot(root.get(), QStringLiteral("astuce_en_ligne"));
    astuce->_fermer();
    EXPECT_FALSE(astuce->montree());
    BrivoAstuces::_ecrans().clear();
    EXPECT_FALSE(BrivoAstuces::peutMontrer(
        QStringLiteral("/autre"), QStringLiteral("visio.menu-reunion"), []() { return true; }));
}

}  // namespace
}  // namespace brivo::home
