#pragma once

// A clean storage world whose active server is the stand-in service, signed in as a demo
// account, with nothing unlocked: for the encryption screens and the vault over real HTTP.

#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/storage/storage_test_support.h"
#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QDateTime>

namespace brivo::test {

class ChiffrementStandInFixture : public StorageFixture {
protected:
    ServiceLocalProcess service;
    const QString serverId = QStringLiteral("srv-coffre");
    ServiceTokens tokens;
    UserModel user;

    void SetUp() override
    {
        StorageFixture::SetUp();
        E2eeKeyService::lock();
        ApiClient::reset();
        SavedServer s;
        s.id = serverId;
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Brivo Démo");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
        connecter(1, QStringLiteral("camille.durand@brivo-demo.fr"));
    }
    void TearDown() override
    {
        E2eeKeyService::lock();
        ApiClient::reset();
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(Brightness::Light));
        StorageFixture::TearDown();
    }

    // Signs in as another account of the service (the key in memory is dropped).
    void connecter(std::int64_t id, const QString &email)
    {
        E2eeKeyService::lock();
        tokens = service.mintTokens(int(id), 3600, true);
        runTask(SecureStorage::saveTokens(tokens.access, tokens.refresh, serverId));
        user = UserModel();
        user.id = id;
        user.email = email;
        AppSession::instance().setUser(user);
    }
    // The requests the service saw for a path and method.
    int requetes(const std::string &path, const std::string &method)
    {
        int n = 0;
        for (const Json &r : service.requestLog())
            if (r["path"] == path && r["method"] == method)
                ++n;
        return n;
    }
    void panne(const char *path, int fois = 2)
    {
        // Qt sends a request again once when its connection drops: drop it every time.
        service.addFault({{"kind", "drop"}, {"path_prefix", path}, {"times", fois}});
    }
    static void theme(bool sombre)
    {
        BrivoTheme::instance().setTokens(
            BrivoTokens::fallback(sombre ? Brightness::Dark : Brightness::Light));
    }
};

}  // namespace brivo::test
