#include "design/kit/appui_long_accessible.h"

#include "testing/brivo_test.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

TEST(AppuiLongAccessible, CarriesTheLongPressActionOnlyWhenGiven)
{
    int runs = 0;
    bool builderGotAction = false;
    auto builder = [&builderGotAction](AppuiLongAccessible::Action action) -> QWidget * {
        builderGotAction = bool(action);
        return new QLabel(QStringLiteral("Facture F-2025-014"));
    };

    std::unique_ptr<QWidget> plain(
        AppuiLongAccessible::build(QStringLiteral("Plus d’options"), nullptr, builder));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(builderGotAction);
    EXPECT_NE(qobject_cast<QLabel *>(plain.get()), nullptr);  // the child itself, unwrapped

    std::unique_ptr<QWidget> wrapped(AppuiLongAccessible::build(
        QStringLiteral("Plus d’options"), [&runs]() { ++runs; }, builder));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_TRUE(builderGotAction);
    auto *wrapper = qobject_cast<AppuiLongAccessible *>(wrapped.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->child()->parentWidget(), wrapper);

    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(wrapper);
    ASSERT_NE(node, nullptr);
    QAccessibleActionInterface *actions = node->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Plus d’options")));
    actions->doAction(QStringLiteral("Plus d’options"));
    actions->doAction(QStringLiteral("Autre"));
    EXPECT_EQ(runs, 1);
}
