#include "core/vault/cle_biometrique.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/method_channel.h"

namespace brivo {

namespace {

// The answer of a call, or none for any failure (no handler included).
QCoro::Task<std::optional<ChannelValue>> appeler(QString methode, ChannelValue arguments)
{
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        co_return std::nullopt;
    const MethodChannel canal(CleBiometrique::kCanal, m);
    std::optional<ChannelValue> reponse;
    try {
        reponse = co_await canal.invokeMethod(std::move(methode), std::move(arguments));
    } catch (...) {
        reponse.reset();
    }
    co_return reponse;
}

ChannelValue arguments(const QString &cle, std::optional<std::pair<QString, QString>> autre = {})
{
    ChannelMap m;
    m.insert(QStringLiteral("cle"), ChannelValue(cle));
    if (autre)
        m.insert(autre->first, ChannelValue(autre->second));
    return ChannelValue(std::move(m));
}

}  // namespace

QString CleBiometrique::cle(const QString &serverId, std::int64_t userId)
{
    return QStringLiteral("e2ee:") + serverId + QLatin1Char(':') + QString::number(userId);
}

QCoro::Task<std::optional<QString>> CleBiometrique::biometrie()
{
    const std::optional<ChannelValue> r = co_await appeler(QStringLiteral("etat"), {});
    if (!r || !r->isMap())
        co_return std::nullopt;
    const ChannelMap &m = r->toMap();
    const ChannelValue *dispo = m.find(QStringLiteral("disponible"));
    const ChannelValue *kind = m.find(QStringLiteral("biometrie"));
    if (!dispo || !dispo->isBool() || !dispo->toBool() || !kind || !kind->isString())
        co_return std::nullopt;
    const QString k = kind->toString();
    if (k == QLatin1String("faceID"))
        co_return QStringLiteral("Face ID");
    if (k == QLatin1String("touchID"))
        co_return QStringLiteral("Touch ID");
    if (k == QLatin1String("opticID"))
        co_return QStringLiteral("Optic ID");
    co_return std::nullopt;
}

QCoro::Task<bool> CleBiometrique::ranger(QString valeur, QString serverId, std::int64_t userId)
{
    const std::optional<ChannelValue> r = co_await appeler(
        QStringLiteral("ranger"),
        arguments(cle(serverId, userId), std::pair(QStringLiteral("valeur"), valeur)));
    co_return r && r->isBool() && r->toBool();
}

QCoro::Task<std::optional<QString>> CleBiometrique::lire(QString serverId, std::int64_t userId)
{
    const std::optional<ChannelValue> r = co_await appeler(
        QStringLiteral("lire"),
        arguments(cle(serverId, userId), std::pair(QStringLiteral("raison"), kRaison)));
    if (!r || !r->isString())
        co_return std::nullopt;
    co_return r->toString();
}

QCoro::Task<bool> CleBiometrique::existe(QString serverId, std::int64_t userId)
{
    const std::optional<ChannelValue> r =
        co_await appeler(QStringLiteral("existe"), arguments(cle(serverId, userId)));
    co_return r && r->isBool() && r->toBool();
}

QCoro::Task<void> CleBiometrique::effacer(QString serverId, std::int64_t userId)
{
    co_await appeler(QStringLiteral("effacer"), arguments(cle(serverId, userId)));
}

}  // namespace brivo
