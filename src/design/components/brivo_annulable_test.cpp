#include "design/components/brivo_annulable.h"

#include "core/api/brivo_api_error.h"
#include "core/services/clock.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "design/kit/window_root_test_support.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

class AnnulableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        BrivoMotion::setReduced(true);
        BrivoAnnulation::instance().vider();
        root = test::fenetreAccueil();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoAnnulation::instance().vider();
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    // The toast on screen, if any.
    [[nodiscard]] BrivoToast *toast() const
    {
        test::pumpEvents();
        for (BrivoToast *t : root->findChildren<BrivoToast *>())
            if (!t->isHiding())
                return t;
        return nullptr;
    }
    FakeClock clock;
    std::unique_ptr<WindowRoot> root;
};

QCoro::Task<> reussit(int *compteur)
{
    ++*compteur;
    co_return;
}

QCoro::Task<> echoue(QString message)
{
    throw BrivoApiError(500, QStringLiteral("erreur"), std::move(message));
    co_return;
}

}  // namespace

TEST_F(AnnulableTest, SuccessRegistersTheGestureAndItsToastUndoesExactlyIt)
{
    auto faits = std::make_shared<int>(0);
    auto defaits = std::make_shared<int>(0);
    GesteAnnulable::Action annuler = [defaits]() { return reussit(defaits.get()); };
    GesteAnnulable::Action action = [faits]() { return reussit(faits.get()); };
    const bool ok = test::runTask(BrivoAnnulable::executer(root.get(), annuler, action,
                                                           QStringLiteral("Supprimer la facture"),
                                                           QStringLiteral("Facture supprimée.")));
    EXPECT_TRUE(ok);
    EXPECT_EQ(*faits, 1);
    BrivoAnnulation &registre = BrivoAnnulation::instance();
    EXPECT_EQ(registre.gesteAnnuler(), QStringLiteral("Supprimer la facture"));

    BrivoToast *shown = toast();
    ASSERT_NE(shown, nullptr);  // a success with an undo button is drawn
    EXPECT_EQ(shown->message(), QStringLiteral("Facture supprimée."));
    EXPECT_EQ(shown->durationMs(), 6000);

    // A later gesture sits on top; the toast still undoes its own.
    (void)registre.inscrire(QStringLiteral("Archiver le client"), annuler, action);
    shown->triggerAction();
    ASSERT_TRUE(test::waitUntil([defaits]() { return *defaits == 1; }));
    EXPECT_EQ(registre.gesteAnnuler(), QStringLiteral("Archiver le client"));
    EXPECT_EQ(registre.gesteRetablir(), QStringLiteral("Supprimer la facture"));
}

TEST_F(AnnulableTest, FailuresShowTheirTextOrTheFallback)
{
    struct Row {
        const char *name;
        QString serveur;  // the error's display text
        QString attendu;
    };
    const Row rows[] = {
        {"server text", QStringLiteral("Facture verrouillée."),
         QStringLiteral("Facture verrouillée.")},
        {"no text", QString(), QStringLiteral("L’action n’a pas abouti.")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString message = r.serveur;
        GesteAnnulable::Action action = [message]() { return echoue(message); };
        GesteAnnulable::Action annuler = []() { return echoue(QString()); };
        const bool ok = test::runTask(BrivoAnnulable::executer(
            root.get(), annuler, action, QStringLiteral("Supprimer"), QStringLiteral("Fait.")));
        EXPECT_FALSE(ok);
        EXPECT_EQ(BrivoAnnulation::instance().tailleAnnuler(), 0);  // nothing registered
        BrivoToast *shown = toast();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->message(), r.attendu);
    }
}

TEST_F(AnnulableTest, FailedUndoShowsAnError)
{
    auto faits = std::make_shared<int>(0);
    GesteAnnulable::Action action = [faits]() { return reussit(faits.get()); };
    GesteAnnulable::Action annuler = []() { return echoue(QString()); };
    ASSERT_TRUE(test::runTask(BrivoAnnulable::executer(
        root.get(), annuler, action, QStringLiteral("Supprimer"), QStringLiteral("Supprimé."))));
    BrivoToast *shown = toast();
    ASSERT_NE(shown, nullptr);
    shown->triggerAction();
    ASSERT_TRUE(test::waitUntil([this]() {
        BrivoToast *t = toast();
        return t && t->message() == QStringLiteral("Impossible d’annuler.");
    }));
    EXPECT_EQ(BrivoAnnulation::instance().tailleAnnuler(), 0);
    EXPECT_FALSE(BrivoAnnulation::instance().occupe());
}
