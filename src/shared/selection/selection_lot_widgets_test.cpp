// The batch-selection widgets driven with clicks and keys: entering and leaving selection
// mode, rows that toggle, the bar's count, check-all and actions with their busy state.

#include "shared/selection/selection_lot_widgets.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace brivo {
namespace {

using test::click;
using test::pumpEvents;
using test::runTask;
using test::waitUntil;

// A list screen: the button, one row per id and the bar, over one SelectionLot.
struct Ecran {
    SelectionLot lot;
    QList<qint64> visibles{11, 12, 13};
    std::vector<SelectionLotLigne *> lignes;
    std::vector<std::function<void()>> demarrages;  // what each row's content received
    SelectionLotBouton *bouton = nullptr;
    SelectionLotBarre *barre = nullptr;
    QTimer porte;  // releases the running action
    QList<QList<qint64>> recus;
    bool echouer = false;
    std::unique_ptr<WindowRoot> root;  // first to go
    QWidget *page = new QWidget;

    Ecran()
    {
        BrivoMotion::setReduced(true);
        porte.setSingleShot(true);
        auto *colonne = new QVBoxLayout(page);
        bouton = new SelectionLotBouton(&lot, page);
        colonne->addWidget(bouton, 0, Qt::AlignRight);
        demarrages.resize(3);
        for (int i = 0; i < 3; ++i) {
            const qint64 id = visibles[i];
            auto *ligne = new SelectionLotLigne(
                &lot, id, QStringLiteral("Facture %1").arg(id),
                [this, i, id](std::function<void()> demarrer) -> QWidget * {
                    demarrages[std::size_t(i)] = std::move(demarrer);
                    auto *contenu = new QLabel(QStringLiteral("Facture F-%1 — 120,00 €").arg(id));
                    contenu->setMinimumHeight(40);
                    return contenu;
                },
                page);
            lignes.push_back(ligne);
            colonne->addWidget(ligne);
        }
        colonne->addStretch(1);
        std::vector<SelectionLotAction> actions;
        actions.push_back({QStringLiteral("Envoyer"), QStringLiteral("mail"),
                           [this](QList<qint64> ids) -> QCoro::Task<> {
                               recus.append(ids);
                               co_await qCoro(&porte, &QTimer::timeout);
                               if (echouer)
                                   throw std::runtime_error("refus");
                           }});
        actions.push_back({QStringLiteral("Archiver"), QString(),
                           [](QList<qint64>) -> QCoro::Task<> { co_return; }});
        barre = new SelectionLotBarre(
            &lot, QStringLiteral("facture cochée"), QStringLiteral("factures cochées"),
            std::move(actions), [this]() { return visibles; }, page);
        colonne->addWidget(barre);
        root = std::make_unique<WindowRoot>();
        root->resize(420, 380);
        QWidget *contenu = page;
        launch(nullptr,
               root->navigator()->push(Route{QStringLiteral("factures"),
                                             [contenu](const QVariant &) { return contenu; }}));
        root->show();
        pumpEvents();
    }
};

TEST(SelectionLotWidgets, ButtonAndRowsEnterToggleAndLeaveSelection)
{
    QStringList indices;
    BrivoHaptique::setObserver([&indices](const QString &cue) { indices << cue; });
    Ecran e;
    EXPECT_EQ(e.bouton->bouton()->state().label, kSelectionner);
    EXPECT_GE(e.bouton->bouton()->minimumWidth(), 44);
    EXPECT_GE(e.bouton->bouton()->minimumHeight(), 44);
    EXPECT_FALSE(e.barre->isVisible());
    EXPECT_EQ(e.barre->sizeHint(), QSize(0, 0));

    // Normal mode: the content got the start callback and the row's own clicks do nothing.
    ASSERT_TRUE(e.demarrages[1]);
    click(e.lignes[0]);
    EXPECT_FALSE(e.lot.modeSelection());
    e.demarrages[1]();  // the long press of the second row
    EXPECT_TRUE(e.lot.modeSelection());
    EXPECT_EQ(e.lot.ids(), QList<qint64>({12}));
    EXPECT_EQ(indices, QStringList({QStringLiteral("selection")}));  // played once, not per widget
    pumpEvents();
    EXPECT_EQ(e.bouton->bouton()->state().label, kTermine);
    EXPECT_TRUE(e.barre->isVisible());

    // Selection mode: the content was rebuilt without the callback and is inert; a click on
    // the content or a key on the row toggles it.
    EXPECT_FALSE(e.demarrages[0]);
    QWidget *contenu = e.lignes[0]->contenu();
    ASSERT_NE(contenu, nullptr);
    EXPECT_TRUE(contenu->testAttribute(Qt::WA_TransparentForMouseEvents));
    click(e.lignes[0], contenu->geometry().center());
    test::pressKey(e.lignes[2], Qt::Key_Space);
    EXPECT_EQ(e.lot.ids(), QList<qint64>({12, 11, 13}));
    click(e.lignes[0]);
    EXPECT_EQ(e.lot.ids(), QList<qint64>({12, 13}));
    EXPECT_EQ(indices.size(), 4);

    // Assistive technologies see one checkable button per row.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(e.lignes[1]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Facture 12"));
    EXPECT_TRUE(a->state().checked);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(e.lignes[0])->state().checked);
    test::saveScreenshot(e.root.get(), QStringLiteral("selection_lot_mode_selection"));

    // "Terminé" leaves and forgets; "Sélectionner" starts again with nothing checked.
    click(e.bouton->bouton());
    EXPECT_FALSE(e.lot.modeSelection());
    EXPECT_EQ(e.bouton->bouton()->state().label, kSelectionner);
    EXPECT_TRUE(e.demarrages[0]);
    pumpEvents();
    EXPECT_FALSE(e.barre->isVisible());
    EXPECT_FALSE(a->state().checkable);
    QAccessibleActionInterface *actions = a->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList({QStringLiteral("Sélectionner Facture 12")}));
    actions->doAction(QStringLiteral("Sélectionner Facture 12"));
    EXPECT_EQ(e.lot.ids(), QList<qint64>({12}));
    click(e.bouton->bouton());
    click(e.bouton->bouton());
    EXPECT_TRUE(e.lot.modeSelection());
    EXPECT_TRUE(e.lot.ids().isEmpty());
    BrivoHaptique::setObserver({});
}

TEST(SelectionLotWidgets, BarCountsAndChecksVisibleRows)
{
    Ecran e;
    e.lot.ouvrir();
    pumpEvents();
    struct Cas {
        QList<qint64> ids;
        QString compte;
    };
    const Cas cas[] = {{{}, QStringLiteral("Aucune ligne cochée")},
                       {{11}, QStringLiteral("1 facture cochée")},
                       {{11, 12}, QStringLiteral("2 factures cochées")}};
    for (const Cas &c : cas) {
        e.lot.aucune();
        e.lot.toutes(c.ids);
        EXPECT_EQ(e.barre->texteCompte(), c.compte);
    }

    // "Tout cocher" checks the visible rows; "Tout décocher" then empties everything,
    // a checked row that is not visible included.
    e.lot.aucune();
    e.lot.basculer(99);
    EXPECT_EQ(e.barre->boutonCocher()->state().label, kToutCocher);
    click(e.barre->boutonCocher());
    EXPECT_EQ(e.lot.ids(), QList<qint64>({99, 11, 12, 13}));
    EXPECT_EQ(e.barre->boutonCocher()->state().label, kToutDecocher);
    pumpEvents();
    test::saveScreenshot(e.root.get(), QStringLiteral("selection_lot_barre"));
    click(e.barre->boutonCocher());
    EXPECT_TRUE(e.lot.ids().isEmpty());
    EXPECT_TRUE(e.lot.modeSelection());

    // No visible row: disabled, "Tout cocher".
    e.visibles.clear();
    e.lot.basculer(99);
    EXPECT_EQ(e.barre->boutonCocher()->state().label, kToutCocher);
    EXPECT_FALSE(e.barre->boutonCocher()->isActive());
    click(e.barre->boutonCocher());
    EXPECT_EQ(e.lot.ids(), QList<qint64>({99}));
}

TEST(SelectionLotWidgets, ActionsRunWithTheSelectionAndShowTheBusyState)
{
    Ecran e;
    e.lot.ouvrir();
    pumpEvents();
    BrivoButton *envoyer = e.barre->boutonsActions().at(0);
    BrivoButton *archiver = e.barre->boutonsActions().at(1);
    EXPECT_FALSE(envoyer->isActive());  // nothing checked
    click(envoyer);
    EXPECT_TRUE(e.recus.isEmpty());

    // Without a selection the action is not run and a warning toast shows.
    runTask(e.barre->lancer(0));
    EXPECT_TRUE(e.recus.isEmpty());
    bool averti = false;
    for (BrivoToast *toast : e.root.get()->findChildren<BrivoToast *>())
        averti = averti || toast->message() == kCocheAuMoinsUneLigne;
    EXPECT_TRUE(averti);

    e.lot.toutes({13, 11});
    ASSERT_TRUE(envoyer->isActive());
    click(envoyer);
    EXPECT_EQ(e.recus, QList<QList<qint64>>({{13, 11}}));
    EXPECT_TRUE(envoyer->state().loading);
    EXPECT_TRUE(archiver->state().loading);
    EXPECT_FALSE(archiver->isActive());
    click(archiver);  // ignored while busy
    EXPECT_EQ(e.recus.size(), 1);
    e.porte.start(0);
    ASSERT_TRUE(waitUntil([&e]() { return !e.barre->etat().occupe(); }));
    EXPECT_FALSE(envoyer->state().loading);
    EXPECT_TRUE(envoyer->isActive());
    EXPECT_EQ(e.lot.ids(), QList<qint64>({13, 11}));  // the screen decides to close

    // A failing action is passed on and the bar is no longer busy.
    e.echouer = true;
    QCoro::Task<> tache = e.barre->lancer(0);
    EXPECT_TRUE(e.barre->etat().occupe());
    e.porte.start(0);
    EXPECT_THROW(runTask(std::move(tache)), std::runtime_error);
    EXPECT_FALSE(e.barre->etat().occupe());
    EXPECT_TRUE(archiver->isActive());

    // The screen closes while an action runs: the action ends without touching the bar.
    e.echouer = false;
    click(envoyer);
    ASSERT_TRUE(e.barre->etat().occupe());
    delete e.barre;
    e.porte.start(0);
    ASSERT_TRUE(waitUntil([&e]() { return !e.porte.isActive(); }));
    pumpEvents();
    EXPECT_EQ(e.recus.size(), 3);
}

}  // namespace
}  // namespace brivo
