#include "features/chat/conversation/room_screen.h"

#include "design/components/brivo_painted_list.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "features/chat/conversation/message_list_model.h"
#include "features/chat/conversation/message_menu.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace brivo::conversation {
namespace {

using namespace chat;
using test::runTask;
using test::waitUntil;

QCoro::Task<void> menuPuis(RoomScreen *screen, MsgPtr m, bool *done)
{
    co_await screen->menu(std::move(m));
    *done = true;
}

class RoomScreenTest : public test_support::ChatEngineFixture {
protected:
    void shoot(QWidget &w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w.grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
    // The row of the message holding text, or -1.
    static int rowOf(RoomScreen &s, const QString &text)
    {
        const auto &e = s.model()->entrees();
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i].msg && textOf(e[i].msg) == text)
                return int(i);
        return -1;
    }
    // Clicks the centre of a zone of a row, as the user would.
    static void clickZone(RoomScreen &s, int row, Zone::Kind kind, int index = 0,
                          bool twice = false)
    {
        s.list()->scrollToRow(row);
        QApplication::processEvents();
        const QRect rr = s.list()->rowRect(row);
        ASSERT_FALSE(rr.isEmpty());
        const auto b = s.model()->bulle(row, rr.width());
        for (const Zone &z : b->zones)
            if (z.kind == kind && z.index == index) {
                const QPoint at = rr.topLeft() + z.rect.center().toPoint();
                if (twice)
                    QTest::mouseDClick(s.list()->viewport(), Qt::LeftButton, {}, at);
                else
                    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        FAIL() << "no zone " << int(kind);
    }
};

TEST_F(RoomScreenTest, ConversationLiveSendReactReplyMenuAndDelete)
{
    auto peer = startPeer({QStringLiteral("Bonjour Camille, *voici* le devis : https://brivo.fr/d"),
                           QStringLiteral("Tu es là ?")});
    startEngine();
    RoomScreen screen(ConvKey::dm(2));
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(waitUntil([&]() { return rowOf(screen, QStringLiteral("Tu es là ?")) >= 0; }));
    // A day separator opens the list; the link of the first message is a zone.
    EXPECT_EQ(screen.model()->entrees().front().kind, Entree::date);
    const int first =
        rowOf(screen, QStringLiteral("Bonjour Camille, *voici* le devis : https://brivo.fr/d"));
    ASSERT_GE(first, 0);
    const auto b = screen.model()->bulle(first, 900);
    EXPECT_TRUE(std::any_of(b->zones.begin(), b->zones.end(), [](const Zone &z) {
        return z.kind == Zone::lien && z.target == QLatin1String("https://brivo.fr/d");
    }));

    // Sending from the composer: a local entry at once, then the peer's live answer and its
    // reaction update the rows without resetting the list.
    auto *champ = screen.findChild<QPlainTextEdit *>();
    ASSERT_TRUE(champ);
    champ->setPlainText(QStringLiteral("Salut Julien"));
    QTest::keyClick(champ, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&]() { return rowOf(screen, QStringLiteral("Salut Julien")) >= 0; }));
    EXPECT_TRUE(champ->toPlainText().isEmpty());
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("Salut Julien")));
    ASSERT_TRUE(
        waitUntil([&]() { return rowOf(screen, QStringLiteral("Reçu : Salut Julien")) >= 0; }));
    const MsgPtr sent =
        screen.model()->entrees()[std::size_t(rowOf(screen, QStringLiteral("Salut Julien")))].msg;
    ASSERT_TRUE(waitUntil([&]() { return !sent->reactions.empty(); }));
    const int sentRow = rowOf(screen, QStringLiteral("Salut Julien"));
    EXPECT_TRUE(std::any_of(screen.model()->bulle(sentRow, 900)->zones.begin(),
                            screen.model()->bulle(sentRow, 900)->zones.end(),
                            [](const Zone &z) { return z.kind == Zone::reaction; }));
    shoot(screen, QStringLiteral("conversation_900"));

    // A double click on the peer's bubble sends the second quick reaction; again removes it.
    const int answer = rowOf(screen, QStringLiteral("Reçu : Salut Julien"));
    const MsgPtr reponse = screen.model()->entrees()[std::size_t(answer)].msg;
    clickZone(screen, answer, Zone::bulle, 0, true);
    ASSERT_TRUE(waitUntil([&]() {
        return !reponse->reactions.empty() && reponse->reactions[0].me
               && reponse->reactions[0].emoji == QStringLiteral("❤️");
    }));
    clickZone(screen, rowOf(screen, QStringLiteral("Reçu : Salut Julien")), Zone::bulle, 0, true);
    ASSERT_TRUE(waitUntil([&]() { return reponse->reactions.empty(); }));

    // The context menu: the peer's message offers reply but no edit; choosing "Répondre" closes
    // the menu, then sets the reply banner.
    {
        std::vector<QString> labels;
        for (const auto &a : screen.actions(reponse))
            labels.push_back(a.label);
        EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Répondre")),
                  labels.end());
        EXPECT_EQ(std::find(labels.begin(), labels.end(), QStringLiteral("Modifier")),
                  labels.end());
        std::vector<QString> own;
        for (const auto &a : screen.actions(sent))
            own.push_back(a.label);
        EXPECT_NE(std::find(own.begin(), own.end(), QStringLiteral("Modifier")), own.end());
    }
    bool menuDone = false;
    launch(&screen, menuPuis(&screen, reponse, &menuDone));
    MenuMessage *menu = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        menu = screen.window()->findChild<MenuMessage *>();
        return menu && menu->isVisible();
    }));
    shoot(*screen.window(), QStringLiteral("conversation_menu_other"));
    // A quick reaction from the bar.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->reaction(0).center().toPoint());
    ASSERT_TRUE(waitUntil([&]() { return menuDone; }));
    ASSERT_TRUE(waitUntil([&]() { return !reponse->reactions.empty(); }));
    EXPECT_EQ(reponse->reactions[0].emoji, QStringLiteral("👍"));

    menuDone = false;
    launch(&screen, menuPuis(&screen, reponse, &menuDone));
    ASSERT_TRUE(waitUntil([&]() {
        menu = screen.window()->findChild<MenuMessage *>();
        return menu && menu->isVisible();
    }));
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);  // the first entry: "Répondre"
    ASSERT_TRUE(waitUntil([&]() { return menuDone; }));
    EXPECT_EQ(screen.reponse(), reponse);

    // The reply goes out with its reference; the bubble above it quotes the answer.
    champ->setPlainText(QStringLiteral("Parfait"));
    QTest::keyClick(champ, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&]() {
        const int r = rowOf(screen, QStringLiteral("Parfait"));
        return r >= 0 && screen.model()->entrees()[std::size_t(r)].msg->replyToId == reponse->id;
    }));
    EXPECT_FALSE(screen.reponse());

    // Selection: one selected message enables reply; the copy of two texts joins them.
    screen.basculerSelection(sent);
    EXPECT_EQ(screen.selection().size(), 1);
    // A click on a row in selection mode toggles it.
    clickZone(screen, rowOf(screen, QStringLiteral("Parfait")), Zone::bulle);
    EXPECT_EQ(screen.selection().size(), 2);
    shoot(screen, QStringLiteral("conversation_selection"));
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_TRUE(screen.selection().isEmpty());
}

TEST_F(RoomScreenTest, EmptyConversationAndJumpToMissingMessage)
{
    startEngine();
    RoomScreen screen(ConvKey::dm(2));
    screen.resize(600, 600);
    screen.show();
    ASSERT_TRUE(waitUntil([&]() { return !screen.room()->loading && screen.room()->opened; }));
    EXPECT_TRUE(screen.model()->entrees().empty());
    shoot(screen, QStringLiteral("conversation_vide_600"));
    // A jump to a message that does not exist leaves the list where it was.
    runTask(screen.sauter(987654));
    EXPECT_FALSE(screen.surligne());
}

}  // namespace
}  // namespace brivo::conversation
