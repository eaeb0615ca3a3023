// The data-changed bus on the fake clock: debounce per subscription, "*" matching, the
// return from a long absence and the screen reload helper.

#include "core/realtime/donnees_modifiees.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

class DonneesModifieesTest : public ::testing::Test {
protected:
    FakeClock clock;
    DonneesModifiees &bus = DonneesModifiees::instance();
    std::vector<std::int64_t> calls;  // fake time of each callback

    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override
    {
        CycleDeVie::instance().publier(EtatCycleDeVie::resumed);
        Clock::setInstance(nullptr);
    }
    std::function<void()> record()
    {
        return [this]() { calls.push_back(clock.elapsedMs()); };
    }
};

TEST_F(DonneesModifieesTest, MatchingAndDebounce)
{
    struct Row {
        const char *name;
        QSet<QString> listens;
        std::vector<std::pair<std::int64_t, QSet<QString>>> emitted;  // (time, modules)
        std::vector<std::int64_t> expected;
    };
    const std::vector<Row> rows = {
        {"burst gives one call 400 ms after the last",
         {"crm"},
         {{0, {"crm"}}, {100, {"crm"}}, {300, {"crm"}}},
         {700}},
        {"star signal reaches every subscriber", {"kanban"}, {{0, {"*"}}}, {400}},
        {"star subscriber hears any module", {"*"}, {{0, {"website"}}}, {400}},
        {"other module never calls", {"website"}, {{0, {"crm"}}}, {}},
        {"one common key is enough", {"crm", "billing"}, {{0, {"shop", "billing"}}}, {400}},
        {"signals 400 ms apart call twice", {"crm"}, {{0, {"crm"}}, {400, {"crm"}}}, {400, 800}},
        {"empty signal is ignored", {"*"}, {{0, {}}}, {}},
    };
    for (const Row &row : rows) {
        calls.clear();
        const std::int64_t start = clock.elapsedMs();
        AbonnementDonnees sub = bus.ecouter(row.listens, record());
        std::int64_t at = 0;
        for (const auto &[t, modules] : row.emitted) {
            clock.advance(t - at);
            at = t;
            bus.signaler(modules);
        }
        clock.advance(2000);
        std::vector<std::int64_t> got;
        for (std::int64_t c : calls)
            got.push_back(c - start);
        EXPECT_EQ(got, row.expected) << row.name;
        sub.cancel();
    }
}

TEST_F(DonneesModifieesTest, EachSubscriptionHasItsOwnTimerAndPauseHoldsSignals)
{
    int a = 0, b = 0;
    AbonnementDonnees first = bus.ecouter({"crm"}, [&a]() { ++a; });
    AbonnementDonnees second = bus.ecouter({"crm"}, [&b]() { ++b; });
    second.pause();
    bus.signaler({"crm"});
    clock.advance(400);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    second.resume();
    clock.advance(400);
    EXPECT_EQ(b, 1);
    first.cancel();
    second.cancel();
    bus.signaler({"crm"});
    clock.advance(1000);
    EXPECT_EQ(a + b, 2);
}

TEST_F(DonneesModifieesTest, LongAbsenceSignalsEverything)
{
    struct Row {
        const char *name;
        std::vector<EtatCycleDeVie> away;
        std::int64_t absentMs;
        int expected;
    };
    const std::vector<Row> rows = {
        {"29 s hidden", {EtatCycleDeVie::hidden}, 29000, 0},
        {"31 s hidden", {EtatCycleDeVie::hidden}, 31000, 1},
        {"paused then hidden counts from the first",
         {EtatCycleDeVie::paused, EtatCycleDeVie::hidden},
         30000,
         1},
        {"inactive alone never signals", {EtatCycleDeVie::inactive}, 60000, 0},
    };
    for (const Row &row : rows) {
        std::vector<QSet<QString>> seen;
        QObject context;
        QObject::connect(&bus, &DonneesModifiees::flux, &context,
                         [&seen](const QSet<QString> &m) { seen.push_back(m); });
        for (std::size_t i = 0; i < row.away.size(); ++i) {
            CycleDeVie::instance().publier(row.away[i]);
            if (i == 0)
                clock.advance(row.absentMs);
        }
        CycleDeVie::instance().publier(EtatCycleDeVie::resumed);
        ASSERT_EQ(int(seen.size()), row.expected) << row.name;
        if (row.expected) {
            EXPECT_EQ(seen.front(), QSet<QString>{"*"}) << row.name;
        }
    }
}

TEST_F(DonneesModifieesTest, ClosedScreenNeverReloads)
{
    int reloads = 0;
    {
        auto screen = std::make_unique<QObject>();
        RelectureAuto relecture(screen.get());
        relecture.relireQuandModifie({"kanban"}, [&reloads]() { ++reloads; });
        relecture.relireQuandModifie({"calendar"}, [&reloads]() { ++reloads; });
        EXPECT_EQ(relecture.count(), 2u);
        bus.signaler({"kanban", "calendar"});
        clock.advance(400);
        EXPECT_EQ(reloads, 2);
        bus.signaler({"kanban"});
        clock.advance(200);
        screen.reset();  // closed within 400 ms of the signal
    }
    clock.advance(1000);
    EXPECT_EQ(reloads, 2);
}

TEST(DonneesModifieesFrame, ModulesTakenAsTextWithoutDuplicates)
{
    EXPECT_EQ(DonneesModifiees::modulesDe(
                  Json::parse(R"({"type":"donnees.modifiees","modules":["crm",3,"crm"]})")),
              (QSet<QString>{"crm", "3"}));
    EXPECT_TRUE(
        DonneesModifiees::modulesDe(Json::parse(R"({"type":"donnees.modifiees"})")).isEmpty());
    EXPECT_TRUE(
        DonneesModifiees::modulesDe(Json::parse(R"({"type":"donnees.modifiees","modules":"crm"})"))
            .isEmpty());
}

}  // namespace
}  // namespace brivo
