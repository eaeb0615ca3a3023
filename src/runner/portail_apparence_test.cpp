#include "runner/portail_apparence.h"

#include "testing/brivo_test.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

// A settings portal as the desktop publishes it.
class FauxPortail final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint schema = 1;
    uint contraste = 1;
public slots:
    QDBusVariant Read(const QString &espace, const QString &cle)
    {
        const uint v = cle == QLatin1String("color-scheme") ? schema : contraste;
        Q_UNUSED(espace);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(v)));
    }
};

TEST(PortailApparence, ReadsAndFollowsTheDesktopPreferences)
{
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForStarted()) << "dbus-daemon is missing";
    ASSERT_TRUE(test::waitUntil([&bus]() { return bus.canReadLine(); }));
    const QString adresse = QString::fromUtf8(bus.readLine()).trimmed();
    {
        QDBusConnection app = QDBusConnection::connectToBus(adresse, QStringLiteral("app"));
        PortailApparence sansPortail(app);
        ASSERT_TRUE(test::waitUntil(
            [&sansPortail]() { return !sansPortail.sombre() && !sansPortail.contrasteEleve(); }));

        QDBusConnection cote = QDBusConnection::connectToBus(adresse, QStringLiteral("portail"));
        FauxPortail portail;
        ASSERT_TRUE(cote.registerObject(PortailApparence::kChemin, &portail,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(cote.registerService(PortailApparence::kService));
        PortailApparence lecteur(app);
        ASSERT_TRUE(
            test::waitUntil([&lecteur]() { return lecteur.sombre() && lecteur.contrasteEleve(); }));
        EXPECT_TRUE(*lecteur.sombre());
        EXPECT_TRUE(*lecteur.contrasteEleve());

        // The desktop switches to light: the portal's signal reaches the reader.
        QDBusMessage signal =
            QDBusMessage::createSignal(PortailApparence::kChemin, PortailApparence::kInterface,
                                       QStringLiteral("SettingChanged"));
        signal << PortailApparence::kEspace << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(uint(2)));
        ASSERT_TRUE(cote.send(signal));
        ASSERT_TRUE(test::waitUntil([&lecteur]() { return lecteur.sombre() == false; }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portail"));
    bus.kill();
    bus.waitForFinished();
}

}  // namespace
}  // namespace brivo::runner

#include "portail_apparence_test.moc"
