#pragma once

#include "features/dashboard/home_dashboard.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo::dashboard {

// The callbacks through which the dashboard opens other screens; the home tab builds them.
struct HomeNavigation {
    std::function<void(const QString &cle)> surModule;
    std::function<void(const QString &lien)> surLien;
    std::function<void(const ActiviteAccueil &)> surActivite;
    std::function<void(const LigneJour &)> surJour;
    std::function<void(const QString &question, std::optional<std::int64_t> session)> surIA;
    std::function<void(std::int64_t userId)> surDiscussion;
    std::function<void(std::int64_t workspaceId)> surProjet;
    std::function<void()> surNotifications;
    std::function<void()> surReglages;
    std::function<void()> surDemarrage;
};

// The location an activity row opens: the first id of "commande_id", "devis_id",
// "facture_id", "ticket_id", "carte_id", "publication_id" gives its route; none otherwise.
[[nodiscard]] std::optional<QString> routeActivite(const ActiviteAccueil &a);
// The location a day row opens: its card, else its meeting; none: the calendar module.
[[nodiscard]] std::optional<QString> routeJour(const LigneJour &l);

}  // namespace brivo::dashboard
