#pragma once

// A signed-in session on the stand-in service for core integration tests: a clean storage
// world, the active saved server pointing at the service, stored tokens and the fake clock.

#include "core/api/api_client.h"
#include "core/realtime/realtime_hub.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QTcpServer>

namespace brivo::test {

class StandInSessionFixture : public StorageFixture {
protected:
    std::unique_ptr<ServiceLocalProcess> service = std::make_unique<ServiceLocalProcess>();
    FakeClock clock;
    const QString serverId = QStringLiteral("7d1e0c3a-srv-rt");

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        useServer(service->baseUrl().toString());
        storeTokens(serverId);
    }
    void TearDown() override
    {
        RealtimeHub::instance().resetForTests();
        pumpEvents();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }

    static SavedServer savedServer(const QString &id, const QString &url)
    {
        SavedServer s;
        s.id = id;
        s.url = url;
        s.name = QStringLiteral("Instance ") + id.left(4);
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        return s;
    }
    void useServer(const QString &url)
    {
        AppPreferences::saveServers({savedServer(serverId, url)});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
    }
    ServiceTokens storeTokens(const QString &id)
    {
        const ServiceTokens t = service->mintTokens(1, 3600);
        runTask(SecureStorage::saveTokens(t.access, t.refresh, id));
        return t;
    }
    // Logged requests whose path starts with the prefix.
    std::vector<Json> logged(const std::string &prefix)
    {
        std::vector<Json> out;
        for (const Json &r : service->requestLog())
            if (r["path"].get<std::string>().rfind(prefix, 0) == 0)
                out.push_back(r);
        return out;
    }
    // A port on this machine with nobody listening.
    static quint16 closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }
};

}  // namespace brivo::test
