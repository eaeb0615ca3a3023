// Module tile table: colours, own glyphs and kinds, and the glyph aliases. Data only.
#include "design/generated/tuiles_table.h"

namespace brivo {

namespace {

DonneesTuile t(unsigned int haut, unsigned int bas)
{
    return DonneesTuile{haut, bas, std::nullopt, QString()};
}

DonneesTuile g(unsigned int haut, unsigned int bas, const char *trace,
               std::vector<const char *> retraits = {}, std::vector<const char *> ajouts = {})
{
    DonneesGlyphe glyphe{QString::fromLatin1(trace), {}, {}};
    for (const char *r : retraits)
        glyphe.retraits.push_back(QString::fromLatin1(r));
    for (const char *a : ajouts)
        glyphe.ajouts.push_back(QString::fromLatin1(a));
    return DonneesTuile{haut, bas, std::move(glyphe), QString()};
}

DonneesTuile k(unsigned int haut, unsigned int bas, const char *genre)
{
    return DonneesTuile{haut, bas, std::nullopt, QString::fromLatin1(genre)};
}

}  // namespace

const std::vector<std::pair<QString, DonneesTuile>> &tuilesTable()
{
    static const std::vector<std::pair<QString, DonneesTuile>> table{
        {"dashboard", t(0xFF7C8CFF, 0xFF4553E8)},
        {"bureau", t(0xFF8E9BFF, 0xFF5560EC)},
        {"communication", g(0xFF4DD4FF, 0xFF0A84FF, "M12 3.4c-5.1 0-9.2 3.5-9.2 7.8 0 2.4 1.3 4.5 3.3 5.9l-.9 3.6 4.4-2.1c.8.2 1.6.3 2.4.3 5.1 0 9.2-3.5 9.2-7.7S17.1 3.4 12 3.4z")},
        {"mail", g(0xFF6AA8FF, 0xFF2457E8, "M2.8 7A2.8 2.8 0 0 1 5.6 4.2h12.8A2.8 2.8 0 0 1 21.2 7v10a2.8 2.8 0 0 1-2.8 2.8H5.6A2.8 2.8 0 0 1 2.8 17z", {"M4.3 6.6l7.7 5.8 7.7-5.8v1.9l-7.7 5.7-7.7-5.7z"})},
        {"campagnes", t(0xFF7FC6FF, 0xFF2E7BEA)},
        {"visio", g(0xFF5FE3C0, 0xFF0DA48A, "M2.5 7.5A2.5 2.5 0 0 1 5 5h8.5A2.5 2.5 0 0 1 16 7.5v9a2.5 2.5 0 0 1-2.5 2.5H5a2.5 2.5 0 0 1-2.5-2.5zM17 10.2l4.5-3v9.6l-4.5-3z")},
        {"publications", t(0xFF6ED8F0, 0xFF1592B8)},
        {"reseaux_sociaux", t(0xFF8AB4FF, 0xFF3F63E6)},
        {"kanban", g(0xFFA99BFF, 0xFF5E45F2, "M3 4.5a1.5 1.5 0 0 1 1.5-1.5h1.5a1.5 1.5 0 0 1 1.5 1.5V19.5a1.5 1.5 0 0 1-1.5 1.5H4.5a1.5 1.5 0 0 1-1.5-1.5zM9.75 4.5a1.5 1.5 0 0 1 1.5-1.5h1.5a1.5 1.5 0 0 1 1.5 1.5V13.5a1.5 1.5 0 0 1-1.5 1.5h-1.5a1.5 1.5 0 0 1-1.5-1.5zM16.5 4.5a1.5 1.5 0 0 1 1.5-1.5h1.5a1.5 1.5 0 0 1 1.5 1.5V16.5a1.5 1.5 0 0 1-1.5 1.5H18a1.5 1.5 0 0 1-1.5-1.5z")},
        {"calendar", k(0xFFFF9C8A, 0xFFF2545B, "calendrier")},
        {"drive", g(0xFF7CB7FF, 0xFF3170EE, "M2.5 6.5a2 2 0 0 1 2-2h5l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2h-15a2 2 0 0 1-2-2z", {"M2.5 9h19v1.4h-19z"})},
        {"docs", g(0xFF8EA1FF, 0xFF4B57E6, "M6 2.5h8l5 5v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-15a2 2 0 0 1 2-2z", {"M7.5 12h9v1.4h-9zM7.5 15.5h9v1.4h-9zM7.5 8.5h4v1.4h-4z", "M13.5 2.5V8h5.5V6.7h-4.2V2.5z"})},
        {"sheets", t(0xFF7EDB9C, 0xFF1F9E5A)},
        {"slides", t(0xFFFFB878, 0xFFEE7A2B)},
        {"draw", t(0xFFF2A0D6, 0xFFC2479C)},
        {"coffre_fort", t(0xFFA4A7C2, 0xFF565A78)},
        {"connaissances", t(0xFFF7C27A, 0xFFC9721E)},
        {"studio", g(0xFFD49BFF, 0xFF9A45EC, "M4.5 3h5A1.5 1.5 0 0 1 11 4.5v5A1.5 1.5 0 0 1 9.5 11h-5A1.5 1.5 0 0 1 3 9.5v-5A1.5 1.5 0 0 1 4.5 3zM14.5 3h5A1.5 1.5 0 0 1 21 4.5v5a1.5 1.5 0 0 1-1.5 1.5h-5A1.5 1.5 0 0 1 13 9.5v-5A1.5 1.5 0 0 1 14.5 3zM4.5 13h5a1.5 1.5 0 0 1 1.5 1.5v5A1.5 1.5 0 0 1 9.5 21h-5A1.5 1.5 0 0 1 3 19.5v-5A1.5 1.5 0 0 1 4.5 13zM17 13a4 4 0 1 1 0 8a4 4 0 1 1 0-8z")},
        {"crm_dashboard", g(0xFF62E39A, 0xFF17A757, "M9 4a3.5 3.5 0 1 1 0 7a3.5 3.5 0 1 1 0-7zM2 19.5C2 15.9 5.1 13 9 13s7 2.9 7 6.5v.5H2zM16.5 5a3 3 0 1 1 0 6a3 3 0 1 1 0-6zM17.5 13.2c2.6.5 4.5 2.9 4.5 5.8v1h-4.5v-.5c0-2.5-.9-4.7-2.3-6.1.7-.2 1.5-.3 2.3-.2z")},
        {"crm_pipeline", t(0xFF5FDDB0, 0xFF119B78)},
        {"commerce_shop", g(0xFFFFB25E, 0xFFF66A1F, "M5.1 7.6h13.8l1.2 11.4a2.6 2.6 0 0 1-2.6 2.9H6.5a2.6 2.6 0 0 1-2.6-2.9z", {"M8.4 10.6V7a3.6 3.6 0 0 1 7.2 0v3.6h-1.6V7a2 2 0 0 0-4 0v3.6z"}, {"M8.4 7.6V7a3.6 3.6 0 0 1 7.2 0v.6h-1.6V7a2 2 0 0 0-4 0v.6z"})},
        {"commerce_billing", g(0xFF5CDAD3, 0xFF0E99A3, "M5 2.5h14v19l-2.3-1.5-2.3 1.5-2.4-1.5-2.3 1.5-2.4-1.5L5 21.5z", {"M8 7h8v1.5H8zM8 10.5h8V12H8zM8 14h5v1.5H8z"})},
        {"inventory", g(0xFFC9E46B, 0xFF78B51E, "M12 2.5l8.5 4.5v10L12 21.5 3.5 17V7z", {"M4.8 7.2l7.2 3.9 7.2-3.9.6 1.1-7.1 3.9v8.4h-1.4v-8.4L4.2 8.3z"})},
        {"billetterie", t(0xFF7EE0C8, 0xFF139E86)},
        {"commerce_signature", t(0xFF86E3A8, 0xFF26A563)},
        {"website", g(0xFF63CEF5, 0xFF1590C7, "M12 2.5a9.5 9.5 0 1 1 0 19a9.5 9.5 0 1 1 0-19z", {"M12 3.6c-2.2 2.3-3.4 5.2-3.4 8.4s1.2 6.1 3.4 8.4c2.2-2.3 3.4-5.2 3.4-8.4S14.2 5.9 12 3.6zM12 5.6c1.4 1.8 2.1 4 2.1 6.4s-.7 4.6-2.1 6.4c-1.4-1.8-2.1-4-2.1-6.4s.7-4.6 2.1-6.4z", "M3.6 11.3h16.8v1.4H3.6z"})},
        {"feedback", g(0xFFFFD25C, 0xFFF2A20B, "M12 2.5a9.5 9.5 0 1 1 0 19a9.5 9.5 0 1 1 0-19z", {"M12 8a4 4 0 1 1 0 8a4 4 0 1 1 0-8z", "M5.2 4.2l3.6 3.6-1 1L4.2 5.2zM18.8 4.2l1 1-3.6 3.6-1-1zM5.2 19.8l-1-1 3.6-3.6 1 1zM18.8 19.8l-3.6-3.6 1-1 3.6 3.6z"})},
        {"automations", t(0xFF9BE59B, 0xFF33A84A)},
        {"git", t(0xFFFF9C7A, 0xFFE8503A)},
        {"dev", t(0xFF6FE3F0, 0xFF5B5BD6)},
        {"dev_suivi", t(0xFF9BE7C4, 0xFF2F9E8F)},
        {"hebergement", t(0xFF7FD8F2, 0xFF2E6FBF)},
        {"developer_api", t(0xFF9AA6C8, 0xFF4D5A84)},
        {"stockage", t(0xFF8CB2E8, 0xFF3D66A8)},
        {"live_robots", g(0xFFFF8E7A, 0xFFEE3B34, "M7 7h10a3 3 0 0 1 3 3v7a3 3 0 0 1-3 3H7a3 3 0 0 1-3-3v-7a3 3 0 0 1 3-3zM11.3 4.2h1.4V7h-1.4zM12 1.5a1.3 1.3 0 1 1 0 2.6a1.3 1.3 0 1 1 0-2.6z", {"M9 11a1.6 1.6 0 1 1 0 3.2a1.6 1.6 0 1 1 0-3.2zM15 11a1.6 1.6 0 1 1 0 3.2a1.6 1.6 0 1 1 0-3.2z"})},
        {"flash", t(0xFFFFB07A, 0xFFF06A2E)},
        {"etiquettes", t(0xFFE3B98A, 0xFFB07A44)},
        {"atelier3d", g(0xFFFFD36E, 0xFFE0900E, "M11 4.5l7.5 4v9L11 21.5l-7.5-4v-9z", {"M4.9 9.1L11 12.4l6.1-3.3.6 1.1L11 13.8 4.3 10.2z", "M10.3 13.2h1.4v7.6h-1.4z", "M11 6.2l2.6 1.4L11 9 8.4 7.6z"}, {"M19.5 1l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z"})},
        {"configuration", t(0xFFB4B4BC, 0xFF6E6E78)},
        {"admins", t(0xFFA9AEC4, 0xFF5F6584)},
        {"users", t(0xFFB0B6C6, 0xFF666D84)},
        {"roles", t(0xFFABABB5, 0xFF62626E)},
        {"invitations", t(0xFFA5B8D6, 0xFF5872A0)},
        {"workspaces", t(0xFFC0B3A3, 0xFF7E6E5C)},
        {"device_connect", t(0xFFA9C4C8, 0xFF5C8086)},
        {"app_store", t(0xFF7FB8FF, 0xFF2F6BEA)},
        {"saas_plans", t(0xFF7FA2FF, 0xFF2F52D6)},
        {"saas_tenants", t(0xFF8C8CFF, 0xFF4A3FD6)},
        {"saas_mailboxes", t(0xFF7AB8F2, 0xFF2E6FBF)},
        {"saas_mail_domains", t(0xFF7EC4E8, 0xFF2C7FAE)},
        {"saas_domaines", t(0xFF86D0E0, 0xFF2E8AA0)},
        {"saas_app_mac", t(0xFFA6AEC2, 0xFF58617C)},
        {"saas_devis", t(0xFF86D9B0, 0xFF2A9E6A)},
        {"saas_pannes", t(0xFFFF8E8A, 0xFFD9363C)},
        {"saas_developpement", t(0xFF9AA8FF, 0xFF4C46D6)},
        {"ai", k(0xFF3A3470, 0xFF14112B, "orbe")},
        {"ai_consumption", k(0xFF3A3470, 0xFF14112B, "orbe")},
        {"saas_ai_stats", k(0xFF3A3470, 0xFF14112B, "orbe")},
    };
    return table;
}

const std::vector<std::pair<QString, QString>> &aliasTuiles()
{
    static const std::vector<std::pair<QString, QString>> table{
        {"communication", "chat"},
        {"mail", "mail_client"},
        {"mail_client", "mail_client"},
        {"mailbox_dashboard", "mailbox"},
        {"campagnes", "mailer"},
        {"mailer_dashboard", "mailer"},
        {"reseaux_sociaux", "reseaux"},
        {"crm_dashboard", "crm"},
        {"crm_pipeline", "pipeline"},
        {"commerce_shop", "shop"},
        {"commerce_billing", "billing"},
        {"commerce_signature", "signature"},
        {"live_robots", "live"},
        {"etiquettes", "label"},
        {"developer_api", "developer"},
        {"configuration", "settings"},
        {"invitations", "invite"},
        {"device_connect", "device"},
        {"saas_plans", "saas_plan"},
        {"saas_tenants", "saas_tenant"},
        {"saas_mailboxes", "mailbox"},
        {"saas_mail_domains", "mail"},
        {"saas_domaines", "website"},
        {"saas_devis", "billing"},
        {"ai_consumption", "ai"},
    };
    return table;
}

}  // namespace brivo
