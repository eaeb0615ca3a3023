#include "accounts/local_accounts_demo.h"

namespace brivo::local::demo {

namespace {

Account account(Json profile, const char *password, std::vector<std::int64_t> workspaces,
                const char *scope, bool canRoot)
{
    Account a;
    a.profile = std::move(profile);
    a.passwordDigest = digestOfPassword(QString::fromUtf8(password));
    a.workspaceIds = std::move(workspaces);
    a.scope = QString::fromUtf8(scope);
    a.current = a.workspaceIds.front();
    a.canRoot = canRoot;
    a.groupName = QStringLiteral("Groupe Durand & Fils");
    return a;
}

Json crmSection()
{
    return Json::array({{{"id", "ventes"},
                         {"label", "Ventes"},
                         {"modules", Json::array({{{"id", "crm"},
                                                   {"label", "CRM"},
                                                   {"color", "#24B4B1"},
                                                   {"icon_path", "/static/icons/crm.svg"},
                                                   {"mobile_route", "crm"},
                                                   {"admin_path", "/admin/crm/"}}})}}});
}

}  // namespace

std::vector<Account> accounts()
{
    return {
        account(
            {{"id", 1},
             {"email", "camille.durand@brivo-demo.fr"},
             {"username", "camille"},
             {"first_name", "Camille"},
             {"last_name", "Durand"},
             {"profile_photo_url", nullptr},
             {"is_staff", true},
             {"is_superuser", false},
             {"role_name", "Gérante"},
             {"staff_permissions", {{"crm", true}, {"visioconferences", true}, {"billing", false}}},
             {"dashboard_sections", crmSection()},
             {"design_theme", "doux"},
             {"theme_mode", "system"}},
            "brivo-demo", {1, 2}, "root", true),
        account(
            {{"id", 2},
             {"email", "julien.moreau@brivo-demo.fr"},
             {"username", "julien"},
             {"first_name", "Julien"},
             {"last_name", "Moreau"},
             {"profile_photo_url", nullptr},
             {"is_staff", false},
             {"is_superuser", false},
             {"role_name", "Chargé d’affaires"},
             {"staff_permissions", {{"crm", true}, {"visioconferences", true}, {"billing", false}}},
             {"dashboard_sections", crmSection()},
             {"design_theme", "doux"},
             {"theme_mode", "light"}},
            "brivo-demo", {1}, "workspace", false),
        account({{"id", 3},
                 {"email", "sophie.lambert@brivo-demo.fr"},
                 {"username", "sophie"},
                 {"first_name", "Sophie"},
                 {"last_name", "Lambert"},
                 {"profile_photo_url", nullptr},
                 {"is_staff", false},
                 {"is_superuser", false},
                 {"role_name", "Comptable"},
                 {"staff_permissions",
                  {{"crm", false}, {"visioconferences", false}, {"billing", true}}},
                 {"dashboard_sections", Json::array()},
                 {"design_theme", "doux"},
                 {"theme_mode", "dark"}},
                "brivo-demo", {2}, "workspace", false),
    };
}

}  // namespace brivo::local::demo
