#pragma once

// Bearer tokens of the stand-in service: HS256 JWTs signed with a secret drawn on the first
// start, refresh tokens that rotate, and device refresh tokens that can be revoked or expire.
// The secret and the refresh tokens live in the store, so tokens outlive a restart.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace brivo::local {

class Store;

struct TokenPair {
    QString access;
    QString refresh;
};

enum class AccessCheck { Valid, Missing, Invalid, Expired };

struct AccessResult {
    AccessCheck check = AccessCheck::Missing;
    std::int64_t userId = 0;
    QString session;  // device session of a device's access token, empty otherwise
};

struct RefreshResult {
    std::optional<TokenPair> tokens;  // set on success
    QString code;                     // refusal code otherwise
    QString detail;
};

class TokenService final {
public:
    // Device refresh tokens start with this prefix; ordinary ones are JWTs and never do.
    static constexpr const char *kDevicePrefix = "dvc_";
    static constexpr std::int64_t kRefreshTtlS = 7 * 24 * 3600;
    static constexpr std::int64_t kDeviceRefreshTtlS = 90 * 24 * 3600;

    explicit TokenService(Store &store);

    [[nodiscard]] QString signAccess(std::int64_t userId, std::int64_t ttlS,
                                     const QString &session = {}) const;
    [[nodiscard]] AccessResult checkAccess(const QString &token) const;
    // Reads a bearer "Authorization" header value.
    [[nodiscard]] AccessResult checkAuthorization(const QByteArray &header) const;

    [[nodiscard]] TokenPair issue(std::int64_t userId, std::int64_t accessTtlS, bool device);
    // Rotates a refresh token: the old one stops working, a new pair is returned.
    RefreshResult refresh(const QString &refreshToken);
    // Marks a refresh token as revoked ("appareil_revoque") or expired ("appareil_expire").
    bool revoke(const QString &refreshToken, const QString &code);
    // Ends a device's session: its refresh tokens and the access tokens issued with them stop
    // working at once.
    void revokeSession(const QString &session);

    static constexpr std::int64_t kAccessTtlS = 3600;

private:
    enum class State { Active, Rotated, Refused };
    struct Entry {
        std::int64_t userId = 0;
        bool device = false;
        std::int64_t expiresAt = 0;
        State state = State::Active;
        QString code;     // refusal code when Refused
        QString session;  // device session, kept across rotations
    };
    [[nodiscard]] std::optional<Entry> entry(const QString &refreshToken) const;
    void save(const QString &refreshToken, const Entry &entry);

    [[nodiscard]] QByteArray sign(const QByteArray &headerAndPayload) const;
    [[nodiscard]] QString makeJwt(const QByteArray &payloadJson) const;
    [[nodiscard]] std::optional<QByteArray> verifiedPayload(const QString &token) const;
    [[nodiscard]] QString newRefresh(std::int64_t userId, bool device, const QString &session);
    [[nodiscard]] bool sessionRevoked(const QString &session) const;

    Store &store_;
    QByteArray secret_;
};

[[nodiscard]] std::int64_t nowSeconds();

}  // namespace brivo::local
