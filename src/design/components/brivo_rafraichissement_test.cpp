#include "design/components/brivo_rafraichissement.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_tabs.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/kit/brivo_visite.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

QScrollArea *corpsDefilant(int rows)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    std::vector<QWidget *> list;
    for (int i = 0; i < rows; ++i)
        list.push_back(new BrivoListRow({.title = QStringLiteral("Document %1").arg(i + 1),
                                         .subtitle = QStringLiteral("Modifié le 12 déc."),
                                         .chevron = true}));
    area->setWidget(new BrivoListSection({.title = QStringLiteral("Récents"), .rows = list}));
    area->widget()->setAutoFillBackground(false);
    return area;
}

// A trackpad moves in pixels with a gesture phase; a mouse wheel in notches without one.
void molette(QWidget *target, int pixels, Qt::ScrollPhase phase, int notches = 0)
{
    const QPointF at(target->width() / 2.0, 10);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(0, pixels),
                  QPoint(0, notches ? notches * 120 : pixels * 2), Qt::NoButton, Qt::NoModifier,
                  phase, false);
    QApplication::sendEvent(target, &e);
}

class Rafraichir : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override
    {
        test::pumpEvents();
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    FakeClock clock;
};

}  // namespace

TEST_F(Rafraichir, PullPastTheTopRunsTheRefreshOnce)
{
    int started = 0;
    int *count = &started;
    auto *area = corpsDefilant(30);
    BrivoPage page({.title = QStringLiteral("Documents"),
                    .onRefresh = [count]() -> QCoro::Task<void> {
                        ++*count;
                        co_await delay(500);
                    },
                    .body = area});
    page.resize(640, 480);
    page.show();
    test::pumpEvents();
    BrivoRafraichissement *r = page.rafraichissement();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->geometry().top(), BrivoPageBarre::kHauteur);
    QWidget *vp = area->viewport();

    // A trackpad pull short of 40 points, then let go: nothing runs.
    molette(vp, 15, Qt::ScrollUpdate);
    EXPECT_DOUBLE_EQ(r->tirage(), 15.0 / 40);
    EXPECT_TRUE(r->indicateur()->isVisible());
    molette(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(r->indicateur()->isVisible());

    // Pulled to 40 and let go: the refresh runs, the indicator spinning 40 points below the edge
    // until the refresh completes; pulls meanwhile change nothing.
    molette(vp, 25, Qt::ScrollUpdate);
    molette(vp, 20, Qt::ScrollUpdate);
    EXPECT_EQ(started, 0);
    molette(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(r->enCours());
    EXPECT_EQ(r->indicateur()->geometry().top(), 40);
    molette(vp, 60, Qt::ScrollUpdate, 1);
    EXPECT_EQ(started, 1);
    test::pumpEvents();
    test::saveScreenshot(&page, QStringLiteral("page_corps_rafraichissement"));
    clock.advance(500);
    test::pumpEvents();
    EXPECT_FALSE(r->enCours());
    EXPECT_FALSE(r->indicateur()->isVisible());

    // A wheel notch past the top is enough (no gesture end); a trackpad pull left alone ends
    // after 300 ms.
    molette(vp, 0, Qt::NoScrollPhase, 1);
    EXPECT_EQ(started, 2);
    clock.advance(500);
    molette(vp, 45, Qt::ScrollUpdate);
    clock.advance(BrivoRafraichissement::kRelacheMs);
    EXPECT_EQ(started, 3);
    clock.advance(500);

    // Away from the top the wheel scrolls the body and pulls nothing.
    area->verticalScrollBar()->setValue(200);
    molette(vp, 0, Qt::NoScrollPhase, 1);
    EXPECT_DOUBLE_EQ(r->tirage(), 0.0);
    EXPECT_EQ(started, 3);

    // The refresh command of the screen runs through the same indicator.
    ASSERT_TRUE(RegistreRaccourcis::instance().lancerActualiser());
    EXPECT_EQ(started, 4);
    EXPECT_TRUE(r->indicateur()->isVisible());
    EXPECT_TRUE(RegistreRaccourcis::instance().lancerActualiser());
    EXPECT_EQ(started, 4);
    clock.advance(500);
    EXPECT_FALSE(r->enCours());
}

TEST_F(Rafraichir, BodyFormTabsSitUnderTheBar)
{
    BrivoMotion::setReduced(true);
    auto *stack = new QStackedWidget;
    for (const char *name : {"Médias", "Documents", "Liens"})
        stack->addWidget(corpsDefilant(3 + int(strlen(name)) % 4));
    auto *tabs = new BrivoSegmentsOnglets(
        {QStringLiteral("Médias"), QStringLiteral("Documents"), QStringLiteral("Liens")}, stack);
    BrivoPage page({.title = QStringLiteral("Fichiers partagés"),
                    .onRefresh = []() {},
                    .tourId = QStringLiteral("fichiers"),
                    .body = stack,
                    .tabs = tabs});
    page.resize(640, 420);
    page.show();
    test::pumpEvents();
    EXPECT_EQ(page.barre()->preferredHeight(), 104);
    EXPECT_EQ(tabs->parentWidget(), page.barre());
    EXPECT_EQ(tabs->geometry(), QRect(0, 52, 640, 52));
    EXPECT_EQ(page.rafraichissement()->geometry().top(), 104);
    tabs->segments()->choisir(2);
    EXPECT_EQ(stack->currentIndex(), 2);
    EXPECT_EQ(VisiteGuidee::ecran(QStringLiteral("fichiers")), &page);
    test::saveScreenshot(&page, QStringLiteral("page_corps_onglets"));
}

TEST_F(Rafraichir, SidebarToggleTooltipWaits600Ms)
{
    BrivoBoutonBarreLaterale toggle(QStringLiteral("Afficher la barre latérale"),
                                    QStringLiteral("⌃⌘S"), []() {});
    toggle.show();
    test::pumpEvents();
    // The application's own tooltip event is not used.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), toggle.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&toggle, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), toggle.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&toggle, &enter);
    clock.advance(599);
    EXPECT_FALSE(QToolTip::isVisible());
    clock.advance(1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Afficher la barre latérale (⌃⌘S)"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&toggle, &leave);
    EXPECT_FALSE(toggle.survole());
    // Leaving before the delay drops the pending tooltip.
    QApplication::sendEvent(&toggle, &enter);
    clock.advance(300);
    EXPECT_TRUE(toggle.bulleEnAttente());
    QApplication::sendEvent(&toggle, &leave);
    EXPECT_FALSE(toggle.bulleEnAttente());
}

TEST_F(Rafraichir, HeaderInsetsComeFromTheNearestScope)
{
    auto *page = new BrivoPage({.title = QStringLiteral("Réglages")});
    EXPECT_EQ(BrivoRetraitsEnTete::gaucheDe(page), 0);
    auto *inner = new BrivoRetraitsEnTete(page, 24);
    BrivoRetraitsEnTete outer(inner, 80);
    EXPECT_EQ(BrivoRetraitsEnTete::gaucheDe(page), 24);
    EXPECT_EQ(BrivoRetraitsEnTete::gaucheDe(inner), 80);
    int changes = 0;
    QObject::connect(inner, &BrivoRetraitsEnTete::changed, [&changes]() { ++changes; });
    inner->setGauche(24);
    inner->setGauche(12);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(BrivoRetraitsEnTete::gaucheDe(page->barre()), 12);
}
