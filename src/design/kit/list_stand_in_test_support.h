#pragma once

// For tests of lists and forms: a clean storage world, the stand-in service (which serves
// 5,000 articles) as the active server, a signed-in user and the fake clock. (The realtime
// session fixture of core cannot be used here: its hub header clashes with the design
// system's connection banner.)

#include "core/api/api_client.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

namespace brivo::test {

class ListStandInFixture : public StorageFixture {
protected:
    static inline const QString kArticles = QStringLiteral("inventory/articles");
    std::unique_ptr<ServiceLocalProcess> service = std::make_unique<ServiceLocalProcess>();
    FakeClock clock;

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        const QString id = QStringLiteral("3c6f0e1b-srv-listes");
        SavedServer s;
        s.id = id;
        s.url = service->baseUrl().toString();
        s.name = QStringLiteral("Stand-in");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(id);
        ApiClient::init();
        const ServiceTokens t = service->mintTokens(1, 3600);
        runTask(SecureStorage::saveTokens(t.access, t.refresh, id));
    }
    void TearDown() override
    {
        pumpEvents();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    // Logged requests whose path starts with the prefix and whose method matches (any when
    // empty), in order.
    std::vector<Json> logged(const std::string &prefix, const std::string &method = "GET")
    {
        std::vector<Json> out;
        for (const Json &r : service->requestLog())
            if (r["path"].get<std::string>().rfind(prefix, 0) == 0
                && (method.empty() || r["method"] == method))
                out.push_back(r);
        return out;
    }
};

}  // namespace brivo::test
