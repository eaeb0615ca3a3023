#include "runner/portail_apparence.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace brivo::runner {

namespace {
// Values of the portal may come wrapped in one or two variants.
std::optional<uint> entier(QVariant v)
{
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint n = v.toUInt(&ok);
    return ok ? std::optional<uint>(n) : std::nullopt;
}
}  // namespace

PortailApparence::PortailApparence(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected())
        return;
    // Any sender: the portal's name may be owned after this reader starts.
    bus_.connect(QString(), kChemin, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(surChangement(QDBusMessage)));
    relire();
}

PortailApparence &PortailApparence::instance()
{
    static auto *portail = new PortailApparence(QDBusConnection::sessionBus());  // process lifetime
    return *portail;
}

void PortailApparence::lire(const QString &cle)
{
    QDBusMessage appel =
        QDBusMessage::createMethodCall(kService, kChemin, kInterface, QStringLiteral("Read"));
    appel << kEspace << cle;
    auto *attente = new QDBusPendingCallWatcher(bus_.asyncCall(appel, 2000), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this,
            [this, cle](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusMessage reponse = w->reply();
                // No portal, or no such setting: nothing is known.
                const bool lu =
                    reponse.type() == QDBusMessage::ReplyMessage && !reponse.arguments().isEmpty();
                appliquer(cle, lu ? entier(reponse.arguments().first()) : std::nullopt);
                emit change();
            });
}

void PortailApparence::relire()
{
    if (!bus_.isConnected())
        return;
    lire(QStringLiteral("color-scheme"));
    lire(QStringLiteral("contrast"));
}

void PortailApparence::appliquer(const QString &cle, std::optional<uint> valeur)
{
    if (cle == QLatin1String("color-scheme")) {
        // 1: prefer dark, 2: prefer light, 0 or anything else: no preference.
        sombre_ = valeur == 1u   ? std::optional(true)
                  : valeur == 2u ? std::optional(false)
                                 : std::nullopt;
    } else if (cle == QLatin1String("contrast")) {
        contraste_ = valeur ? std::optional(*valeur == 1u) : std::nullopt;
    }
}

void PortailApparence::surChangement(const QDBusMessage &message)
{
    const QVariantList a = message.arguments();
    if (a.size() != 3 || a[0].toString() != kEspace)
        return;
    appliquer(a[1].toString(), entier(a[2]));
    emit change();
}

}  // namespace brivo::runner
