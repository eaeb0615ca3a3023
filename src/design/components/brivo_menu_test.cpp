#include "design/components/brivo_menu.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_menu_bouton.h"
#include "design/kit/brivo_motion.h"
#include "testing/brivo_test.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

BrivoMenuAction act(const char *label, int *hits = nullptr)
{
    BrivoMenuAction a;
    a.label = QString::fromUtf8(label);
    if (hits)
        a.onTap = [hits]() { ++*hits; };
    return a;
}

// The menu as text: labels, "|" for separators, "[x]" checked, "(-)" disabled, ">" submenu.
QString decrire(const std::vector<ElementMenu> &items)
{
    QStringList out;
    for (const ElementMenu &e : items) {
        if (e.type == ElementMenu::Type::Separator) {
            out << QStringLiteral("|");
            continue;
        }
        QString s = e.label;
        if (e.checked)
            s += QStringLiteral("[x]");
        if (e.disabled)
            s += QStringLiteral("(-)");
        if (e.type == ElementMenu::Type::Submenu)
            s += QStringLiteral(">{") + decrire(e.submenu) + QStringLiteral("}");
        out << s;
    }
    return out.join(u' ');
}

void closeAll()
{
    if (BrivoMenu *m = BrivoMenu::ouvert())
        m->fermerTout();
    test::pumpEvents();
}

}  // namespace

TEST(Menus, GroupsSeparatorsAndItemKinds)
{
    int n = 0;
    auto b = act("B", &n);
    b.startsGroup = true;
    auto del = act("Supprimer", &n);
    del.destructive = true;
    auto trash = act("Mettre à la corbeille", &n);
    trash.destructive = true;
    auto checked = act("Coché");
    checked.checked = true;
    auto emptySub = act("Vide");
    emptySub.children = std::vector<BrivoMenuAction>{};
    auto sub = act("Déplacer");
    sub.children = std::vector<BrivoMenuAction>{act("Ici", &n), del};
    auto firstGroup = act("Premier", &n);
    firstGroup.startsGroup = true;

    struct Case {
        const char *name;
        std::vector<BrivoMenuAction> actions;
        const char *expected;
    };
    const Case cases[] = {
        {"destructive last", {act("A", &n), b, del, act("C", &n)}, "A | B C | Supprimer"},
        {"only destructive", {del, trash}, "Supprimer Mettre à la corbeille"},
        {"empty submenu disabled", {emptySub}, "Vide(-)>{}"},
        {"no onTap, also checked", {act("Inerte"), checked}, "Inerte(-) Coché[x](-)"},
        {"submenu recursive", {sub}, "Déplacer>{Ici | Supprimer}"},
        {"first startsGroup", {firstGroup, act("Second", &n)}, "Premier Second"},
        {"nothing", {}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decrire(elementsMenu(c.actions)).toStdString(), c.expected) << c.name;
}

TEST(Menus, KeyboardNavigation)
{
    int a = 0, c = 0, inner = 0;
    auto sub = act("Plus");
    sub.children = std::vector<BrivoMenuAction>{act("Intérieur", &inner)};
    BrivoMenu menu(elementsMenu({act("A", &a), act("Désactivé"), sub, act("C", &c)}));
    menu.montrer(QPoint(100, 100));
    // Items: A, Désactivé, Plus, C (no separators here).
    struct Step {
        int key;
        int current;
    };
    const Step steps[] = {
        {Qt::Key_Down, 0}, {Qt::Key_Down, 2},  // skips the disabled item
        {Qt::Key_Down, 3}, {Qt::Key_Down, 0},  // wraps
        {Qt::Key_Up, 3},   {Qt::Key_End, 3},  {Qt::Key_Home, 0},
    };
    for (const Step &s : steps) {
        test::pressKey(&menu, s.key);
        EXPECT_EQ(menu.current(), s.current) << s.key;
    }
    // Into the submenu and back out.
    test::pressKey(&menu, Qt::Key_Down);
    ASSERT_EQ(menu.current(), 2);
    test::pressKey(&menu, Qt::Key_Right);
    ASSERT_NE(menu.sousMenu(), nullptr);
    EXPECT_EQ(menu.sousMenu()->current(), 0);
    test::pressKey(menu.sousMenu(), Qt::Key_Left);
    EXPECT_EQ(menu.sousMenu(), nullptr);
    EXPECT_TRUE(menu.isVisible());
    // Return in the submenu runs its action and closes the whole menu.
    test::pressKey(&menu, Qt::Key_Right);
    test::pressKey(menu.sousMenu(), Qt::Key_Return);
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(menu.isVisible());

    BrivoMenu second(elementsMenu({act("A", &a)}));
    second.montrer(QPoint(10, 10));
    test::pressKey(&second, Qt::Key_Escape);
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 0);
}

TEST(Menus, ContextMenuCompletesWhenClosedAndEmptyOpensNothing)
{
    test::runTask(ouvrirMenuContextuel({}, nullptr, QPoint(0, 0)));
    EXPECT_EQ(BrivoMenu::ouvert(), nullptr);

    int hits = 0;
    bool done = false;
    auto run = [](bool &d, int &h) -> QCoro::Task<void> {
        std::vector<BrivoMenuAction> actions{act("Ouvrir", &h)};
        std::optional<QPoint> at = QPoint(50, 50);
        co_await ouvrirMenuContextuel(std::move(actions), nullptr, at);
        d = true;
    };
    auto task = run(done, hits);
    ASSERT_NE(BrivoMenu::ouvert(), nullptr);
    EXPECT_FALSE(done);
    BrivoMenu *menu = BrivoMenu::ouvert();
    const QRect item = menu->itemRect(0);
    QTest::mouseMove(menu, item.center());
    QTest::mouseRelease(menu, Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(test::waitUntil([&done]() { return done; }));
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(BrivoMenu::ouvert(), nullptr);
}

TEST(Menus, RightClickBuildsOnDemand)
{
    QWidget row;
    row.resize(200, 40);
    row.show();
    int built = 0;
    std::vector<BrivoMenuAction> next;
    new BrivoClicDroit(&row, [&built, &next]() {
        ++built;
        return next;
    });
    test::click(&row, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(BrivoMenu::ouvert(), nullptr);  // empty list: nothing
    test::click(&row, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(built, 1);  // left clicks pass
    next = {act("Renommer")};
    test::click(&row, QPoint(10, 10), Qt::RightButton);
    EXPECT_NE(BrivoMenu::ouvert(), nullptr);
    closeAll();
}

TEST(Menus, ContextMenuActionsForAssistiveTechnologies)
{
    QStringList ran;
    auto builder = [&ran]() {
        std::vector<BrivoMenuAction> actions{
            {QStringLiteral("Ouvrir"), [&ran]() { ran << QStringLiteral("ouvrir"); }},
            {QStringLiteral("Archiver"), {}},
            {QStringLiteral("Déplacer vers"),
             {},
             true,
             false,
             {},
             false,
             std::vector<BrivoMenuAction>{
                 {QStringLiteral("Projet A"), [&ran]() { ran << QStringLiteral("a"); }},
                 {QStringLiteral("Projet B"), {}}}},
            {QStringLiteral("Supprimer"),
             [&ran]() { ran << QStringLiteral("supprimer"); },
             false,
             false,
             {},
             true}};
        return actions;
    };
    QStringList labels;
    for (const ActionAccessible &a : actionsAccessibles(builder()))
        labels << a.label;
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Ouvrir"), QStringLiteral("Déplacer vers : Projet A"),
                           QStringLiteral("Supprimer")}));

    QLabel row(QStringLiteral("Facture F-2026-101"));
    new BrivoMenuContextuel(&row, builder, true);
    QLabel plain(QStringLiteral("Sans actions"));
    new BrivoMenuContextuel(&plain, builder);
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(&row)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Déplacer vers : Projet A")));
    EXPECT_FALSE(actions->actionNames().contains(QStringLiteral("Archiver")));
    actions->doAction(QStringLiteral("Déplacer vers : Projet A"));
    actions->doAction(QStringLiteral("Supprimer"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("supprimer")}));
    // Without the flag the widget keeps its own actions only.
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_FALSE(other->actionInterface()
                 && other->actionInterface()->actionNames().contains(QStringLiteral("Ouvrir")));
}

TEST(Menus, MenuButtonFormsAndTicks)
{
    QVariant chosen;
    auto onSelected = [&chosen](const QVariant &v) { chosen = v; };
    BrivoMenuBouton empty({.choices = {}, .onSelected = onSelected});
    EXPECT_FALSE(empty.actif());

    std::vector<BrivoMenuChoix> choices{{QStringLiteral("Jour"), 1, {}, false, true},
                                        {QStringLiteral("Semaine"), 7},
                                        {QStringLiteral("Aussi sept"), 7}};
    BrivoMenuBouton nomatch({.choices = choices, .onSelected = onSelected, .value = QVariant(30)});
    EXPECT_TRUE(nomatch.texte().isEmpty());
    EXPECT_EQ(nomatch.toolTip(), QStringLiteral("Plus d’actions"));

    BrivoMenuBouton week({.choices = choices, .onSelected = onSelected, .value = QVariant(7)});
    EXPECT_EQ(week.texte(), QStringLiteral("Semaine"));
    EXPECT_EQ(decrire(elementsMenu(week.actions())),
              QStringLiteral("Jour Semaine[x] Aussi sept[x]"));

    BrivoMenuBouton none({.choices = choices, .onSelected = onSelected});
    EXPECT_EQ(decrire(elementsMenu(none.actions())), QStringLiteral("Jour Semaine Aussi sept"));

    week.resize(week.sizeHint());
    week.show();
    test::click(&week);
    BrivoMenu *menu = BrivoMenu::ouvert();
    ASSERT_NE(menu, nullptr);
    test::pressKey(menu, Qt::Key_Down);
    test::pressKey(menu, Qt::Key_Return);
    EXPECT_EQ(chosen, QVariant(1));

    ToucheClavier cap(QStringLiteral("⌘N"));
    EXPECT_EQ(cap.accessibleName(), QStringLiteral("Raccourci ⌘N"));
}

TEST(Menus, Screenshots)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(520, 360);
        auto *button =
            new BrivoMenuBouton({.choices = {{QStringLiteral("Par date"), 1},
                                             {QStringLiteral("Par montant"), 2},
                                             {QStringLiteral("Par client"), 3, {}, false, true}},
                                 .onSelected = [](const QVariant &) {},
                                 .value = QVariant(2)},
                                &page);
        button->move(300, 16);
        button->resize(button->sizeHint());
        auto *cap = new ToucheClavier(QStringLiteral("Ctrl+N"), &page);
        cap->move(30, 30);
        cap->resize(cap->sizeHint());
        page.show();
        test::pumpEvents();

        auto sub = act("Déplacer vers");
        sub.children = std::vector<BrivoMenuAction>{act("Archives"), act("Clients")};
        auto del = act("Supprimer", nullptr);
        del.onTap = []() {};
        del.destructive = true;
        auto pin = act("Épingler");
        pin.onTap = []() {};
        pin.checked = true;
        auto open = act("Ouvrir");
        open.onTap = []() {};
        auto copy = act("Copier le lien");
        copy.onTap = []() {};
        copy.startsGroup = true;
        BrivoMenu context(elementsMenu({open, pin, copy, sub, act("Indisponible"), del}));
        context.montrer(page.mapToGlobal(QPoint(20, 70)));
        test::pressKey(&context, Qt::Key_Down);

        BrivoMenu bubble(elementsMenu(button->actions()));
        bubble.montrerAncre(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        test::pumpEvents();

        QImage shot = page.grab().toImage();
        {
            QPainter p(&shot);
            p.drawImage(page.mapFromGlobal(context.pos()), context.grab().toImage());
            p.drawImage(page.mapFromGlobal(bubble.pos()), bubble.grab().toImage());
        }
        QLabel composite;
        composite.setPixmap(QPixmap::fromImage(shot));
        composite.resize(shot.size());
        test::saveScreenshot(&composite, b == Brightness::Light ? QStringLiteral("menus-clair")
                                                                : QStringLiteral("menus-sombre"));
        context.hide();
        bubble.hide();
    }
    BrivoTheme::instance().setTokens(saved);
}
