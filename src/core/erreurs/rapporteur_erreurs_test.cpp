// The client error reporter: the noise filter, one report per distinct error, the queue in
// the preferences across a restart, and sending to the stand-in 3 s after start.

#include "core/erreurs/rapporteur_erreurs.h"

#include "core/realtime/stand_in_session_test_support.h"

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

class RapporteurErreursTest : public test::StandInSessionFixture {
protected:
    RapporteurErreurs &rapporteur = RapporteurErreurs::instance();
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        rapporteur.resetForTests();
    }
    void TearDown() override
    {
        rapporteur.desinstaller();
        rapporteur.resetForTests();
        StandInSessionFixture::TearDown();
    }
    std::vector<std::string> queuedMessages()
    {
        std::vector<std::string> out;
        for (const Json &r : RapporteurErreurs::fileEnAttente())
            out.push_back(r["message"].get<std::string>());
        return out;
    }
    std::size_t posts() { return logged("/api/v1/erreurs-client/").size(); }
};

TEST(RapporteurErreursBruit, NoiseByKindOfError)
{
    using R = RapporteurErreurs;
    struct Row {
        QString type;
        const char *message;
        bool noise;
    } rows[] = {
        {R::kTypeSocket, "anything", true},
        {R::kTypeTls, "handshake", true},
        {R::kTypeDelai, "", true},
        {R::kTypeReseau, "Connection RESET by peer", true},
        {R::kTypeReseau, "Failed host lookup: 'x'", true},
        {R::kTypeReseau, "invalid header", false},
        {QStringLiteral("std::runtime_error"), "connection reset by peer", false},
        {R::kTypeCanal, "PlatformException(Code: -128)", true},
        {R::kTypeCanal, "Code: -1280", false},
        {R::kTypeCanal, "mediaStreamTrackSetFocusPointFailed", true},
        {R::kTypeCanal, "mediastreamtracksetfocuspointfailed", false},
        {R::kTypeHttp, "Receive timeout after 30 s", true},
        {R::kTypeHttp, "request CANCELLED", true},
        {R::kTypeHttp, "bad response 500", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(R::estDuBruit(r.type, QString::fromUtf8(r.message)), r.noise)
            << r.type.toStdString() << " " << r.message;
}

TEST_F(RapporteurErreursTest, DistinctErrorsOnceCutToSizeAndTheLastTwenty)
{
    rapporteur.signaler("std::logic_error", "a");
    rapporteur.signaler("std::logic_error", "a");
    rapporteur.signaler(RapporteurErreurs::kTypeReseau, "connection reset");
    rapporteur.signaler("std::runtime_error", "connection reset");
    EXPECT_EQ(queuedMessages(), (std::vector<std::string>{"a", "connection reset"}));

    rapporteur.signaler("std::runtime_error", QString(1500, QLatin1Char('m')),
                        QString(9000, QLatin1Char('p')));
    const Json last = RapporteurErreurs::fileEnAttente().back();
    EXPECT_EQ(last["message"].get<std::string>().size(), 1000u);
    EXPECT_EQ(last["pile"].get<std::string>().size(), 8000u);
    EXPECT_EQ(last["app_version"], "1.0.1+67");

    for (int i = 0; i < 25; ++i)
        rapporteur.signaler("std::runtime_error", QStringLiteral("e%1").arg(i));
    const std::vector<std::string> q = queuedMessages();
    ASSERT_EQ(q.size(), 20u);
    EXPECT_EQ(q.front(), "e5");
    EXPECT_EQ(q.back(), "e24");

    PreferencesStore::instance().setString(RapporteurErreurs::kCleFile, "{pas du json");
    rapporteur.signaler("std::runtime_error", "après");
    EXPECT_EQ(queuedMessages(), std::vector<std::string>{"après"});
}

TEST_F(RapporteurErreursTest, QueueKeptAcrossRestartAndSentThreeSecondsAfterSignIn)
{
    rapporteur.signaler("std::runtime_error", "avant le redémarrage");
    clock.advance(5000);  // nobody signed in: nothing goes out
    EXPECT_EQ(posts(), 0u);

    reopenPreferences();  // a new launch
    rapporteur.resetForTests();
    rapporteur.installer();
    signIn(1);
    clock.advance(2999);
    test::pumpEvents();
    EXPECT_EQ(posts(), 0u);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([this]() { return RapporteurErreurs::fileEnAttente().empty(); }));
    const std::vector<Json> sent = logged("/api/v1/erreurs-client/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    EXPECT_EQ(sent[0]["body"]["plateforme"], "mobile");
    EXPECT_EQ(sent[0]["body"]["rapports"][0]["message"], "avant le redémarrage");

    // A critical message of the toolkit is reported and still printed.
    qCritical("échec du dessin de la page");
    EXPECT_EQ(RapporteurErreurs::fileEnAttente().size(), 1u);
}

TEST_F(RapporteurErreursTest, WhatAFailedSendDoesToTheQueue)
{
    signIn(1);
    struct Row {
        const char *name;
        Json fault;  // null: the server is unreachable
        bool emptied;
    };
    const std::vector<Row> rows = {
        {"400: the service will never take them",
         {{"kind", "refusal"}, {"status", 400}, {"body", {{"detail", "non"}}}},
         true},
        {"429: kept",
         {{"kind", "refusal"}, {"status", 429}, {"body", {{"detail", "plus tard"}}}},
         false},
        {"503: kept",
         {{"kind", "refusal"}, {"status", 503}, {"body", {{"detail", "panne"}}}},
         false},
        {"no network: kept", nullptr, false},
    };
    int i = 0;
    for (const Row &row : rows) {
        PreferencesStore::instance().remove(RapporteurErreurs::kCleFile);
        rapporteur.signaler("std::runtime_error", QStringLiteral("erreur %1").arg(++i));
        if (row.fault.is_null()) {
            useServer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        } else {
            Json fault = row.fault;
            fault["path_prefix"] = "/api/v1/erreurs-client/";
            service->addFault(fault);
        }
        runTask(rapporteur.envoyer());
        EXPECT_EQ(RapporteurErreurs::fileEnAttente().empty(), row.emptied) << row.name;
    }
}

}  // namespace
}  // namespace brivo
