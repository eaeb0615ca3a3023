#include "local_accounts_model.h"

#include <QCryptographicHash>
#include <algorithm>

#include "core/json/brivo_json.h"
#include "local_store.h"

namespace brivo::local {

QString digestOfPassword(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool Account::inWorkspace(std::int64_t workspace) const
{
    return std::find(workspaceIds.begin(), workspaceIds.end(), workspace) != workspaceIds.end();
}

bool Account::hasPassword(const QString &password) const
{
    return !password.isEmpty() && digestOfPassword(password) == passwordDigest;
}

Json Account::toJson() const
{
    return {{"profile", profile},
            {"password_sha256", ss(passwordDigest)},
            {"workspace_ids", workspaceIds},
            {"scope", ss(scope)},
            {"current", current},
            {"can_root", canRoot},
            {"group_name", ss(groupName)}};
}

std::optional<Account> Account::fromJson(const Json &json)
{
    const Json *profile = member(json, "profile");
    const Json *ids = member(json, "workspace_ids");
    if (!profile || !profile->is_object() || !ids || !ids->is_array())
        return std::nullopt;
    Account a;
    a.profile = *profile;
    a.passwordDigest = textOf(json, "password_sha256").value_or(QString());
    for (const Json &id : *ids)
        if (id.is_number_integer())
            a.workspaceIds.push_back(id.get<std::int64_t>());
    a.scope = textOf(json, "scope").value_or(QString());
    a.current = intOf(json, "current").value_or(0);
    a.canRoot = boolOf(json, "can_root").value_or(false);
    a.groupName = textOf(json, "group_name").value_or(QString());
    return a;
}

std::optional<Account> findAccount(const Store &store, std::int64_t id)
{
    const std::optional<Json> doc = store.document(kAccountsCollection, QString::number(id));
    return doc ? Account::fromJson(*doc) : std::nullopt;
}

std::vector<Account> allAccounts(const Store &store)
{
    std::vector<Account> out;
    for (const auto &[key, doc] : store.documents(kAccountsCollection))
        if (std::optional<Account> a = Account::fromJson(doc))
            out.push_back(std::move(*a));
    std::sort(out.begin(), out.end(),
              [](const Account &a, const Account &b) { return a.id() < b.id(); });
    return out;
}

void saveAccount(Store &store, const Account &account)
{
    store.putDocument(kAccountsCollection, QString::number(account.id()), account.toJson());
}

std::vector<Json> workspacesOf(const Store &store, const Account &account)
{
    std::vector<Json> out;
    for (auto &[key, doc] : store.documents(kWorkspacesCollection))
        if (account.inWorkspace(doc.value("id", std::int64_t(0))))
            out.push_back(std::move(doc));
    std::sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
        return a.value("id", std::int64_t(0)) < b.value("id", std::int64_t(0));
    });
    return out;
}

}  // namespace brivo::local
