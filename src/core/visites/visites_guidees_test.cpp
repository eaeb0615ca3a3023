#include "core/visites/visites_guidees.h"

#include "core/storage/preferences_store.h"
#include "core/storage/storage_test_support.h"
#include "core/visites/brivo_astuces.h"

#include <QFile>

#include <gtest/gtest.h>

namespace brivo {
namespace {

class VisitesTest : public test::StorageFixture {
protected:
    FakeClock clock;
    VisitesGuidees &v = VisitesGuidees::instance();
    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        v.reset();
        BrivoAstuces::reinitialiser();
        ActiveServerState::instance().setActiveServerId(QStringLiteral("srv/1 é"));
    }
    void TearDown() override
    {
        v.reset();
        BrivoAstuces::reinitialiser();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    // A store whose every write fails: its folder is a file.
    void magasinEnPanne()
    {
        const QString bloque = dir_.filePath(QStringLiteral("bloque"));
        QFile f(bloque);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(bloque + QStringLiteral("/preferences.json")));
    }
};

TEST_F(VisitesTest, ScopesAndTheSeenCycle)
{
    EXPECT_EQ(VisitesGuidees::_porteeEtat(), std::nullopt);
    EXPECT_TRUE(v.dejaVue(QStringLiteral("crm"))) << "signed out: seen";
    EXPECT_EQ(v.reinitialiser(), 0);
    signIn(7);
    EXPECT_EQ(VisitesGuidees::_porteeEtat(), QString("srv_1__|7"));
    ActiveServerState::instance().setWorkspace(QStringLiteral("12"));
    EXPECT_EQ(VisitesGuidees::_porteeCatalogueCourante(), QString("srv/1 é_7_12"));
    EXPECT_EQ(BrivoAstuces::_portee(), QString("srv_1__|7"));

    // A fresh install never plays: the see-again flag is off.
    EXPECT_FALSE(v.revoirDemande());
    EXPECT_FALSE(v.dejaVue(QStringLiteral("crm")));
    v.marquerVue(QStringLiteral("crm"));
    v.marquerVue(QStringLiteral("agenda"));
    EXPECT_TRUE(v.dejaVue(QStringLiteral("crm")));
    EXPECT_EQ(v.revoir(), 2);
    EXPECT_TRUE(v.revoirDemande());
    EXPECT_FALSE(v.dejaVue(QStringLiteral("crm")));
    // Another user on the same server keeps their own state.
    v.marquerVue(QStringLiteral("crm"));
    signIn(8);
    EXPECT_FALSE(v.dejaVue(QStringLiteral("crm")));
    EXPECT_FALSE(v.revoirDemande());
}

TEST_F(VisitesTest, StoreFailureMeansSeenForToursAndNoForTips)
{
    signIn(7);
    magasinEnPanne();
    EXPECT_EQ(v.revoir(), 0);
    EXPECT_FALSE(v.revoirDemande()) << "the see-again flag could not be kept";
    v.marquerVue(QStringLiteral("crm"));
    EXPECT_TRUE(v.dejaVue(QStringLiteral("agenda")))
        << "after a failed write every tour counts as seen";

    const auto oui = []() { return true; };
    EXPECT_TRUE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("a"), oui));
    BrivoAstuces::_noterMontree(QStringLiteral("/visio"));
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/kanban"), QStringLiteral("b"), oui))
        << "the time of the last tip could not be kept: no more tips";
}

TEST_F(VisitesTest, TipRationing)
{
    signIn(7);
    const auto oui = []() { return true; };
    const auto non = []() { return false; };
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("a"), non));
    EXPECT_TRUE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("a"), oui))
        << "a false condition records nothing";
    BrivoAstuces::_noterMontree(QStringLiteral("/visio"));
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("b"), oui))
        << "one tip per screen per run";
    clock.advance(BrivoAstuces::kEcartMs - 1);
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/kanban"), QStringLiteral("b"), oui))
        << "one tip every 24 hours";
    clock.advance(1);
    EXPECT_TRUE(BrivoAstuces::peutMontrer(QStringLiteral("/kanban"), QStringLiteral("b"), oui));
    BrivoAstuces::marquerVue(QStringLiteral("b"));
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/kanban"), QStringLiteral("b"), oui));
    BrivoAstuces::popover() = true;
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/kanban"), QStringLiteral("c"), oui));
    BrivoAstuces::reinitialiser();
    EXPECT_TRUE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("b"), oui))
        << "after forgetting, a seen tip may show at once";
    VisitesGuidees::setActives(false);
    EXPECT_FALSE(BrivoAstuces::peutMontrer(QStringLiteral("/visio"), QStringLiteral("b"), oui));
    VisitesGuidees::setActives(true);
}

TEST(VisitesCatalogueTest, DefinitionsNeedAKeyAndSteps)
{
    const Json j = Json::parse(R"({"results": [
        {"cle": "crm", "module": null, "etapes": [{"ancre": "a", "titre": 3, "texte": null}]},
        {"cle": "", "etapes": [{"ancre": "a"}]},
        {"cle": "vide", "etapes": []},
        {"cle": "sans"},
        7]})");
    const auto c = VisitesGuidees::lireCatalogue(j);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c.at("crm").etapes[0].titre, "3");
    EXPECT_EQ(c.at("crm").etapes[0].texte, "");
    EXPECT_TRUE(VisitesGuidees::lireCatalogue(Json::array()).empty());
}

}  // namespace
}  // namespace brivo
