#include "local_tokens.h"

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace brivo::local {

namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(out.begin(), out.end());
    return out;
}

// Compares without an early exit so timing says nothing about the signature.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::int64_t nowSeconds() { return Clock::instance().now().toSecsSinceEpoch(); }

TokenService::TokenService() : secret_(randomBytes(32)) {}

QByteArray TokenService::sign(const QByteArray &headerAndPayload) const
{
    return QMessageAuthenticationCode::hash(headerAndPayload, secret_, QCryptographicHash::Sha256)
        .toBase64(kB64);
}

QString TokenService::makeJwt(const QByteArray &payloadJson) const
{
    const QByteArray head =
        QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64) + '.' + payloadJson.toBase64(kB64);
    return QString::fromLatin1(head + '.' + sign(head));
}

std::optional<QByteArray> TokenService::verifiedPayload(const QString &token) const
{
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    if (!sameBytes(sign(parts[0] + '.' + parts[1]), parts[2]))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], kB64);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString TokenService::signAccess(std::int64_t userId, std::int64_t ttlS) const
{
    const std::int64_t now = nowSeconds();
    const Json payload = {{"token_type", "access"},
                          {"exp", now + ttlS},
                          {"iat", now},
                          {"jti", randomBytes(12).toHex().toStdString()},
                          {"user_id", userId}};
    return makeJwt(toBytes(payload));
}

AccessResult TokenService::checkAccess(const QString &token) const
{
    if (token.isEmpty())
        return {AccessCheck::Missing, 0};
    const auto payload = verifiedPayload(token);
    if (!payload)
        return {AccessCheck::Invalid, 0};
    const auto claims = parseJson(*payload);
    if (!claims || textOf(*claims, "token_type") != QStringLiteral("access"))
        return {AccessCheck::Invalid, 0};
    const auto exp = intOf(*claims, "exp");
    const auto user = intOf(*claims, "user_id");
    if (!exp || !user)
        return {AccessCheck::Invalid, 0};
    if (*exp <= nowSeconds())
        return {AccessCheck::Expired, *user};
    return {AccessCheck::Valid, *user};
}

AccessResult TokenService::checkAuthorization(const QByteArray &header) const
{
    if (header.isEmpty())
        return {AccessCheck::Missing, 0};
    if (!header.startsWith("Bearer "))
        return {AccessCheck::Invalid, 0};
    return checkAccess(QString::fromLatin1(header.mid(7).trimmed()));
}

QString TokenService::newRefresh(std::int64_t userId, bool device)
{
    const std::int64_t now = nowSeconds();
    Entry entry;
    entry.userId = userId;
    entry.device = device;
    entry.expiresAt = now + (device ? kDeviceRefreshTtlS : kRefreshTtlS);
    QString token;
    if (device) {
        token = QString::fromLatin1(kDevicePrefix) + QString::fromLatin1(randomBytes(32).toBase64(kB64));
    } else {
        const Json payload = {{"token_type", "refresh"},
                              {"exp", entry.expiresAt},
                              {"iat", now},
                              {"jti", randomBytes(12).toHex().toStdString()},
                              {"user_id", userId}};
        token = makeJwt(toBytes(payload));
    }
    refresh_.insert(token, entry);
    return token;
}

TokenPair TokenService::issue(std::int64_t userId, std::int64_t accessTtlS, bool device)
{
    return {signAccess(userId, accessTtlS), newRefresh(userId, device)};
}

RefreshResult TokenService::refresh(const QString &refreshToken)
{
    RefreshResult result;
    auto it = refresh_.find(refreshToken);
    const bool device = refreshToken.startsWith(QLatin1String(kDevicePrefix));
    if (it == refresh_.end() || it->state == State::Rotated
        || (!device && !verifiedPayload(refreshToken))) {
        result.code = QStringLiteral("jeton_invalide");
        result.detail = QStringLiteral("Le jeton de rafraîchissement est invalide.");
        return result;
    }
    if (it->state == State::Refused) {
        result.code = it->code;
    } else if (it->expiresAt <= nowSeconds()) {
        result.code = device ? QStringLiteral("appareil_expire") : QStringLiteral("jeton_invalide");
    }
    if (!result.code.isEmpty()) {
        result.detail = result.code == QLatin1String("appareil_revoque")
                            ? QStringLiteral("Cet appareil a été déconnecté.")
                        : result.code == QLatin1String("appareil_expire")
                            ? QStringLiteral("La session de cet appareil a expiré.")
                            : QStringLiteral("Le jeton de rafraîchissement a expiré.");
        return result;
    }
    const Entry entry = *it;
    it->state = State::Rotated;
    result.tokens = TokenPair{signAccess(entry.userId, kAccessTtlS), newRefresh(entry.userId, entry.device)};
    return result;
}

bool TokenService::revoke(const QString &refreshToken, const QString &code)
{
    auto it = refresh_.find(refreshToken);
    if (it == refresh_.end())
        return false;
    it->state = State::Refused;
    it->code = code;
    return true;
}

}  // namespace brivo::local
