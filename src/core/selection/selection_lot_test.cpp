// Batch selection: the state's transitions and notifications, the bar's texts, check-all
// and the busy guard of a running action.

#include "core/selection/selection_lot.h"

#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <QSignalSpy>

namespace brivo {
namespace {

using test::runTask;

TEST(SelectionLot, TogglingOpeningAndClosing)
{
    SelectionLot lot;
    QSignalSpy changes(&lot, &SelectionLot::changed);
    QSignalSpy cues(&lot, &SelectionLot::indiceSelection);
    lot.ouvrir(4);
    EXPECT_TRUE(lot.modeSelection());
    lot.basculer(9);
    lot.basculer(9);
    EXPECT_EQ(lot.ids(), QList<qint64>{4});
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(cues.count(), 3);
    lot.toutes({7, 4, 2});
    EXPECT_EQ(lot.ids(), (QList<qint64>{4, 7, 2}));
    lot.aucune();
    EXPECT_TRUE(lot.modeSelection());
    lot.basculer(3);
    lot.fermer();
    lot.ouvrir();
    EXPECT_TRUE(lot.modeSelection());
    EXPECT_EQ(lot.nombre(), 0);
}

TEST(SelectionLot, CountTextAndCheckAll)
{
    const QString s = QStringLiteral("facture cochée"), p = QStringLiteral("factures cochées");
    EXPECT_EQ(texteCompteSelection(0, s, p), QStringLiteral("Aucune ligne cochée"));
    EXPECT_EQ(texteCompteSelection(1, s, p), QStringLiteral("1 facture cochée"));
    EXPECT_EQ(texteCompteSelection(2, s, p), QStringLiteral("2 factures cochées"));

    SelectionLot lot;
    SelectionLotBarreEtat barre(&lot);
    lot.ouvrir();
    EXPECT_EQ(barre.libelleCocher({}), QStringLiteral("Tout cocher"));
    EXPECT_FALSE(SelectionLotBarreEtat::cocherActif({}));
    barre.cocher({1, 2});
    EXPECT_EQ(barre.libelleCocher({1, 2}), QStringLiteral("Tout décocher"));
    lot.basculer(99);  // a row that is not visible
    EXPECT_EQ(barre.libelleCocher({1, 2}), QStringLiteral("Tout décocher"));
    barre.cocher({1, 2});
    EXPECT_EQ(lot.nombre(), 0);
}

TEST(SelectionLot, ActionsWarnWhenEmptyAndAreGuardedWhileRunning)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    SelectionLot lot;
    SelectionLotBarreEtat barre(&lot);
    QSignalSpy warnings(&barre, &SelectionLotBarreEtat::avertissement);
    QList<QList<qint64>> recus;
    auto action = [&recus](QList<qint64> ids) -> QCoro::Task<> {
        co_await delay(1000);
        recus.append(ids);
    };
    lot.ouvrir();
    EXPECT_FALSE(barre.actionsActives());
    runTask(barre.lancer(action));
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.at(0).at(0).toString(),
              QStringLiteral("Coche au moins une ligne avant de choisir une action."));
    EXPECT_TRUE(recus.isEmpty());

    lot.toutes({5, 6});
    EXPECT_TRUE(barre.actionsActives());
    auto enCours = barre.lancer(action);
    EXPECT_TRUE(barre.occupe());
    EXPECT_FALSE(barre.actionsActives());
    clock.advance(1000);
    runTask(std::move(enCours));
    EXPECT_FALSE(barre.occupe());
    EXPECT_EQ(recus, (QList<QList<qint64>>{{5, 6}}));
    EXPECT_EQ(lot.nombre(), 2);  // the screen decides whether to close

    auto echoue = [](QList<qint64>) -> QCoro::Task<> {
        throw std::runtime_error("refusé");
        co_return;
    };
    EXPECT_THROW(runTask(barre.lancer(echoue)), std::runtime_error);
    EXPECT_FALSE(barre.occupe());
    Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace brivo
