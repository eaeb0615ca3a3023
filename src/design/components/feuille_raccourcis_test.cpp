#include "design/components/feuille_raccourcis.h"

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

class Feuille : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(820, 720);
        root->show();
        test::pumpEvents();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(false);
    }
    void push(std::function<QWidget *()> build)
    {
        launch(nullptr,
               root->navigator()->push(
                   Route{QStringLiteral("ecran"), [build](const QVariant &) { return build(); }}));
        root->navigator()->finishTransition();
        test::pumpEvents();
    }
    QStringList noms(const FeuilleRaccourcis::Contenu &c)
    {
        QStringList out;
        for (const auto &g : c.groupes)
            out << QStringLiteral("%1:%2").arg(g.nom).arg(g.entrees.size());
        return out;
    }
    std::unique_ptr<WindowRoot> root;
};

}  // namespace

TEST_F(Feuille, NoteAndGlobalEntriesOnAPlainScreen)
{
    push([]() { return new QLabel("accueil"); });
    const auto c = FeuilleRaccourcis::contenu();
    EXPECT_TRUE(c.note);
    EXPECT_EQ(noms(c), QStringList{QStringLiteral("Partout:5")});
    EXPECT_EQ(c.groupes[0].entrees[0].libelle,
              QStringLiteral("Rechercher, aller ou lancer une commande"));
    EXPECT_EQ(c.groupes[0].entrees[3].affichage(), QStringLiteral("Ctrl+[  Ctrl+]"));
    EXPECT_EQ(
        FeuilleRaccourcis::note(),
        QStringLiteral("Cet écran n’a pas de raccourci à lui. Ctrl+K y trouve tout le reste."));
}

TEST_F(Feuille, ListPageWithItsCommandsAndShortcuts)
{
    int saved = 0;
    push([&saved]() {
        CommandesEcran c;
        c.nouveau = []() {};
        c.libelleNouveau = QStringLiteral("Nouveau contact");
        c.rechercher = []() {};
        c.actualiser = []() {};
        c.raccourcis = {
            {Qt::CTRL | Qt::Key_S,
             {},
             QStringLiteral("Enregistrer"),
             QStringLiteral("Actions"),
             [&saved]() { ++saved; }},
            {{},
             QStringLiteral("⌘W"),
             QStringLiteral("Fermer l’onglet"),
             QStringLiteral("Vues"),
             {}},
            {{}, {}, QStringLiteral("Sans touche"), QStringLiteral("Vues"), []() {}},
        };
        return new RaccourcisEcran(new QLabel("contacts"), c);
    });
    const auto c = FeuilleRaccourcis::contenu();
    EXPECT_FALSE(c.note);
    EXPECT_EQ(noms(c), (QStringList{QStringLiteral("Actions:1"), QStringLiteral("Vues:1"),
                                    QStringLiteral("Partout:8")}));
    EXPECT_EQ(c.groupes[2].entrees[2].libelle, QStringLiteral("Nouveau contact"));

    // Open: one sheet at a time; a row with an action closes the sheet, then runs it.
    bool done = false;
    auto run = [](QWidget *ctx, bool &d) -> QCoro::Task<void> {
        co_await FeuilleRaccourcis::ouvrir(ctx);
        d = true;
    };
    auto task = run(root->navigator()->currentWidget(), done);
    test::pumpEvents();
    EXPECT_TRUE(FeuilleRaccourcis::ouverte());
    test::runTask(FeuilleRaccourcis::ouvrir(root.get()));  // returns at once
    OverlaySheet *sheet = nullptr;
    for (QWidget *w : root->overlay()->entries())
        if (auto *s = qobject_cast<OverlaySheet *>(w))
            sheet = s;
    ASSERT_NE(sheet, nullptr);
    sheet->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("feuille-raccourcis"));

    BrivoListRow *enregistrer = nullptr, *partout = nullptr;
    for (BrivoListRow *row : sheet->findChildren<BrivoListRow *>()) {
        if (row->titleLabel()->text() == QStringLiteral("Enregistrer"))
            enregistrer = row;
        if (row->titleLabel()->text() == QStringLiteral("Actualiser"))
            partout = row;
    }
    ASSERT_NE(enregistrer, nullptr);
    ASSERT_NE(partout, nullptr);
    EXPECT_FALSE(partout->interactive());
    test::click(enregistrer->pressable());
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(test::waitUntil([&done]() { return done; }));
    EXPECT_FALSE(FeuilleRaccourcis::ouverte());
}
