#include "app/bureau/appel_entrant.h"

#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/window_root_test_support.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

struct SonnerieTest final : SonnerieAppel {
    explicit SonnerieTest(int *actives) : actives_(actives) {}
    void jouer() override { ++*actives_; }
    void arreter() override { --*actives_; }
    int *actives_;
};

class AppelEntrantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock_);
        BrivoMotion::setReduced(true);
        root_ = test::fenetreAccueil();
        QWidget *ctx = root_.get();
        AppelEntrantMac::setContexte([ctx]() { return ctx; });
        AppelEntrantMac::setMontrer([this]() -> QCoro::Task<void> {
            ++montrees_;
            co_return;
        });
        AppelEntrantMac::setSonnerie(
            [this]() { return std::make_unique<SonnerieTest>(&sonneries_); });
    }
    void TearDown() override
    {
        if (auto id = AppelEntrantMac::appelEnCours())
            AppelEntrantMac::fermer(*id);
        test::pumpEvents();
        AppelEntrantMac::setContexte(nullptr);
        AppelEntrantMac::setMontrer(nullptr);
        AppelEntrantMac::setSonnerie(nullptr);
        root_.reset();
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }

    // Starts a ring; the flags tell which action ran.
    QCoro::Task<void> sonner(QString id, bool video, QString titre = QStringLiteral("Alice Martin"))
    {
        AppelEntrantMac::Action oui = [this]() -> QCoro::Task<void> {
            ++acceptes_;
            co_return;
        };
        AppelEntrantMac::Action non = [this]() -> QCoro::Task<void> {
            ++refuses_;
            co_return;
        };
        QString contenu =
            video ? QStringLiteral("Appel vidéo entrant") : QStringLiteral("Appel entrant");
        co_await AppelEntrantMac::sonner(std::move(id), std::move(oui), std::move(non),
                                         std::move(contenu), std::move(titre), video);
    }

    static void settle()
    {
        if (auto *f = qobject_cast<OverlaySheet *>(AppelEntrantMac::feuille()))
            f->finishTransition();
        test::pumpEvents();
    }
    BrivoButton *bouton(const char *nom)
    {
        QWidget *f = AppelEntrantMac::feuille();
        return f ? f->findChild<BrivoButton *>(QString::fromLatin1(nom)) : nullptr;
    }

    FakeClock clock_;
    std::unique_ptr<WindowRoot> root_;
    int montrees_ = 0, sonneries_ = 0, acceptes_ = 0, refuses_ = 0;
};

TEST_F(AppelEntrantTest, AnswersRunTheirActionOnceAndStopTheRingtone)
{
    for (const bool accepter : {true, false}) {
        acceptes_ = refuses_ = 0;
        auto appel = sonner(QStringLiteral("a1"), false);
        test::pumpEvents();
        ASSERT_TRUE(bouton("accepter"));
        EXPECT_EQ(bouton("accepter")->state().label, AppelEntrantMac::kDecrocher);
        EXPECT_EQ(sonneries_, 1);
        settle();
        if (accepter)
            test::saveScreenshot(root_.get(), QStringLiteral("appel_entrant_audio"));
        test::click(bouton(accepter ? "accepter" : "refuser"));
        test::runTask(std::move(appel));
        EXPECT_EQ(acceptes_, accepter ? 1 : 0);
        EXPECT_EQ(refuses_, accepter ? 0 : 1);
        EXPECT_EQ(sonneries_, 0);
        EXPECT_FALSE(AppelEntrantMac::appelEnCours());
    }
    EXPECT_EQ(montrees_, 2);
}

TEST_F(AppelEntrantTest, TimeoutHangUpAndOtherCallsRunNoAction)
{
    auto premier = sonner(QStringLiteral("a1"), true);
    test::pumpEvents();
    // A second call while the first rings is dropped; closing another id changes nothing.
    auto second = sonner(QStringLiteral("a2"), false);
    test::runTask(std::move(second));
    AppelEntrantMac::fermer(QStringLiteral("a2"));
    EXPECT_EQ(AppelEntrantMac::appelEnCours(), QStringLiteral("a1"));
    EXPECT_EQ(sonneries_, 1);
    EXPECT_EQ(bouton("accepter")->state().label, AppelEntrantMac::kRejoindre);

    clock_.advance(AppelEntrantMac::kSonnerieMs - 1);
    EXPECT_TRUE(AppelEntrantMac::appelEnCours());
    clock_.advance(1);
    test::runTask(std::move(premier));
    EXPECT_FALSE(AppelEntrantMac::appelEnCours());
    EXPECT_EQ(sonneries_, 0);

    // The caller hangs up while the sheet is shown.
    auto troisieme = sonner(QStringLiteral("a3"), false);
    test::pumpEvents();
    AppelEntrantMac::fermer(QStringLiteral("a3"));
    test::runTask(std::move(troisieme));
    EXPECT_EQ(acceptes_ + refuses_, 0);
    EXPECT_EQ(sonneries_, 0);
    test::waitUntil([]() { return AppelEntrantMac::feuille() == nullptr; });
}

TEST_F(AppelEntrantTest, VisioAcceptReachesTheHandlerAndRefusalSendsNothing)
{
    QStringList recus;
    auto init = VisioCallkitService::instance().init(
        [&recus](QStringList hotes, QString id, QString titre) {
            recus << id << titre << QString::number(hotes.size());
        });
    test::runTask(std::move(init));
    auto appel = VisioCallkitService::instance().showIncomingVisioCall(
        QStringLiteral("42"), QStringLiteral("Point hebdo"));
    test::pumpEvents();
    EXPECT_EQ(AppelEntrantMac::appelEnCours(), QStringLiteral("visio-42"));
    settle();
    test::saveScreenshot(root_.get(), QStringLiteral("appel_entrant_visio"));
    test::click(bouton("refuser"));
    test::runTask(std::move(appel));
    EXPECT_TRUE(recus.isEmpty());

    auto encore = VisioCallkitService::instance().showIncomingVisioCall(
        QStringLiteral("42"), QStringLiteral("Point hebdo"));
    test::pumpEvents();
    test::click(bouton("accepter"));
    test::runTask(std::move(encore));
    EXPECT_EQ(recus, (QStringList{QStringLiteral("42"), QStringLiteral("Point hebdo"),
                                  QStringLiteral("0")}));
    auto jeton = VisioCallkitService::instance().jetonCetAppareil();
    EXPECT_FALSE(test::runTask(std::move(jeton)));
}

}  // namespace
}  // namespace brivo
