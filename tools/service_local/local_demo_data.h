#pragma once

// Demo data of the stand-in service (--demo): the user, the workspaces and the rows of the
// registered resources.

#include "local_resources.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace brivo::local {

struct DemoWorkspace {
    Json json;  // id, name, slug, color, initials, logo_url, is_active
};

struct DemoUser {
    Json profile;  // the "/accounts/me/" body
    QString password;
    std::vector<std::int64_t> workspaceIds;
    QString scope;    // "root", "workspace"...
    std::int64_t current = 0;
    bool canRoot = false;
    QString groupName;

    [[nodiscard]] std::int64_t id() const { return profile.value("id", std::int64_t(0)); }
};

namespace demo {

[[nodiscard]] std::vector<DemoUser> users();
[[nodiscard]] std::vector<DemoWorkspace> workspaces();
[[nodiscard]] std::vector<DemoRow> crmContacts();

}  // namespace demo

}  // namespace brivo::local
