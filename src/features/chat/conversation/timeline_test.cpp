#include "features/chat/conversation/timeline.h"

#include "design/theme/brivo_theme.h"
#include "features/chat/conversation/message_list_model.h"
#include "features/chat/conversation/recherche_salle.h"

#include <ctime>

#include <gtest/gtest.h>

namespace brivo::conversation {
namespace {

using namespace chat;

const QDateTime kBase(QDate(2026, 3, 10), QTime(10, 0));  // local time

MsgPtr msg(std::int64_t id, std::int64_t sender, QDateTime at, QString kind = "user")
{
    auto m =
        std::make_shared<Msg>(ConvKey::group(1), id, sender, ChatTime::fromDateTime(at),
                              std::nullopt, std::make_shared<TextContent>(QStringLiteral("x")));
    m->kind = kind;
    return m;
}

QString shape(const std::vector<Entree> &e)
{
    QStringList out;
    for (const Entree &x : e) {
        switch (x.kind) {
        case Entree::date: out << QStringLiteral("D"); break;
        case Entree::nonLus: out << QStringLiteral("N") + QString::number(x.count); break;
        case Entree::message:
            out << QString::number(x.msg->id) + (x.debutGroupe ? "[" : "")
                       + (x.finGroupe ? "]" : "");
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

TEST(Timeline, EntriesGroupsAndSeparators)
{
    struct Row {
        const char *name;
        std::vector<MsgPtr> messages;
        std::optional<std::int64_t> unread;
        const char *expected;
    };
    const Row rows[] = {
        {"single", {msg(1, 2, kBase)}, {}, "D 1[]"},
        {"5:59 groups", {msg(1, 2, kBase), msg(2, 2, kBase.addSecs(359))}, {}, "D 1[ 2]"},
        {"6:00 splits", {msg(1, 2, kBase), msg(2, 2, kBase.addSecs(360))}, {}, "D 1[] 2[]"},
        {"59 min, no separator",
         {msg(1, 2, kBase), msg(2, 3, kBase.addSecs(59 * 60))},
         {},
         "D 1[] 2[]"},
        {"60 min separator", {msg(1, 2, kBase), msg(2, 2, kBase.addSecs(3600))}, {}, "D 1[] D 2[]"},
        {"across midnight",
         {msg(1, 2, QDateTime(QDate(2026, 3, 10), QTime(23, 59))),
          msg(2, 2, QDateTime(QDate(2026, 3, 11), QTime(0, 1)))},
         {},
         "D 1[] D 2[]"},
        {"system breaks a group",
         {msg(1, 2, kBase), msg(2, 2, kBase.addSecs(10), "system"), msg(3, 2, kBase.addSecs(20))},
         {},
         "D 1[] 2[] 3[]"},
        {"unread band before the first unread",
         {msg(1, 2, kBase), msg(2, 3, kBase.addSecs(10)), msg(3, 3, kBase.addSecs(20))},
         2,
         "D 1[] N2 2[ 3]"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(shape(construireEntrees(r.messages, r.unread, 2)),
                  QString::fromLatin1(r.expected))
            << r.name;
}

TEST(Timeline, AgentAnswersStandApart)
{
    auto mine = msg(1, 7, kBase);
    auto agent = std::make_shared<Msg>(
        ConvKey::group(1), 2, 7, ChatTime::fromDateTime(kBase.addSecs(5)), std::nullopt,
        std::make_shared<TextContent>(
            QStringLiteral("réponse"), std::nullopt,
            AgentSignature{QStringLiteral("compta"), QStringLiteral("Léa"),
                           QStringLiteral("Marc")}));
    EXPECT_FALSE(sameGroup(*mine, *agent));
    EXPECT_EQ(dernierAMoi({mine, agent}, 7), mine);
}

TEST(Timeline, DayLabelsCountCalendarDays)
{
    const QDate today(2026, 3, 30);  // the day after the spring change in Paris
    EXPECT_TRUE(dateChipLabel(QDateTime(today, QTime(0, 5)), today).startsWith("Aujourd’hui"));
    EXPECT_TRUE(
        dateChipLabel(QDateTime(today.addDays(-1), QTime(23, 59)), today).startsWith("Hier"));
    EXPECT_TRUE(
        dateChipLabel(QDateTime(today.addDays(-1), QTime(0, 30)), today).startsWith("Hier"));
    EXPECT_TRUE(dateChipLabel(QDateTime(today, QTime(14, 5)), today).endsWith(" 14:05"));
    EXPECT_EQ(unreadDividerText(1), QStringLiteral("1 message non lu"));
    EXPECT_EQ(unreadDividerText(4), QStringLiteral("4 messages non lus"));
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    EXPECT_EQ(quand(QDateTime(QDate(2026, 3, 9), QTime(23, 59)), now),
              QStringLiteral("hier à 23:59"));
    EXPECT_TRUE(quand(now.addDays(-7), now).startsWith(QStringLiteral("le ")));
    EXPECT_FALSE(quand(now.addDays(-6), now).startsWith(QStringLiteral("le ")));
}

TEST(Timeline, BubbleRules)
{
    EXPECT_EQ(tailleSelonAspect(0.4, 300), QSize(150, 300));
    EXPECT_EQ(tailleSelonAspect(3, 300), QSize(250, 125));
    EXPECT_EQ(tailleSelonAspect(std::nullopt, 200), QSize(200, 200));
    EXPECT_EQ(tailleSelonAspect(0.4, 120).width(), 150);
    EXPECT_EQ(senderColor(-3), QColor(0x8E, 0x24, 0xAA));
    EXPECT_EQ(cornerRadii(false, true, true), (Radii{20, 20, 20, 20}));
    EXPECT_EQ(cornerRadii(false, false, false), (Radii{5, 20, 20, 5}));
    EXPECT_EQ(cornerRadii(true, true, false), (Radii{20, 20, 5, 20}));
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    // Luminance exactly 0.5 or below: white ink; above: near-black.
    EXPECT_EQ(bubbleColors(t, true, 0xFFFFFFFF).text, QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(bubbleColors(t, true, 0xFF000000).text, QColor(Qt::white));

    auto m = msg(-5, 7, kBase);
    EXPECT_EQ(cochesLibelle(*m), QStringLiteral("en cours d’envoi"));
    m->id = 5;
    m->status = QStringLiteral("read");
    EXPECT_EQ(cochesLibelle(*m), QStringLiteral("lu"));
    EXPECT_TRUE(detailsEtat(*m, true, true));
    EXPECT_FALSE(detailsVisible(*m, true, false));
    m->starred = true;
    EXPECT_TRUE(detailsVisible(*m, true, false));
    m->local = LocalState::failed;
    EXPECT_EQ(detailsEtatTexte(*m), QStringLiteral("Échec de l’envoi"));
}

TEST(Timeline, HeaderLine)
{
    const NameOf name = [](std::int64_t id) {
        return id == 2 ? QStringLiteral("Marc") : QStringLiteral("Léa");
    };
    auto m = msg(3, 2, kBase);
    m->replyToId = 1;
    m->replyTo = Json{{"sender_id", 7}};
    EXPECT_EQ(enTete(*m, false, true, true, 7, name).text, QStringLiteral("Marc t’a répondu"));
    m->replyTo = Json{{"sender_id", 2}};
    EXPECT_EQ(enTete(*m, false, true, true, 7, name).text,
              QStringLiteral("Marc a répondu à son message"));
    m->replyTo = Json{{"text", "no sender"}};
    EXPECT_EQ(enTete(*m, false, true, true, 7, name).text, QStringLiteral("Marc a répondu à Léa"));
    auto f =
        std::make_shared<Msg>(ConvKey::group(1), 4, 7, ChatTime::fromDateTime(kBase), std::nullopt,
                              std::make_shared<TextContent>(QStringLiteral("x"), std::nullopt,
                                                            std::nullopt, QStringLiteral("Marc")));
    EXPECT_EQ(enTete(*f, true, true, true, 7, name).text,
              QStringLiteral("Tu as transféré un message de Marc"));
    EXPECT_TRUE(enTete(*msg(5, 2, kBase), false, true, true, 7, name).senderName);
    EXPECT_TRUE(enTete(*msg(5, 2, kBase), false, false, true, 7, name).text.isEmpty());
}

TEST(Timeline, SearchExcerptsAndHits)
{
    EXPECT_EQ(extrait(QStringLiteral("court devis"), QStringLiteral("devis")),
              QStringLiteral("court devis"));
    const QString longText = QString(40, QLatin1Char('a')) + QStringLiteral("\nDevis ici");
    EXPECT_EQ(extrait(longText, QStringLiteral("devis")),
              QStringLiteral("…") + QString(29, QLatin1Char('a')) + QStringLiteral(" Devis ici"));
    EXPECT_EQ(extrait(QStringLiteral("rien"), QStringLiteral("zz")), QStringLiteral("rien"));
    auto a = msg(1, 2, kBase);
    auto b = msg(2, 2, kBase.addSecs(5));
    b->content = std::make_shared<TextContent>(QStringLiteral("Le Devis"));
    auto gone = msg(3, 2, kBase.addSecs(9));
    gone->deletedAt = ChatTime::now();
    const auto entries = entreesRecherche({a, b, gone});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.front().msg, b);  // newest first
    EXPECT_EQ(filtrer(entries, QStringLiteral(" DEV ")).size(), 1u);
    EXPECT_TRUE(filtrer(entries, QStringLiteral("d")).empty());  // under two characters
}

// The list is told exactly what moved: appends and older pages insert rows, a receipt or a
// reaction changes its own row, so the other rows keep their measures and their place.
TEST(Timeline, ModelAnnouncesOnlyWhatChanged)
{
    std::vector<MsgPtr> m;
    for (int i = 0; i < 6; ++i)
        m.push_back(msg(10 + i, 2 + i % 2, kBase.addSecs(600 * i)));
    MessageListModel model;
    std::vector<QString> log;
    QObject::connect(&model, &BrivoPaintedListModel::rowsInserted,
                     [&](int f, int n) { log.push_back(QStringLiteral("+%1,%2").arg(f).arg(n)); });
    QObject::connect(&model, &BrivoPaintedListModel::rowsRemoved,
                     [&](int f, int n) { log.push_back(QStringLiteral("-%1,%2").arg(f).arg(n)); });
    QObject::connect(&model, &BrivoPaintedListModel::rowsChanged,
                     [&](int f, int n) { log.push_back(QStringLiteral("~%1,%2").arg(f).arg(n)); });
    QObject::connect(&model, &BrivoPaintedListModel::modelReset,
                     [&]() { log.push_back(QStringLiteral("reset")); });
    model.setEntrees(construireEntrees(m, std::nullopt, 0));
    const int first = model.count();
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("+0,%1").arg(first)});

    // A new message at the end: one row inserted after the others.
    log.clear();
    m.push_back(msg(16, 3, kBase.addSecs(3000 + 20)));
    model.setEntrees(construireEntrees(m, std::nullopt, 0));
    // The row before it no longer ends its group: measured again, in place.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("+%1,1").arg(first),
                                         QStringLiteral("~%1,1").arg(first - 1)}));

    // An older page: rows inserted at the top, nothing reset.
    log.clear();
    std::vector<MsgPtr> older{msg(1, 4, kBase.addDays(-1)),
                              msg(2, 4, kBase.addDays(-1).addSecs(5))};
    m.insert(m.begin(), older.begin(), older.end());
    model.setEntrees(construireEntrees(m, std::nullopt, 0));
    ASSERT_FALSE(log.empty());
    for (const QString &l : log)
        EXPECT_FALSE(l == QStringLiteral("reset")) << l.toStdString();
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("+0,")));

    // A receipt on one message: only its row is measured again.
    (void)model.bulle(model.indexOf(m[4].get()), 600);
    log.clear();
    m[4]->status = QStringLiteral("read");
    m[4]->notify();
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("~%1,1").arg(model.indexOf(m[4].get()))});
}

// Across the spring change in Paris, a day has 23 hours: labels and separators still count
// calendar days.
TEST(Timeline, CalendarDaysAcrossADaylightSavingChange)
{
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    tzset();
    const QDate today(2026, 3, 30);
    // 23 hours and 30 minutes before a morning of the 30th, yet the day before: "Hier".
    const QDateTime lateSaturday(QDate(2026, 3, 28), QTime(23, 45));
    const QDateTime earlySunday(QDate(2026, 3, 29), QTime(0, 30));
    EXPECT_TRUE(dateChipLabel(earlySunday, today).startsWith(QStringLiteral("Hier")));
    EXPECT_FALSE(dateChipLabel(lateSaturday, today).startsWith(QStringLiteral("Hier")));
    // Two messages 45 minutes apart across midnight of the short day: a separator between.
    const auto a = msg(1, 2, lateSaturday);
    const auto b = msg(2, 2, earlySunday);
    EXPECT_EQ(shape(construireEntrees({a, b}, std::nullopt, 0)), QStringLiteral("D 1[] D 2[]"));
    // Two on the morning of the short day, 5 minutes apart, on both sides of 2:00 → 3:00.
    const auto c = msg(3, 2, QDateTime(QDate(2026, 3, 29), QTime(1, 58)));
    const auto d = msg(4, 2, QDateTime(QDate(2026, 3, 29), QTime(3, 1)));
    EXPECT_EQ(shape(construireEntrees({c, d}, std::nullopt, 0)), QStringLiteral("D 3[ 4]"));
    if (old.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    tzset();
}

}  // namespace
}  // namespace brivo::conversation
