#include "local_tokens.h"

#include "local_store.h"

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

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

namespace {

const QString kTokensCollection = QStringLiteral("tokens");
const QString kRefreshCollection = QStringLiteral("refresh_tokens");
const QString kRevokedSessions = QStringLiteral("revoked_device_sessions");

// Refresh tokens are kept under their digest, never as such.
QString digestOf(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

TokenService::TokenService(Store &store) : store_(store)
{
    const std::optional<Json> kept = store_.document(kTokensCollection, QStringLiteral("secret"));
    const std::optional<QString> text = kept ? textOf(*kept, "secret") : std::nullopt;
    secret_ = text ? QByteArray::fromBase64(text->toLatin1()) : QByteArray();
    if (secret_.size() != 32) {
        secret_ = randomBytes(32);
        store_.putDocument(kTokensCollection, QStringLiteral("secret"),
                           {{"secret", secret_.toBase64().toStdString()}});
    }
}

std::optional<TokenService::Entry> TokenService::entry(const QString &refreshToken) const
{
    const std::optional<Json> doc = store_.document(kRefreshCollection, digestOf(refreshToken));
    if (!doc)
        return std::nullopt;
    Entry e;
    e.userId = intOf(*doc, "user_id").value_or(0);
    e.device = boolOf(*doc, "device").value_or(false);
    e.expiresAt = intOf(*doc, "expires_at").value_or(0);
    e.state = State(std::clamp<std::int64_t>(intOf(*doc, "state").value_or(0), 0, 2));
    e.code = textOf(*doc, "code").value_or(QString());
    e.session = textOf(*doc, "session").value_or(QString());
    return e;
}

void TokenService::save(const QString &refreshToken, const Entry &e)
{
    store_.putDocument(kRefreshCollection, digestOf(refreshToken),
                       {{"user_id", e.userId},
                        {"device", e.device},
                        {"expires_at", e.expiresAt},
                        {"state", int(e.state)},
                        {"code", ss(e.code)},
                        {"session", ss(e.session)}});
}

QByteArray TokenService::sign(const QByteArray &headerAndPayload) const
{
    return QMessageAuthenticationCode::hash(headerAndPayload, secret_, QCryptographicHash::Sha256)
        .toBase64(kB64);
}

QString TokenService::makeJwt(const QByteArray &payloadJson) const
{
    const QByteArray head = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64) + '.'
                            + payloadJson.toBase64(kB64);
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

QString TokenService::signAccess(std::int64_t userId, std::int64_t ttlS,
                                 const QString &session) const
{
    const std::int64_t now = nowSeconds();
    Json payload = {{"token_type", "access"},
                    {"exp", now + ttlS},
                    {"iat", now},
                    {"jti", randomBytes(12).toHex().toStdString()},
                    {"user_id", userId}};
    if (!session.isEmpty())
        payload["sid"] = ss(session);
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
    const QString session = textOf(*claims, "sid").value_or(QString());
    if (!session.isEmpty() && sessionRevoked(session))
        return {AccessCheck::Invalid, 0, {}};
    if (*exp <= nowSeconds())
        return {AccessCheck::Expired, *user, session};
    return {AccessCheck::Valid, *user, session};
}

AccessResult TokenService::checkAuthorization(const QByteArray &header) const
{
    if (header.isEmpty())
        return {AccessCheck::Missing, 0};
    if (!header.startsWith("Bearer "))
        return {AccessCheck::Invalid, 0};
    return checkAccess(QString::fromLatin1(header.mid(7).trimmed()));
}

QString TokenService::newRefresh(std::int64_t userId, bool device, const QString &session)
{
    const std::int64_t now = nowSeconds();
    Entry entry;
    entry.userId = userId;
    entry.device = device;
    entry.expiresAt = now + (device ? kDeviceRefreshTtlS : kRefreshTtlS);
    entry.session = session;
    QString token;
    if (device) {
        token = QString::fromLatin1(kDevicePrefix)
                + QString::fromLatin1(randomBytes(32).toBase64(kB64));
    } else {
        const Json payload = {{"token_type", "refresh"},
                              {"exp", entry.expiresAt},
                              {"iat", now},
                              {"jti", randomBytes(12).toHex().toStdString()},
                              {"user_id", userId}};
        token = makeJwt(toBytes(payload));
    }
    save(token, entry);
    return token;
}

TokenPair TokenService::issue(std::int64_t userId, std::int64_t accessTtlS, bool device)
{
    const QString session = device ? QString::fromLatin1(randomBytes(12).toHex()) : QString();
    return {signAccess(userId, accessTtlS, session), newRefresh(userId, device, session)};
}

bool TokenService::sessionRevoked(const QString &session) const
{
    return store_.document(kRevokedSessions, session).has_value();
}

void TokenService::revokeSession(const QString &session)
{
    if (!session.isEmpty())
        store_.putDocument(kRevokedSessions, session, {{"revoked_at", nowSeconds()}});
}

RefreshResult TokenService::refresh(const QString &refreshToken)
{
    RefreshResult result;
    std::optional<Entry> it = entry(refreshToken);
    const bool device = refreshToken.startsWith(QLatin1String(kDevicePrefix));
    if (!it || it->state == State::Rotated || (!device && !verifiedPayload(refreshToken))) {
        result.code = QStringLiteral("jeton_invalide");
        result.detail = QStringLiteral("Le jeton de rafraîchissement est invalide.");
        return result;
    }
    if (it->state == State::Refused) {
        result.code = it->code;
    } else if (!it->session.isEmpty() && sessionRevoked(it->session)) {
        result.code = QStringLiteral("appareil_revoque");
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
    it->state = State::Rotated;
    save(refreshToken, *it);
    result.tokens = TokenPair{signAccess(it->userId, kAccessTtlS, it->session),
                              newRefresh(it->userId, it->device, it->session)};
    return result;
}

bool TokenService::revoke(const QString &refreshToken, const QString &code)
{
    std::optional<Entry> it = entry(refreshToken);
    if (!it)
        return false;
    it->state = State::Refused;
    it->code = code;
    save(refreshToken, *it);
    return true;
}

}  // namespace brivo::local
