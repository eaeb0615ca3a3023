#pragma once

// The accounts of the stand-in service as kept in its store: the "/accounts/me/" profile, the
// password's digest, the workspaces the account may enter and its company level.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace brivo::local {

using Json = nlohmann::ordered_json;

class Store;

inline const QString kAccountsCollection = QStringLiteral("accounts");
inline const QString kWorkspacesCollection = QStringLiteral("workspaces");

struct Account {
    Json profile;            // the "/accounts/me/" body
    QString passwordDigest;  // SHA-256 (hex) of the password
    std::vector<std::int64_t> workspaceIds;
    QString scope;  // "root", "workspace"...
    std::int64_t current = 0;
    bool canRoot = false;
    QString groupName;

    [[nodiscard]] std::int64_t id() const { return profile.value("id", std::int64_t(0)); }
    [[nodiscard]] bool inWorkspace(std::int64_t workspace) const;
    [[nodiscard]] bool hasPassword(const QString &password) const;
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<Account> fromJson(const Json &json);
};

[[nodiscard]] QString digestOfPassword(const QString &password);

// Reading and writing accounts and workspaces in the store.
[[nodiscard]] std::optional<Account> findAccount(const Store &store, std::int64_t id);
[[nodiscard]] std::vector<Account> allAccounts(const Store &store);
void saveAccount(Store &store, const Account &account);
// The workspaces (JSON objects with "id", "name"...) the account may enter, by id.
[[nodiscard]] std::vector<Json> workspacesOf(const Store &store, const Account &account);

}  // namespace brivo::local
