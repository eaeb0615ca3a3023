#include "design/components/brivo_tabs.h"

#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_visite.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

std::vector<BrivoTab> douze()
{
    std::vector<BrivoTab> tabs;
    for (int i = 0; i < 12; ++i)
        tabs.push_back({QStringLiteral("Onglet numéro %1").arg(i + 1)});
    return tabs;
}

class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoHaptique::setObserver([this](const QString &c) { cues << c; });
    }
    void TearDown() override
    {
        BrivoHaptique::setObserver({});
        BrivoMotion::setReduced(false);
    }
    QStringList cues;
};

}  // namespace

TEST_F(Tabs, SelectionByClickAndKeys)
{
    std::vector<int> changes;
    BrivoSegmentedTabs tabs(
        {{{QStringLiteral("Tout")}, {QStringLiteral("Ouverts"), 3}, {QStringLiteral("Clos"), 0}},
         1,
         [&changes](int i) { changes.push_back(i); }});
    tabs.resize(360, 44);
    tabs.show();
    test::click(&tabs, tabs.tabRect(1).center().toPoint());  // already selected: nothing
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(cues.isEmpty());
    test::click(&tabs, tabs.tabRect(2).center().toPoint());
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(cues, QStringList{QStringLiteral("selection")});

    struct Step {
        int selected, key, reported;  // -1: nothing reported
    };
    const Step steps[] = {{1, Qt::Key_Left, 0},   {1, Qt::Key_Right, 2}, {0, Qt::Key_Left, -1},
                          {2, Qt::Key_Right, -1}, {1, Qt::Key_Home, 0},  {0, Qt::Key_End, 2}};
    for (const Step &s : steps) {
        changes.clear();
        tabs.setSelected(s.selected);
        test::pressKey(&tabs, s.key);
        if (s.reported < 0)
            EXPECT_TRUE(changes.empty()) << s.key;
        else
            EXPECT_EQ(changes, std::vector<int>{s.reported}) << s.key;
    }
    tabs.setSelected(1);
    EXPECT_EQ(tabs.accessibleName(), QStringLiteral("Ouverts, 3"));
    EXPECT_EQ(BrivoSegmentedTabs::libelleAccessible({QStringLiteral("Clos"), 0}),
              QStringLiteral("Clos"));
    EXPECT_EQ(BrivoSegmentedTabs::libelleAccessible({QStringLiteral("Ouverts"), 3}),
              QStringLiteral("Ouverts, 3"));
}

TEST_F(Tabs, ScrollingStripRevealsAndFades)
{
    EXPECT_DOUBLE_EQ(BrivoSegmentedTabs::fondu(2000), 28.0 / 2000);
    EXPECT_DOUBLE_EQ(BrivoSegmentedTabs::fondu(40), 0.45);
    EXPECT_DOUBLE_EQ(BrivoSegmentedTabs::fondu(0), 0);
    EXPECT_DOUBLE_EQ(BrivoTabBar::hauteur(0), 82);
    EXPECT_DOUBLE_EQ(BrivoTabBar::hauteur(30), 92);
    EXPECT_FALSE(brivoRectOrbe().has_value());
    EXPECT_FALSE(brivoBarreVisible());

    BrivoSegmentedTabs strip({douze(), 0, {}, false});
    strip.resize(400, 44);
    strip.show();
    EXPECT_EQ(strip.offset(), 0);
    EXPECT_FALSE(strip.fadeStart());
    EXPECT_TRUE(strip.fadeEnd());

    strip.setSelected(11);  // animated over 280 ms
    EXPECT_TRUE(strip.revealRunning());
    ASSERT_TRUE(test::waitUntil([&strip]() { return !strip.revealRunning(); }));
    EXPECT_NEAR(strip.offset(), strip.maxOffset(), 0.5);  // the last tab cannot be centred
    EXPECT_TRUE(strip.fadeStart());
    EXPECT_FALSE(strip.fadeEnd());

    strip.setSelected(5);
    ASSERT_TRUE(test::waitUntil([&strip]() { return !strip.revealRunning(); }));
    const QRectF middle = strip.tabRect(5);
    EXPECT_NEAR(middle.center().x(), 200, 1.0);
    EXPECT_TRUE(strip.fadeStart());
    EXPECT_TRUE(strip.fadeEnd());

    BrivoMotion::setReduced(true);
    strip.setSelected(0);
    EXPECT_FALSE(strip.revealRunning());  // jumps
    EXPECT_EQ(strip.offset(), 0);

    // Four tabs to five: the new active tab is revealed.
    std::vector<BrivoTab> five = douze();
    five.resize(5);
    strip.setTabs(five, 4);
    EXPECT_NEAR(strip.offset(), strip.maxOffset(), 0.5);

    BrivoSegmentedTabs fits({{{QStringLiteral("A")}, {QStringLiteral("B")}}, 0, {}, false});
    fits.resize(400, 44);
    EXPECT_FALSE(fits.fadeStart());
    EXPECT_FALSE(fits.fadeEnd());
}

TEST_F(Tabs, SegmentsChooseOnlyAnotherValue)
{
    std::vector<QVariant> got;
    BrivoSegments seg({{QStringLiteral("auto"), QStringLiteral("Automatique")},
                       {QStringLiteral("clair"), QStringLiteral("Clair")},
                       {QStringLiteral("sombre"), QStringLiteral("Sombre")}},
                      QStringLiteral("clair"), [&got](const QVariant &v) { got.push_back(v); });
    seg.choisir(QVariant());
    seg.choisir(QStringLiteral("clair"));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(cues.isEmpty());
    seg.resize(300, 30);
    seg.show();
    test::click(&seg, seg.segmentRect(2).center().toPoint());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].toString(), QStringLiteral("sombre"));
    EXPECT_EQ(cues.size(), 1);
}

TEST_F(Tabs, SegmentTabsDriveTheirStack)
{
    QStackedWidget stack;
    stack.addWidget(new QLabel("Médias"));
    stack.addWidget(new QLabel("Documents"));
    stack.addWidget(new QLabel("Liens"));
    BrivoSegmentsOnglets onglets(
        {QStringLiteral("Médias"), QStringLiteral("Documents"), QStringLiteral("Liens")}, &stack);
    onglets.resize(400, BrivoSegmentsOnglets::kHauteur);
    onglets.show();
    test::pumpEvents();
    BrivoSegments *seg = onglets.segments();
    test::click(seg, seg->segmentRect(2).center().toPoint());
    EXPECT_EQ(stack.currentIndex(), 2);
    EXPECT_EQ(seg->value().toInt(), 2);
    stack.setCurrentIndex(1);
    EXPECT_EQ(seg->value().toInt(), 1);
}

namespace {

std::vector<BrivoHubTab> crm()
{
    auto page = [](QString name) { return [name]() -> QWidget * { return new QLabel(name); }; };
    return {
        {QStringLiteral("a_faire"), QStringLiteral("À faire"), page("a_faire")},
        {QStringLiteral("ventes"), QStringLiteral("Ventes en cours"), page("ventes")},
        {QStringLiteral("contacts"),
         QStringLiteral("Clients"),
         page("contacts"),
         true,
         {},
         false,
         QStringLiteral("Personnes")},
        {QStringLiteral("societes"), QStringLiteral("Entreprises"), page("societes"), true,
         QStringLiteral("contacts")},
        {QStringLiteral("demandes"), QStringLiteral("Demandes reçues"), page("demandes")},
        {QStringLiteral("archives"), QStringLiteral("Archives"), page("archives"), false},
        {QStringLiteral("plein"), QStringLiteral("Plein écran"), page("plein"), true, {}, true},
    };
}

QString labels(const std::vector<BrivoHubTab> &tabs, int selected, bool shortLabels = false)
{
    QStringList out;
    for (int i = 0; i < int(tabs.size()); ++i) {
        QString l =
            shortLabels && !tabs[i].shortLabel.isEmpty() ? tabs[i].shortLabel : tabs[i].label;
        out << (i == selected ? QStringLiteral("*") + l : l);
    }
    return out.join(u',');
}

}  // namespace

TEST_F(Tabs, HubBarsFollowTheCurrentTab)
{
    struct Case {
        const char *current;
        const char *top;
        const char *second;
        bool hidden;
    };
    const Case cases[] = {
        {"societes", "À faire,Ventes en cours,*Clients,Demandes reçues", "Personnes,*Entreprises",
         false},
        {"contacts", "À faire,Ventes en cours,*Clients,Demandes reçues", "*Personnes,Entreprises",
         false},
        {"a_faire", "*À faire,Ventes en cours,Clients,Demandes reçues", "", false},
        {"archives", "À faire,Ventes en cours,Clients,Demandes reçues,*Archives", "", false},
        {"inconnu", "À faire,Ventes en cours,Clients,Demandes reçues", "", false},
        {"plein", "", "", true},
    };
    for (const Case &c : cases) {
        const BarresHub b = barresHub(crm(), QString::fromUtf8(c.current));
        EXPECT_EQ(b.hidden, c.hidden) << c.current;
        EXPECT_EQ(labels(b.top, b.topIndex).toStdString(), c.top) << c.current;
        EXPECT_EQ(labels(b.second, b.secondIndex, true).toStdString(), c.second) << c.current;
    }
    // A single top-level tab without visible sub-tabs shows nothing.
    std::vector<BrivoHubTab> lone{
        {QStringLiteral("seul"), QStringLiteral("Seul")},
        {QStringLiteral("cache"), QStringLiteral("Caché"), {}, false, QStringLiteral("seul")}};
    const BarresHub b = barresHub(lone, QStringLiteral("seul"));
    EXPECT_TRUE(b.top.empty());
    EXPECT_TRUE(b.second.empty());
}

TEST_F(Tabs, HubOpensTheChosenPageInPlace)
{
    BrivoMotion::setReduced(true);
    Navigator nav;
    nav.resize(600, 400);
    nav.show();
    std::function<QWidget *(QString)> hubPage = [&hubPage](QString current) -> QWidget * {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new BrivoHubTabs(crm(), current));
        column->addStretch();
        (void)hubPage;
        return page;
    };
    std::vector<BrivoHubTab> tabs = crm();
    for (BrivoHubTab &t : tabs) {
        const QString key = t.key;
        t.builder = [&hubPage, key]() { return hubPage(key); };
    }
    launch(nullptr, nav.push(Route{QStringLiteral("liste"), [](const QVariant &) -> QWidget * {
                                       return new QLabel("liste");
                                   }}));
    launch(nullptr,
           nav.push(Route{QStringLiteral("a_faire"), [&tabs](const QVariant &) -> QWidget * {
                              return new BrivoHubTabs(tabs, QStringLiteral("a_faire"));
                          }}));
    nav.finishTransition();
    test::pumpEvents();
    auto *hub = qobject_cast<BrivoHubTabs *>(nav.currentWidget());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->layout()->contentsMargins(), QMargins(16, 0, 16, 14));  // at the page edge
    test::click(hub->barreHaut(), hub->barreHaut()->tabRect(1).center().toPoint());
    test::pumpEvents();
    EXPECT_EQ(nav.depth(), 2);  // replaced, not pushed
    EXPECT_EQ(nav.currentName(), QStringLiteral("ventes"));

    // Already in a 16-point side inset: not inset again.
    QWidget section;
    auto *column = new QVBoxLayout(&section);
    column->setContentsMargins(16, 0, 16, 0);
    auto *inset = new BrivoHubTabs(crm(), QStringLiteral("a_faire"), [](const BrivoHubTab &) {});
    column->addWidget(inset);
    section.resize(600, 120);
    section.show();
    test::pumpEvents();
    EXPECT_EQ(inset->layout()->contentsMargins(), QMargins());
}

TEST_F(Tabs, EachTabIsAnAccessibleNode)
{
    std::vector<int> changed;
    BrivoSegmentedTabs strip(
        {{{QStringLiteral("À faire")},
          {QStringLiteral("Clients"), 3},
          {QStringLiteral("Demandes"), 0, {}, QStringLiteral("onglet-demandes")}},
         1,
         [&changed](int i) { changed.push_back(i); }});
    strip.resize(420, 44);
    strip.show();
    test::pumpEvents();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 3);
    const QString names[] = {QStringLiteral("À faire"), QStringLiteral("Clients, 3"),
                             QStringLiteral("Demandes")};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *tab = bar->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), names[i]);
        EXPECT_EQ(tab->state().selected, i == 1) << i;
        EXPECT_EQ(tab->parent(), bar);
        EXPECT_EQ(bar->indexOfChild(tab), i);
        EXPECT_TRUE(tab->rect().contains(strip.mapToGlobal(strip.tabRect(i).center().toPoint())))
            << i;
        EXPECT_NEAR(tab->rect().width(), strip.tabRect(i).width(), 1.0);
    }
    // Pressing through assistive technologies: another tab reports, the selected one not.
    auto press = [bar](int i) {
        auto *action = bar->child(i)->actionInterface();
        ASSERT_NE(action, nullptr);
        action->doAction(QAccessibleActionInterface::pressAction());
    };
    press(1);
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(cues.isEmpty());
    press(2);
    EXPECT_EQ(changed, std::vector<int>{2});
    strip.setSelected(2);
    EXPECT_TRUE(bar->child(2)->state().selected);
    EXPECT_FALSE(bar->child(1)->state().selected);
    // The tab with a tour key is an anchor at its own box.
    EXPECT_EQ(AncreVisite::widget(QStringLiteral("onglet-demandes")), &strip);
    EXPECT_EQ(AncreVisite::zone(QStringLiteral("onglet-demandes")),
              QRect(strip.mapToGlobal(strip.tabRect(2).toAlignedRect().topLeft()),
                    strip.tabRect(2).toAlignedRect().size()));

    // The compact segments read the same way.
    QVariant chosen;
    BrivoSegments seg({{QStringLiteral("auto"), QStringLiteral("Automatique")},
                       {QStringLiteral("clair"), QStringLiteral("Clair")},
                       {QStringLiteral("sombre"), QStringLiteral("Sombre")}},
                      QStringLiteral("clair"), [&chosen](const QVariant &v) { chosen = v; });
    seg.resize(300, 32);
    seg.show();
    QAccessibleInterface *si = QAccessible::queryAccessibleInterface(&seg);
    ASSERT_EQ(si->childCount(), 3);
    EXPECT_EQ(si->child(2)->text(QAccessible::Name), QStringLiteral("Sombre"));
    EXPECT_TRUE(si->child(1)->state().checked);
    si->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, QVariant(QStringLiteral("sombre")));
}

TEST_F(Tabs, HubAnchorsForTheGuidedTours)
{
    std::vector<BrivoHubTab> tabs{{QStringLiteral("a_faire"), QStringLiteral("À faire")},
                                  {QStringLiteral("contacts"), QStringLiteral("Clients")}};
    {
        BrivoHubTabs hub(tabs, QStringLiteral("contacts"), [](const BrivoHubTab &) {});
        hub.resize(500, 60);
        hub.show();
        test::pumpEvents();
        EXPECT_EQ(AncreVisite::widget(QStringLiteral("hub-onglets")), hub.barreHaut());
        const std::optional<QRect> clients =
            AncreVisite::zone(QStringLiteral("hub-onglet-contacts"));
        ASSERT_TRUE(clients);
        EXPECT_TRUE(clients->contains(
            hub.barreHaut()->mapToGlobal(hub.barreHaut()->tabRect(1).center().toPoint())));
        EXPECT_FALSE(clients->contains(
            hub.barreHaut()->mapToGlobal(hub.barreHaut()->tabRect(0).center().toPoint())));
        EXPECT_TRUE(AncreVisite::ids().contains(QStringLiteral("hub-onglet-a_faire")));
    }
    // Anchors go with their widgets.
    EXPECT_EQ(AncreVisite::widget(QStringLiteral("hub-onglets")), nullptr);
    EXPECT_FALSE(AncreVisite::zone(QStringLiteral("hub-onglet-contacts")));
}

TEST_F(Tabs, Screenshots)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    BrivoMotion::setReduced(true);
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        QWidget page;
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(14);
        column->addWidget(new BrivoSegmentedTabs({{{QStringLiteral("Tout"), 128},
                                                   {QStringLiteral("Brouillons"), 4},
                                                   {QStringLiteral("Envoyés")},
                                                   {QStringLiteral("Payés"), 0}},
                                                  1,
                                                  [](int) {}}));
        auto *strip = new BrivoSegmentedTabs({douze(), 6, [](int) {}, false, true});
        column->addWidget(strip);
        column->addWidget(new BrivoSegments({{1, QStringLiteral("Automatique")},
                                             {2, QStringLiteral("Clair")},
                                             {3, QStringLiteral("Sombre")}},
                                            2, [](const QVariant &) {}));
        auto *hubBox = new QWidget;
        auto *hubColumn = new QVBoxLayout(hubBox);
        hubColumn->setContentsMargins(0, 0, 0, 0);
        hubColumn->addWidget(
            new BrivoHubTabs(crm(), QStringLiteral("societes"), [](const BrivoHubTab &) {}));
        column->addWidget(hubBox);
        column->addStretch();
        page.resize(560, 330);
        page.show();
        test::pumpEvents();
        test::saveScreenshot(&page, b == Brightness::Light ? QStringLiteral("onglets-clair")
                                                           : QStringLiteral("onglets-sombre"));
    }
    BrivoTheme::instance().setTokens(saved);
}
