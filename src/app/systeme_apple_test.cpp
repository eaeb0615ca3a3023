#include "app/systeme_apple.h"

#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/session/app_session.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

class SystemeAppleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge);
        CanalMac::setMessagerie(&paire.appEnd());
        SystemeApple::instance().reinitialiser();
        SystemeApple::instance().setHoteActif(
            []() { return std::optional<QString>(QStringLiteral("acme.brivo.fr")); });
        natif.answer(QStringLiteral("spotlightIndexer"), ChannelValue())
            .answer(QStringLiteral("spotlightVider"), ChannelValue());
        natif.answer(QStringLiteral("effacerInstantane"), ChannelValue());
        connecter(7);
    }
    void TearDown() override
    {
        SystemeApple::instance().reinitialiser();
        AppSession::instance().setUser(std::nullopt);
        CanalMac::setMessagerie(nullptr);
        Clock::setInstance(nullptr);
    }
    static void connecter(std::int64_t id)
    {
        UserModel u;
        u.id = id;
        u.isStaff = true;
        u.json = Json{{"id", id}};
        AppSession::instance().setUser(u);
    }
    std::vector<ChannelValue> appels(const char *methode)
    {
        test::pumpEvents();
        std::vector<ChannelValue> v;
        for (const MethodCall &c : natif.callsOf(QString::fromLatin1(methode)))
            v.push_back(c.arguments);
        return v;
    }

    FakeClock horloge;
    LocalMessengerPair paire;
    FakeMethodHandler natif{&paire.runnerEnd(), SystemeApple::kCanal};
};

TEST_F(SystemeAppleTest, RowsAreSentInOneBatchOfAtMost200AfterTwoSeconds)
{
    Json lignes = Json::array();
    for (int i = 1; i <= 250; ++i)
        lignes.push_back(Json{{"id", i}, {"nom", "Société " + std::to_string(i)}});
    SystemeApple &s = SystemeApple::instance();
    test::runTask(s.demarrer());
    s.surLignes(QStringLiteral("crm/societes"), lignes);
    s.surLignes(QStringLiteral("crm/societes"),
                Json::array({Json{{"id", 1}, {"nom", "Société 1 bis"}}}));
    horloge.advance(SystemeApple::kAttenteIndexMs - 1);
    EXPECT_TRUE(appels("spotlightIndexer").empty());
    horloge.advance(1);
    const auto lots = appels("spotlightIndexer");
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0]["domaine"], ChannelValue("brivo.acme_brivo_fr.u7"));
    const ChannelList items = lots[0]["items"].toList();
    ASSERT_EQ(items.size(), 200u);
    EXPECT_EQ(items[0]["titre"], ChannelValue("Société 1 bis"));  // same link: replaced in place
    EXPECT_EQ(s.enAttente(), 0u);

    // Another user on the same server: the previous user's items go.
    connecter(8);
    EXPECT_EQ(
        appels("spotlightVider"),
        std::vector<ChannelValue>{ChannelValue::map({{"domaine", "brivo.acme_brivo_fr.u7"}})});
    EXPECT_EQ(appels("effacerInstantane").size(), 1u);
}

TEST_F(SystemeAppleTest, ForgettingClearsTheRightDomains)
{
    SystemeApple &s = SystemeApple::instance();
    test::runTask(s.oublierInstance(QStringLiteral("autre.fr")));
    test::runTask(s.oublierTout());
    test::runTask(s.oublierSession());
    EXPECT_EQ(
        appels("spotlightVider"),
        (std::vector<ChannelValue>{ChannelValue::map({{"domaine", "brivo.autre_fr"}}),
                                   ChannelValue::map({{"domaine", ChannelValue()}}),
                                   ChannelValue::map({{"domaine", "brivo.acme_brivo_fr.u7"}})}));
    s.setHoteActif([]() { return std::optional<QString>(); });
    test::runTask(s.oublierSession());
    EXPECT_EQ(appels("spotlightVider").size(), 3u);  // no host known: nothing more to clear
}

TEST_F(SystemeAppleTest, PendingLinkAtStartThenLinksAsTheyCome)
{
    natif.answer(QStringLiteral("pret"), ChannelValue())
        .answer(QStringLiteral("lienEnAttente"), ChannelValue("dadididi://action/note"));
    std::vector<QUrl> ouverts;
    SystemeApple::instance().setOuvrirLien([&ouverts](const QUrl &u) { ouverts.push_back(u); });
    test::runTask(SystemeApple::instance().demarrer());
    MethodChannel runner(SystemeApple::kCanal, &paire.runnerEnd());
    test::runTask(
        runner.invokeMethod(QStringLiteral("ouvrir"), QStringLiteral("dadididi://admin/chat/")));
    test::runTask(runner.invokeMethod(QStringLiteral("ouvrir"), 3));
    EXPECT_EQ(ouverts, (std::vector<QUrl>{QUrl(QStringLiteral("dadididi://action/note")),
                                          QUrl(QStringLiteral("dadididi://admin/chat/"))}));
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

TEST_F(SystemeAppleTest, HomeSnapshotIsWrittenOnceAfterABurstAndKeepsAFreshCalendar)
{
    natif.answer(QStringLiteral("ecrireInstantane"), ChannelValue());
    SystemeApple &s = SystemeApple::instance();
    test::runTask(s.demarrer());
    auto ecrits = [this]() {
        std::vector<Json> v;
        for (const ChannelValue &a : appels("ecrireInstantane")) {
            const auto doc = parseJson(a["json"].toString().toUtf8());
            EXPECT_TRUE(doc.has_value());
            v.push_back(doc ? *doc : Json());
        }
        return v;
    };
    TableauAccueil accueil;
    accueil.journee.push_back(
        {QStringLiteral("event"), QStringLiteral("Réunion chantier"), {}, QStringLiteral("10h00")});
    accueil.prenom = QStringLiteral("Léa");
    accueil.projet = QStringLiteral("Chantier Nord");
    s.surAccueil(accueil, Json{{"chiffres_widget", Json::array()}});
    horloge.advance(300);
    accueil.prenom.clear();
    s.surAccueil(accueil, Json::object());
    horloge.advance(SystemeApple::kAttenteEcritureMs - 1);
    EXPECT_TRUE(ecrits().empty());
    horloge.advance(1);
    auto docs = ecrits();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]["projet"], "Chantier Nord");
    EXPECT_FALSE(docs[0].contains("prenom"));  // the last home load gave none
    EXPECT_TRUE(docs[0]["chiffres"].is_null());
    EXPECT_EQ(docs[0]["agenda"]["items"][0]["titre"], "Réunion chantier");

    // The calendar's agenda stands over home loads for 30 minutes.
    GroupeProchains groupe{QStringLiteral("Demain"), false, {}};
    groupe.elements.push_back({QStringLiteral("event"), QStringLiteral("Visite client")});
    s.surProchains({groupe});
    horloge.advance(SystemeApple::kAgendaFraisS * 1000);
    s.surAccueil(accueil, Json::object());
    horloge.advance(SystemeApple::kAttenteEcritureMs);
    docs = ecrits();
    ASSERT_EQ(docs.size(), 3u);  // the calendar's update, then the home load
    EXPECT_EQ(docs.back()["agenda"]["items"][0]["titre"], "Visite client");
    horloge.advance(1000);
    s.surAccueil(accueil, Json::object());
    horloge.advance(SystemeApple::kAttenteEcritureMs);
    docs = ecrits();
    ASSERT_EQ(docs.size(), 4u);
    EXPECT_EQ(docs.back()["agenda"]["items"][0]["titre"], "Réunion chantier");

    // Unchanged conversations write nothing.
    const std::size_t avant = ecrits().size();
    s.surConversations({{QStringLiteral("Équipe"), std::nullopt, 2, true, 4}}, 2);
    horloge.advance(SystemeApple::kAttenteEcritureMs);
    s.surConversations({{QStringLiteral("Équipe"), std::nullopt, 2, true, 4}}, 2);
    horloge.advance(SystemeApple::kAttenteEcritureMs);
    EXPECT_EQ(ecrits().size(), avant + 1);

    // Another user on the same server: the snapshot goes before the new user's data arrives.
    connecter(9);
    EXPECT_FALSE(s.etat());
    EXPECT_EQ(appels("effacerInstantane").size(), 1u);
    const auto vides = appels("spotlightVider");
    ASSERT_EQ(vides.size(), 1u);
    EXPECT_EQ(vides[0]["domaine"], ChannelValue("brivo.acme_brivo_fr.u7"));
}

}  // namespace
}  // namespace brivo
