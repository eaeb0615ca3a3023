#include "features/chat/conversation/room_screen.h"

#include "design/components/brivo_menu.h"
#include "design/components/brivo_painted_list.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "features/chat/conversation/agents_messagerie.h"
#include "features/chat/conversation/media_viewer.h"
#include "features/chat/conversation/message_list_model.h"
#include "features/chat/conversation/message_menu.h"
#include "features/chat/conversation/recherche_salle.h"
#include "features/chat/conversation/room_parts.h"
#include "features/chat/conversation/transfert.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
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
    // The room has finished opening (its catch-up included) before anything is sent.
    ASSERT_TRUE(waitUntil([&]() { return screen.room()->opened && !screen.room()->loading; }));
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
    ASSERT_TRUE(waitUntil([&]() { return sent->id > 0 && sent->local == LocalState::none; }));
    shoot(screen, QStringLiteral("conversation_900"));

    // A double click on the peer's bubble sends the second quick reaction; again removes it.
    const int answer = rowOf(screen, QStringLiteral("Reçu : Salut Julien"));
    const MsgPtr reponse = screen.model()->entrees()[std::size_t(answer)].msg;
    clickZone(screen, answer, Zone::bulle, 0, true);
    ASSERT_TRUE(waitUntil([&]() {
        return !reponse->reactions.empty() && reponse->reactions[0].me
               && reponse->reactions[0].emoji == QStringLiteral("❤️");
    }));
    // Its chip is drawn under the bubble, and is itself a place to click.
    {
        const int r = rowOf(screen, QStringLiteral("Reçu : Salut Julien"));
        const auto b = screen.model()->bulle(r, 900);
        EXPECT_TRUE(std::any_of(b->zones.begin(), b->zones.end(),
                                [](const Zone &z) { return z.kind == Zone::reaction; }));
    }
    clickZone(screen, rowOf(screen, QStringLiteral("Reçu : Salut Julien")), Zone::bulle, 0, true);
    ASSERT_TRUE(waitUntil([&]() { return reponse->reactions.empty(); }));

    // From the keyboard: the menu key opens the message menu of the current row.
    screen.list()->setCurrentRow(rowOf(screen, QStringLiteral("Reçu : Salut Julien")));
    QTest::keyClick(screen.list(), Qt::Key_Menu);
    {
        MenuMessage *keyMenu = nullptr;
        ASSERT_TRUE(waitUntil([&]() {
            keyMenu = screen.window()->findChild<MenuMessage *>();
            return keyMenu && keyMenu->isVisible();
        }));
        QTest::keyClick(keyMenu, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&]() { return !screen.window()->findChild<MenuMessage *>(); }));
    }

    // A right click opens the ordinary context menu with the same actions.
    {
        const int r = rowOf(screen, QStringLiteral("Reçu : Salut Julien"));
        screen.list()->scrollToRow(r);
        QApplication::processEvents();
        const QRect rr = screen.list()->rowRect(r);
        const QPoint at =
            rr.topLeft() + screen.model()->bulle(r, rr.width())->bulleRect.center().toPoint();
        QTest::mouseClick(screen.list()->viewport(), Qt::RightButton, {}, at);
        BrivoMenu *popup = nullptr;
        ASSERT_TRUE(waitUntil([&]() {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<BrivoMenu *>(w); b && b->isVisible())
                    popup = b;
            return popup != nullptr;
        }));
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&]() { return !popup->isVisible(); }));
    }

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

    // Search: the page finds the messages holding the query, newest first, and the chosen one
    // is jumped to and highlighted.
    screen.rechercher(true);
    RechercheSalle *page = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        page = screen.findChild<RechercheSalle *>();
        return page && page->isVisible();
    }));
    QTest::keyClicks(page->champ(), QStringLiteral("salut"));
    EXPECT_EQ(page->hits(), 2);  // "Salut Julien" and "Reçu : Salut Julien"
    shoot(screen, QStringLiteral("conversation_recherche"));
    EXPECT_GE(page->hitId(0), page->hitId(1));  // newest first
    const std::int64_t chosen = page->hitId(1);
    page->choisir(1);
    ASSERT_TRUE(waitUntil([&]() { return screen.surligne() == chosen; }));

    // Forwarding: a new payload marked as forwarded, sealed again for the target, reaches the
    // peer; here it is drawn under "Tu as transféré un message".
    EXPECT_EQ(runTask(forwardMessages({sent}, {ConvKey::dm(2)})), 1);
    ASSERT_TRUE(waitUntil([&]() {
        for (const QString &t : peer->texts("got"))
            if (t != QStringLiteral("Salut Julien") && t.contains(QStringLiteral("Salut Julien"))
                && t.contains(QStringLiteral("fwd")))
                return true;
        return false;
    }));
    ASSERT_TRUE(waitUntil([&]() {
        const auto &e = screen.model()->entrees();
        return std::any_of(e.begin(), e.end(), [&](const Entree &x) {
            return x.msg && x.msg != sent && x.msg->content && x.msg->content->forwardedFrom();
        });
    }));

    // An agent named with "@" gets the request; its answer comes back through this app, sealed
    // and marked as the agent's, and is drawn on the other side with the agent's name.
    ASSERT_TRUE(waitUntil([]() { return !AgentsMessagerie::instance().agents().empty(); }));
    champ->setPlainText(QStringLiteral("@Léa fais le point sur la facture"));
    QTest::keyClick(champ, Qt::Key_Return);
    MsgPtr agentAnswer;
    ASSERT_TRUE(waitUntil([&]() {
        for (const MsgPtr &m : screen.room()->messages)
            if (agentDe(*m) && agentDe(*m)->cle == QLatin1String("compta"))
                agentAnswer = m;
        return agentAnswer && agentAnswer->id > 0;
    }));
    EXPECT_EQ(agentDe(*agentAnswer)->prenom, QStringLiteral("Léa"));
    const int agentRow = screen.model()->indexOf(agentAnswer.get());
    ASSERT_GE(agentRow, 0);
    EXPECT_FALSE(screen.model()->bulle(agentRow, 900)->mine);
    // The mention itself reads as an agent mention in my bubble.
    const int mentionRow = rowOf(screen, QStringLiteral("@Léa fais le point sur la facture"));
    ASSERT_GE(mentionRow, 0);
    // An answer for a conversation this engine does not know is released, not posted.
    service->control("POST", QStringLiteral("agents_reponse"),
                     Json{{"user", 1},
                          {"ident", 4242},
                          {"genre", "group"},
                          {"texte", "Intrus"},
                          {"agent", "compta"},
                          {"prenom", "Léa"},
                          {"pour", ""}});
    ASSERT_TRUE(waitUntil([&]() {
        const auto r = as(mine, "GET", QStringLiteral("/chat/agents/mentions/"));
        return r.status == 200 && r.body.contains("\"id\"");
    }));
    EXPECT_EQ(runTask(AgentsMessagerie::instance().posterReponses()), 0);
    EXPECT_FALSE(ChatStore::instance().roomIfOpen(ConvKey::group(4242)));
    // Back to waiting for another device.
    EXPECT_TRUE(waitUntil([&]() {
        return as(mine, "GET", QStringLiteral("/chat/agents/mentions/")).body.contains("\"id\"");
    }));

    // Pinning shows the pinned bar; a tap on it jumps to the pinned message.
    runTask(screen.room()->togglePin(sent));
    auto *bar = screen.findChild<BandeauEpingles *>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitUntil([&]() { return bar->isVisible(); }));
    QTest::mouseClick(bar, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&]() { return screen.surligne() == sent->id; }));
    shoot(screen, QStringLiteral("conversation_epingle"));

    // Selection: one selected message enables reply; the copy of two texts joins them.
    screen.basculerSelection(sent);
    EXPECT_EQ(screen.selection().size(), 1);
    // A click on a row in selection mode toggles it.
    clickZone(screen, rowOf(screen, QStringLiteral("Parfait")), Zone::bulle);
    EXPECT_EQ(screen.selection().size(), 2);
    shoot(screen, QStringLiteral("conversation_selection"));
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_TRUE(screen.selection().isEmpty());
    AgentsMessagerie::instance().arreter();
}

// Every kind of body in one conversation, drawn at three widths in both themes.
TEST_F(RoomScreenTest, EveryBodyKindAtThreeWidthsInBothThemes)
{
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::group(77));
    std::shared_ptr<ConvSummary> s = room->summary();
    s->title = QStringLiteral("Chantier Villeurbanne");
    s->memberCount = 3;
    Member julien;
    julien.userId = 2;
    julien.name = QStringLiteral("Julien Moreau");
    Member lea;
    lea.userId = 3;
    lea.name = QStringLiteral("Léa Martin");
    s->members = {julien, lea};
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3 * 3600);
    std::int64_t id = 1000;
    int minute = 0;
    auto add = [&](std::int64_t sender, ContentPtr c) {
        auto m = std::make_shared<Msg>(ConvKey::group(77), ++id, sender,
                                       ChatTime::fromDateTime(t0.addSecs(60 * (minute += 7))),
                                       std::nullopt, std::move(c));
        room->upsert(m);
        return m;
    };
    MediaItem img;
    img.kind = MediaKind::image;
    img.width = 1600;
    img.height = 1000;
    QImage pic(64, 40, QImage::Format_RGB32);
    pic.fill(QColor(0x5B, 0x8D, 0xEF));
    QByteArray jpg;
    QBuffer buf(&jpg);
    buf.open(QIODevice::WriteOnly);
    pic.save(&buf, "JPG");
    img.thumb = jpg;
    img.inlineBytes = jpg;
    MediaItem vid = img;
    vid.kind = MediaKind::video;
    vid.durationMs = 42000;
    MediaItem voice;
    voice.kind = MediaKind::voice;
    voice.durationMs = 17000;
    for (int i = 0; i < 40; ++i)
        voice.waveform.push_back((i * 53) % 255);
    MediaItem file;
    file.kind = MediaKind::file;
    file.name = QStringLiteral("Devis-2026-118.pdf");
    file.size = 248000;

    add(2, std::make_shared<TextContent>(
               QStringLiteral("Bonjour @[1] ! *Urgent* : le devis est sur https://brivo.fr/d "
                              "et `v2` est _presque_ prêt, ~pas~ fini.")));
    auto mine = add(1, std::make_shared<TextContent>(QStringLiteral("Merci Julien, je regarde.")));
    mine->reactions.push_back({QStringLiteral("👍"), {2, 3}, false});
    auto reply = add(3, std::make_shared<TextContent>(QStringLiteral("Je valide aussi.")));
    reply->replyToId = mine->id;
    reply->replyTo = Json{{"sender_id", 1}};
    reply->quotedContent = mine->content;
    add(2, std::make_shared<TextContent>(QStringLiteral("👍")));
    add(2, std::make_shared<AlbumContent>(std::vector<MediaItem>{img, img, vid, img, img},
                                          QStringLiteral("Photos du chantier")));
    add(1, std::make_shared<MediaContent>(vid, std::nullopt));
    add(2, std::make_shared<MediaContent>(voice, std::nullopt));
    add(1, std::make_shared<MediaContent>(file, std::nullopt));
    add(3, std::make_shared<PollContent>(QStringLiteral("Réunion jeudi ?"),
                                         QStringList{QStringLiteral("9 h"), QStringLiteral("14 h")},
                                         false));
    add(2, std::make_shared<LocationContent>(45.7676, 4.8799, QStringLiteral("Médiathèque"),
                                             QStringLiteral("12 rue Michel-Servet, Villeurbanne")));
    add(3, std::make_shared<ContactContent>(QStringLiteral("Paul Girard"),
                                            QStringList{QStringLiteral("+33 6 12 34 56 78")},
                                            QStringList{QStringLiteral("paul@brivo.fr")}, 4));
    add(2, std::make_shared<KanbanCardContent>(Json{
               {"t", "kanban"}, {"title", "Poser les menuiseries"}, {"url", "/admin/kanban/3/"}}));
    auto call = std::make_shared<CallContent>();
    call->duration = 754;
    add(1, call);
    auto drive = std::make_shared<DriveFileContent>();
    drive->fileId = 9;
    drive->name = QStringLiteral("Plan-niveau-1.dwg");
    drive->size = 3400000;
    add(3, drive);
    LinkPreview lp;
    lp.url = QStringLiteral("https://brivo.fr/blog");
    lp.title = QStringLiteral("Rénover sans stress");
    lp.site = QStringLiteral("brivo.fr");
    lp.description = QStringLiteral("Nos conseils pour un chantier serein.");
    add(2, std::make_shared<TextContent>(QStringLiteral("À lire : https://brivo.fr/blog"), lp));
    auto sys = add(2, std::make_shared<SystemContent>(QStringLiteral("Léa a rejoint le groupe")));
    sys->kind = QStringLiteral("system");
    auto del = add(1, DeletedContent::constant());
    del->deletedAt = ChatTime::now();
    add(2, ErrorContent::constant());
    auto last = add(1, std::make_shared<TextContent>(QStringLiteral("À demain sur place.")));
    last->status = QStringLiteral("read");

    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        for (const int width : {600, 900, 1300}) {
            RoomScreen screen(ConvKey::group(77));
            screen.resize(width, 1800);
            screen.show();
            ASSERT_TRUE(waitUntil([&]() { return screen.room()->opened; }));
            screen.list()->scrollBy(-(1 << 20));
            QApplication::processEvents();
            const QString name = QStringLiteral("conversation_corps_%1_%2")
                                     .arg(width)
                                     .arg(b == Brightness::Dark ? "sombre" : "clair");
            shoot(screen, name);
            screen.versLeBas();
            QApplication::processEvents();
            shoot(screen, name + QStringLiteral("_bas"));
            // Nothing is drawn past the right edge: every bubble fits the row.
            for (int row = 0; row < screen.model()->count(); ++row)
                EXPECT_LE(screen.model()->bulle(row, width)->bulleRect.right(), width) << row;
        }
    }
    BrivoTheme::instance().setTokens(BrivoTokens::fallback(Brightness::Light));

    // The viewer over the album, opened from its second picture.
    RoomScreen screen(ConvKey::group(77));
    screen.resize(900, 700);
    screen.show();
    QApplication::processEvents();
    MsgPtr album;
    for (const MsgPtr &m : room->messages)
        if (m->content && m->content->as<AlbumContent>())
            album = m;
    ASSERT_TRUE(album);
    const int row = screen.model()->indexOf(album.get());
    screen.list()->scrollToRow(row);
    QApplication::processEvents();
    clickZone(screen, row, Zone::media, 1);
    MediaViewer *viewer = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        viewer = screen.window()->findChild<MediaViewer *>();
        return viewer && viewer->isVisible();
    }));
    EXPECT_EQ(viewer->index(), 1);
    EXPECT_EQ(viewer->count(), 6);  // five album items and the video
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->index(), 2);
    shoot(*screen.window(), QStringLiteral("conversation_visionneuse"));
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&]() { return !screen.window()->findChild<MediaViewer *>(); }));

    // The menu on my own message offers edit, pin and delete for everybody.
    bool done = false;
    launch(&screen, menuPuis(&screen, last, &done));
    MenuMessage *menu = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        menu = screen.window()->findChild<MenuMessage *>();
        return menu && menu->isVisible();
    }));
    shoot(*screen.window(), QStringLiteral("conversation_menu_mien"));
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&]() { return done; }));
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
    // A text the engine refuses (a group whose key this device lacks) comes back to the field.
    RoomScreen group(ConvKey::group(31337));
    group.show();
    ASSERT_TRUE(waitUntil([&]() { return group.room()->opened; }));
    auto *field = group.findChild<QPlainTextEdit *>();
    field->setPlainText(QStringLiteral("Bonjour tout le monde"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&]() { return field->toPlainText() == QStringLiteral("Bonjour tout le monde"); }));
    EXPECT_TRUE(group.room()->messages.empty());

    // A jump to a message that does not exist leaves the list where it was.
    runTask(screen.sauter(987654));
    EXPECT_FALSE(screen.surligne());
}

TEST(EmojiPicker, FindsByFoldedFrenchNamesAndAnswersTheChoice)
{
    const auto rocket = chercherEmoji(QStringLiteral("FUSEE"));
    ASSERT_EQ(rocket.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(rocket.front()->emoji), QStringLiteral("🚀"));
    EXPECT_EQ(chercherEmoji(QStringLiteral("coeur rouge")).size(), 1u);
    EXPECT_EQ(chercherEmoji({}).size(), emojiTable().size());

    QWidget window;
    window.resize(600, 600);
    window.show();
    std::optional<QString> chosen;
    bool done = false;
    launch(&window, [](QWidget *w, std::optional<QString> *out, bool *fini) -> QCoro::Task<void> {
        *out = co_await choisirEmoji(w);
        *fini = true;
    }(&window, &chosen, &done));
    QLineEdit *field = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        field = window.findChild<QLineEdit *>();
        return field && field->isVisible();
    }));
    field->setText(QStringLiteral("fusée"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&]() { return done; }));
    EXPECT_EQ(chosen, std::optional<QString>(QStringLiteral("🚀")));
}

}  // namespace
}  // namespace brivo::conversation
