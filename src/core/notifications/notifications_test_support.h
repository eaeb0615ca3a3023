#pragma once

// A local-notification facility that keeps what it is asked to show (the platform's side is
// tested on its own against a notification daemon on a private bus).

#include "core/notifications/notifications_locales.h"

#include <vector>

namespace brivo::test {

class FaciliteRetenue final : public NotificationsLocales {
public:
    std::vector<NotificationLocale> affichees;
    std::vector<CategorieNotification> categories;
    SurReponse surReponse;
    int annulations = 0;

    QCoro::Task<void> initialiser(std::vector<CategorieNotification> c, SurReponse r) override
    {
        categories = std::move(c);
        surReponse = std::move(r);
        co_return;
    }
    QCoro::Task<void> afficher(NotificationLocale n) override
    {
        affichees.push_back(std::move(n));
        co_return;
    }
    QCoro::Task<void> annulerTout() override
    {
        ++annulations;
        co_return;
    }
};

}  // namespace brivo::test
