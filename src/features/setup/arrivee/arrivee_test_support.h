#pragma once

// Arrival tests: a clean storage world, the stand-in over real HTTP, the fake clock, and the
// browser peer of tools/peers.

#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/realtime/realtime_hub.h"
#include "core/services/clock.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QFile>
#include <QRegularExpression>

namespace brivo::setup::test {

using namespace brivo::test;

// The source tree this build was configured from (read from the build's CMake cache).
inline QString sourceTree()
{
    QFile cache(buildDir() + QStringLiteral("/CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression ligne(QStringLiteral("^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$"),
                                   QRegularExpression::MultilineOption);
    return ligne.match(QString::fromUtf8(cache.readAll())).captured(1).trimmed();
}

// Runs tools/peers/liaison_peer.js for one step.
inline Json peer(const Json &entree)
{
    const QString racine = sourceTree();
    const QByteArray out = runNodePeer(racine + QStringLiteral("/tools/peers/liaison_peer.js"),
                                       QByteArray::fromStdString(entree.dump()),
                                       racine + QStringLiteral("/tools/peers/node_modules"));
    return Json::parse(out.toStdString(), nullptr, false);
}

class ArriveeFixture : public StorageFixture {
protected:
    std::unique_ptr<ServiceLocalProcess> service = std::make_unique<ServiceLocalProcess>();
    FakeClock clock;

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
    }
    void TearDown() override
    {
        RealtimeHub::instance().resetForTests();
        E2eeKeyService::lock();
        pumpEvents();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    [[nodiscard]] QString base() const
    {
        return service->baseUrl().toString(QUrl::StripTrailingSlash);
    }
    // The paths of the logged requests that start with one of the prefixes, in order.
    std::vector<std::string> chemins(const std::vector<std::string> &prefixes)
    {
        std::vector<std::string> out;
        for (const Json &r : service->requestLog()) {
            const std::string p =
                r["method"].get<std::string>() + " " + r["path"].get<std::string>();
            for (const std::string &prefix : prefixes)
                if (r["path"].get<std::string>().rfind(prefix, 0) == 0) {
                    out.push_back(p);
                    break;
                }
        }
        return out;
    }
    // Runs a task whose request the stand-in holds; once it is held, the fake clock passes the
    // receive time-out. The task must fail with E.
    template <typename E, typename T>
    E echecSansReponse(QCoro::Task<T> task, const std::string &chemin)
    {
        std::optional<E> erreur;
        bool fini = false;
        auto lancer = [](QCoro::Task<T> t, std::optional<E> *e, bool *f) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (const E &x) {
                *e = x;
            }
            *f = true;
        };
        QCoro::Task<> t = lancer(std::move(task), &erreur, &fini);
        EXPECT_TRUE(waitUntil([&]() { return !chemins({chemin}).empty(); }));
        clock.advance(31000);
        EXPECT_TRUE(waitUntil([&]() { return fini; }));
        service->release();
        if (!erreur) {
            ADD_FAILURE() << "no refusal";
            return E(QStringLiteral("?"), QStringLiteral("?"));
        }
        return *erreur;
    }
    // Runs a task that must fail with E; returns the error.
    template <typename E, typename T>
    E echec(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const E &e) {
            return e;
        }
        ADD_FAILURE() << "no refusal";
        return E(QStringLiteral("?"), QStringLiteral("?"));
    }
};

}  // namespace brivo::setup::test
