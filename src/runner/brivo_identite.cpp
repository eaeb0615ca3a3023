#include "runner/brivo_identite.h"

namespace brivo::runner {

namespace {
const ChannelMap &carte(const ChannelValue &v)
{
    static const ChannelMap vide;
    return v.isMap() ? v.toMap() : vide;
}
std::optional<QString> texte(const ChannelMap &m, const char *cle)
{
    const ChannelValue *v = m.find(QString::fromLatin1(cle));
    return (v && v->isString()) ? std::optional(v->toString()) : std::nullopt;
}
}  // namespace

void BrivoIdentite::enregistrer(BinaryMessenger *messagerie)
{
    MethodChannel(kCanalCle, messagerie).setMethodCallHandler(&BrivoIdentite::cleBiometrique);
    MethodChannel(kCanalCles, messagerie).setMethodCallHandler(&BrivoIdentite::clesAcces);
}

std::optional<QByteArray> BrivoIdentite::decoder(const QString &t)
{
    QString s = t;
    s.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (s.size() % 4 != 0)
        s += QLatin1Char('=');
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || s.contains(QChar(0xFFFD)) || s.toLatin1() != s.toUtf8())
        return std::nullopt;
    return r.decoded;
}

MethodResult BrivoIdentite::cleBiometrique(const MethodCall &appel)
{
    const QString &m = appel.method;
    const ChannelMap &a = carte(appel.arguments);
    if (m == QLatin1String("etat"))
        return ChannelMap{{QStringLiteral("disponible"), false},
                          {QStringLiteral("biometrie"), QString()}};
    if (m == QLatin1String("ranger")) {
        const QString cle = texte(a, "cle").value_or(QString());
        if (cle.isEmpty() || !texte(a, "valeur"))
            return MethodResult::error(QStringLiteral("arguments"),
                                       QStringLiteral("cle ou valeur manquante"));
        return MethodResult::error(QStringLiteral("echec"),
                                   QStringLiteral("Trousseau : %1").arg(kStatutIndisponible),
                                   kStatutIndisponible);
    }
    if (m == QLatin1String("lire"))
        return MethodResult::error(QStringLiteral("absent"));  // nothing is ever stored here
    if (m == QLatin1String("existe"))
        return false;
    if (m == QLatin1String("effacer"))
        return MethodResult();
    return MethodResult::notImplemented();
}

MethodResult BrivoIdentite::clesAcces(const MethodCall &appel)
{
    const ChannelMap &a = carte(appel.arguments);
    const std::optional<QString> rp = texte(a, "rpId");
    const std::optional<QString> defi = texte(a, "challenge");
    if (!rp || !defi || !decoder(*defi))
        return MethodResult::error(QStringLiteral("arguments"),
                                   QStringLiteral("rpId ou challenge manquant"));
    if (appel.method == QLatin1String("creer")) {
        const std::optional<QString> utilisateur = texte(a, "userId");
        if (!utilisateur || !decoder(*utilisateur))
            return MethodResult::error(QStringLiteral("arguments"),
                                       QStringLiteral("userId manquant"));
    } else if (appel.method != QLatin1String("connecter")) {
        return MethodResult::notImplemented();
    }
    return MethodResult::error(
        kIndisponible, QStringLiteral("Les clés d’accès ne sont pas disponibles sur ce système."));
}

}  // namespace brivo::runner
