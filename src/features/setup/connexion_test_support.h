#pragma once

// A first-run world against the stand-in service: clean storage, the stand-in as the active
// saved server (without tokens), the app's navigation hooks recorded.

#include "core/api/api_client.h"
#include "core/realtime/realtime_hub.h"
#include "core/storage/storage_test_support.h"
#include "core/vault/vault_service.h"
#include "design/kit/brivo_motion.h"
#include "features/contrat/crochets_app.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QStringList>
#include <QTcpServer>

namespace brivo::test {

class ConnexionFixture : public StorageFixture {
protected:
    std::unique_ptr<ServiceLocalProcess> service = std::make_unique<ServiceLocalProcess>();
    const QString serverId = QStringLiteral("5b2f-srv-connexion");
    int entrees = 0;
    QStringList pousses;
    QList<QVariant> retours;
    bool reduced_ = false;

    void SetUp() override
    {
        StorageFixture::SetUp();
        reduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
        ApiClient::reset();
        AppPreferences::saveServers({serveur(serverId, service->baseUrl().toString())});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
        NavigationShell &shell = CrochetsApp::instance().shell;
        shell.entrerDansLApp = [this] { ++entrees; };
        shell.push = [this](QString location) -> QCoro::Task<QVariant> {
            pousses.append(location);
            co_return QVariant();
        };
        shell.goTab = [this](const QString &location) { pousses.append(location); };
        shell.pop = [this](QVariant v) {
            retours.append(v);
            return true;
        };
        VaultService::setAuthentification(nullptr);
        VaultService::lock();
        service->reset();
    }
    void TearDown() override
    {
        CrochetsApp::instance().shell = {};
        CrochetsApp::instance().connexion = {};
        RealtimeHub::instance().resetForTests();
        pumpEvents();
        AppSession::instance().setUser(std::nullopt);
        ApiClient::reset();
        VaultService::setAuthentification(nullptr);
        VaultService::lock();
        BrivoMotion::setReduced(reduced_);
        StorageFixture::TearDown();
    }

    // A loopback port with nobody listening.
    static quint16 closedPortForTests()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }
    static SavedServer serveur(const QString &id, const QString &url,
                               const QString &nom = QStringLiteral("Groupe Durand"))
    {
        SavedServer s;
        s.id = id;
        s.url = url;
        s.name = nom;
        s.addedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
        return s;
    }
    // The JSON body of the first logged request to that path (null when none).
    Json corpsEnvoye(const std::string &path)
    {
        for (const Json &r : service->requestLog())
            if (r["path"] == path)
                return r["body"];
        return nullptr;
    }
    // "METHOD /path" of each logged request whose path starts with the prefix.
    QStringList journal(const std::string &prefix = "/accounts/")
    {
        QStringList out;
        for (const Json &r : service->requestLog()) {
            const std::string path = r["path"].get<std::string>();
            if (path.rfind(prefix, 0) == 0)
                out.append(QString::fromStdString(r["method"].get<std::string>() + " " + path));
        }
        return out;
    }
};

}  // namespace brivo::test
