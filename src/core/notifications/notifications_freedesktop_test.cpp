// The desktop's notification service stood in by python-dbusmock's notification daemon on the
// private session bus this executable runs in (dbus-run-session).

#include "core/notifications/notifications_freedesktop.h"

#include "core/notifications/notification_service.h"
#include "testing/brivo_test.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

namespace brivo {
namespace {

// One dbusmock notification daemon with the given capabilities; its call log is its output.
class Demon final {
public:
    explicit Demon(const QString &capacites)
    {
        processus_.setProcessChannelMode(QProcess::MergedChannels);
        processus_.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
             QStringLiteral("notification_daemon"), QStringLiteral("-p"),
             QStringLiteral(R"({"capabilities": "%1"})").arg(capacites)});
        pret_ = test::waitUntil([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                NotificationsFreedesktop::kService);
        });
    }
    ~Demon()
    {
        processus_.kill();
        processus_.waitForFinished(5000);
        test::waitUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                NotificationsFreedesktop::kService);
        });
    }
    [[nodiscard]] bool pret() const { return pret_; }
    // Everything the daemon was called with so far.
    QString journal()
    {
        test::waitUntil([this] {
            journal_ += QString::fromUtf8(processus_.readAll());
            return journal_.contains(QLatin1String("Notify"));
        });
        return journal_;
    }
    void emettre(const QString &signal, const QString &signature, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            NotificationsFreedesktop::kService, NotificationsFreedesktop::kChemin,
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        m << QStringLiteral("org.freedesktop.Notifications") << signal << signature
          << QVariant::fromValue(args);
        QDBusConnection::sessionBus().call(m);
    }

private:
    QProcess processus_;
    QString journal_;
    bool pret_ = false;
};

NotificationLocale message(const QString &corps)
{
    NotificationLocale n;
    n.id = 5;
    n.titre = QStringLiteral("Léa Martin");
    n.corps = corps;
    n.payload = QStringLiteral(R"({"notification_id":5})");
    n.categorie = QStringLiteral("MESSAGE");
    return n;
}

TEST(NotificationsFreedesktopTest, InlineReplyAndEscapedMarkupWhereTheDaemonOffersThem)
{
    Demon demon(QStringLiteral("body body-markup actions inline-reply"));
    ASSERT_TRUE(demon.pret());
    NotificationsFreedesktop f;
    std::vector<ReponseNotification> reponses;
    test::runTask(f.initialiser(NotificationService::categories(),
                                [&](const ReponseNotification &r) { reponses.push_back(r); }));
    EXPECT_TRUE(f.capacites().contains(QStringLiteral("inline-reply")));
    EXPECT_EQ(
        f.actionsDe(QStringLiteral("MESSAGE")),
        QStringList({"default", "", "inline-reply", "Répondre", "MARK_READ", "Marquer comme lu"}));
    test::runTask(f.afficher(message(QStringLiteral("<b>5 > 3</b> & co"))));
    const QString journal = demon.journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("&lt;b&gt;5 &gt; 3&lt;/b&gt; &amp; co")))
        << qPrintable(journal);
    EXPECT_TRUE(journal.contains(QStringLiteral("x-kde-reply-placeholder-text")))
        << qPrintable(journal);

    demon.emettre(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                  {uint(1), QStringLiteral("MARK_READ")});
    demon.emettre(QStringLiteral("NotificationReplied"), QStringLiteral("us"),
                  {uint(1), QStringLiteral("Merci !")});
    demon.emettre(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                  {uint(99), QStringLiteral("default")});
    ASSERT_TRUE(test::waitUntil([&] { return reponses.size() >= 2; }));
    test::pumpEvents(20);
    ASSERT_EQ(reponses.size(), 2u) << "an unknown notification is ignored";
    EXPECT_EQ(reponses[0].actionId, "MARK_READ");
    EXPECT_EQ(reponses[0].payload, R"({"notification_id":5})");
    EXPECT_EQ(reponses[1].actionId, "REPLY");
    EXPECT_EQ(reponses[1].texte, "Merci !");
}

TEST(NotificationsFreedesktopTest, PlainDaemonGetsTextAsIsAndTheReplyAsAButton)
{
    Demon demon(QStringLiteral("body actions"));
    ASSERT_TRUE(demon.pret());
    NotificationsFreedesktop f;
    std::vector<ReponseNotification> reponses;
    test::runTask(f.initialiser(NotificationService::categories(),
                                [&](const ReponseNotification &r) { reponses.push_back(r); }));
    EXPECT_EQ(f.actionsDe(QStringLiteral("MESSAGE")),
              QStringList({"default", "", "REPLY", "Répondre", "MARK_READ", "Marquer comme lu"}));
    test::runTask(f.afficher(message(QStringLiteral("a < b"))));
    EXPECT_TRUE(demon.journal().contains(QStringLiteral("a < b")));
    demon.emettre(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                  {uint(1), QStringLiteral("default")});
    ASSERT_TRUE(test::waitUntil([&] { return !reponses.empty(); }));
    EXPECT_FALSE(reponses[0].actionId) << "a click is a tap";
}

// The service on the real facility: a realtime frame shows on the daemon, and the daemon's
// ActionInvoked reaches the tap handler with the payload written in the notification.
TEST(NotificationsFreedesktopTest, ActionInvokedDrivesTheServiceHandler)
{
    Demon demon(QStringLiteral("body actions"));
    ASSERT_TRUE(demon.pret());
    NotificationService &s = NotificationService::instance();
    s.reinitialiser();
    s.setFacilite(std::make_unique<NotificationsFreedesktop>());
    std::vector<NotificationService::Touche> touches;
    test::runTask(s.init());
    s.surTouche = [&](const NotificationService::Touche &t) { touches.push_back(t); };
    test::runTask(s.handleWsNotification(*parseJson(
        R"({"type":"notification.new","notification_type":"test","target_url":"/admin/notifications/",
            "push":{"titre":"Notification de test","corps":"Bonjour"}})")));
    EXPECT_TRUE(demon.journal().contains(QStringLiteral("Notification de test")));
    demon.emettre(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                  {uint(1), QStringLiteral("default")});
    ASSERT_TRUE(test::waitUntil([&] { return !touches.empty(); }));
    EXPECT_EQ(touches[0].targetUrl, "/admin/notifications/");
    EXPECT_EQ(touches[0].notificationType, "test");
    test::waitUntil([&] { return s.enVol() == 0; });
    s.reinitialiser();
}

TEST(NotificationsFreedesktopTest, NoDaemonIsAPlatformRefusal)
{
    NotificationsFreedesktop f;
    test::runTask(f.initialiser({}, {}));
    bool refus = false;
    try {
        test::runTask(f.afficher(message(QStringLiteral("x"))));
    } catch (const ErreurNotifications &e) {
        refus = !e.code.isEmpty();
    }
    EXPECT_TRUE(refus);
}

}  // namespace
}  // namespace brivo
