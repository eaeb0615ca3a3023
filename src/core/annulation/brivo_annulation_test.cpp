// The undo registry: its bounds, the two stacks, the busy guard and the reset on a change of
// server or user.

#include "core/annulation/brivo_annulation.h"

#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "testing/brivo_test.h"

#include <QSignalSpy>

namespace brivo {
namespace {

using test::runTask;

class AnnulationTest : public ::testing::Test {
protected:
    FakeClock clock;
    QStringList journal;

    void SetUp() override
    {
        Clock::setInstance(&clock);
        AppSession::instance().setUser(std::nullopt);
        ActiveServerState::instance().reset();
    }
    void TearDown() override
    {
        AppSession::instance().setUser(std::nullopt);
        ActiveServerState::instance().reset();
        Clock::setInstance(nullptr);
    }

    // An action that logs itself after `ms` of fake time, failing when asked.
    GesteAnnulable::Action action(QString nom, std::int64_t ms = 0, bool echoue = false)
    {
        return [this, nom, ms, echoue]() -> QCoro::Task<> {
            if (ms > 0)
                co_await delay(ms);
            if (echoue)
                throw std::runtime_error("refusé");
            journal << nom;
        };
    }
    Geste inscrire(BrivoAnnulation &r, const QString &nom)
    {
        return r.inscrire(nom, action(QStringLiteral("-") + nom),
                          action(QStringLiteral("+") + nom));
    }
};

TEST_F(AnnulationTest, StacksAreBoundedAndRedoIsForgottenByANewGesture)
{
    BrivoAnnulation r;
    for (int i = 1; i <= 31; ++i)
        inscrire(r, QString::number(i));
    EXPECT_EQ(r.tailleAnnuler(), 30);
    EXPECT_EQ(r.libelleAnnuler(), QStringLiteral("Annuler 31"));

    EXPECT_TRUE(runTask(r.annuler()));
    EXPECT_TRUE(runTask(r.annuler()));
    EXPECT_TRUE(runTask(r.retablir()));
    EXPECT_EQ(journal, (QStringList{"-31", "-30", "+30"}));
    EXPECT_EQ(r.libelleRetablir(), QStringLiteral("Rétablir 31"));
    inscrire(r, QStringLiteral("nouveau"));
    EXPECT_FALSE(r.peutRetablir());
    EXPECT_EQ(r.libelleRetablir(), QStringLiteral("Rétablir"));

    // Undo everything: the first registered gesture was dropped, so 30 remain after "nouveau".
    int annules = 0;
    while (runTask(r.annuler()))
        ++annules;
    EXPECT_EQ(annules, 30);
    EXPECT_FALSE(journal.contains(QStringLiteral("-1")));
}

TEST_F(AnnulationTest, LabelsAndGesturesUndoneOnce)
{
    struct Cas {
        QString verbe;
        std::optional<QString> geste;
        QString attendu;
    };
    for (const Cas &c :
         {Cas{"Annuler", QString(), "Annuler"}, Cas{"Rétablir", std::nullopt, "Rétablir"},
          Cas{"Annuler", QString("Archiver"), "Annuler Archiver"}})
        EXPECT_EQ(BrivoAnnulation::libelle(c.verbe, c.geste), c.attendu);

    BrivoAnnulation r;
    Geste a = inscrire(r, QStringLiteral("a"));
    inscrire(r, QStringLiteral("b"));
    EXPECT_TRUE(runTask(r.annulerGeste(a)));   // from the middle of the stack
    EXPECT_FALSE(runTask(r.annulerGeste(a)));  // no longer there: nothing runs
    EXPECT_EQ(journal, QStringList{"-a"});
    EXPECT_EQ(r.gesteAnnuler(), QStringLiteral("b"));
}

TEST_F(AnnulationTest, BusyWhileAnActionRunsAndFailuresAreNotPutBack)
{
    BrivoAnnulation r;
    r.inscrire(QStringLiteral("lent"), action(QStringLiteral("-lent"), 500),
               action(QStringLiteral("+lent")));
    r.inscrire(QStringLiteral("x"), action(QStringLiteral("-x"), 500),
               action(QStringLiteral("+x")));
    auto enCours = r.annuler();
    EXPECT_TRUE(r.occupe());
    EXPECT_FALSE(r.peutAnnuler());
    EXPECT_FALSE(runTask(r.annuler()));
    EXPECT_FALSE(runTask(r.retablir()));
    clock.advance(500);
    EXPECT_TRUE(runTask(std::move(enCours)));
    EXPECT_TRUE(r.peutAnnuler());
    EXPECT_TRUE(r.peutRetablir());

    r.inscrire(QStringLiteral("casse"), action(QStringLiteral("-casse"), 0, true),
               action(QStringLiteral("+casse")));
    QSignalSpy spy(&r, &BrivoAnnulation::changed);
    EXPECT_THROW(runTask(r.annuler()), std::runtime_error);
    EXPECT_EQ(spy.count(), 2);  // busy, then idle again
    EXPECT_FALSE(r.occupe());
    EXPECT_EQ(r.gesteAnnuler(), QStringLiteral("lent"));
    EXPECT_FALSE(r.peutRetablir());
}

TEST_F(AnnulationTest, ForgottenWhenTheServerOrTheUserChanges)
{
    BrivoAnnulation r;
    QSignalSpy spy(&r, &BrivoAnnulation::changed);
    auto user = [](std::int64_t id, const char *nom) {
        UserModel u;
        u.id = id;
        u.json = Json{{"id", id}, {"first_name", nom}};
        return u;
    };
    ActiveServerState::instance().setActiveServerId(QStringLiteral("srv-a"));
    AppSession::instance().setUser(user(7, "Léa"));
    inscrire(r, QStringLiteral("a"));
    spy.clear();

    // Same server, same id, another record: kept.
    AppSession::instance().setUser(user(7, "Léa M."));
    EXPECT_EQ(r.tailleAnnuler(), 1);
    // Another server: forgotten, one notification.
    ActiveServerState::instance().setActiveServerId(QStringLiteral("srv-b"));
    AppSession::instance().setUser(user(7, "Léa"));
    EXPECT_EQ(r.tailleAnnuler(), 0);
    EXPECT_EQ(spy.count(), 1);
    // Another user, then signing out.
    inscrire(r, QStringLiteral("b"));
    AppSession::instance().setUser(user(8, "Max"));
    EXPECT_EQ(r.tailleAnnuler(), 0);
    inscrire(r, QStringLiteral("c"));
    spy.clear();
    AppSession::instance().setUser(std::nullopt);
    EXPECT_EQ(r.tailleAnnuler(), 0);
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
}  // namespace brivo
