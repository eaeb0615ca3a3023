#include "app/actions_systeme.h"

#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/toast_test_support.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

UserModel utilisateur(QStringList permissions)
{
    UserModel u;
    u.id = 5;
    u.isStaff = true;
    for (const QString &p : permissions)
        u.permissions.insert(p, true);
    return u;
}

// The router shown in a window, a signed-in user, and the features' entry points recorded.
class ActionsSystemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge_);
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppNav::crochets() = {};
        ActionsSysteme::cibles() = {};
        fenetre_.resize(900, 600);
        AppRouter::instance().view()->setParent(&fenetre_);
        AppRouter::instance().view()->resize(900, 600);
        fenetre_.show();
        auto &c = ActionsSysteme::cibles();
        c.nouvelleTache = [this](QWidget *, QString texte) -> QCoro::Task<void> {
            ouverts_ << QStringLiteral("tache:") + texte;
            co_return;
        };
        c.recherche = [this](QWidget *, QString texte) -> QCoro::Task<void> {
            ouverts_ << QStringLiteral("recherche:") + texte;
            co_return;
        };
        c.brouillon = [this](ConversationResume r, QString texte) -> QCoro::Task<void> {
            ouverts_ << QStringLiteral("brouillon:%1:").arg(r.id) + texte;
            co_return;
        };
        AppNav::crochets().entrepriseDedans = []() { return true; };
        AppNav::crochets().ouvrirAssistant = [this](QWidget *, const AppNav::OptionsIA &o,
                                                    std::optional<QRectF>) {
            ouverts_ << QStringLiteral("assistant:%1:%2").arg(o.question).arg(o.voix);
        };
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        AppRouter::oublierLien();
        AppNav::crochets() = {};
        ActionsSysteme::cibles() = {};
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    QString toast() { return test::toastAffiche(fenetre_); }
    // The action as the router hands it over, run to its end.
    void executer(const QString &location)
    {
        ActionsSysteme::executer(location);
        test::pumpEvents();
    }

    FakeClock horloge_;
    WindowRoot fenetre_;
    QStringList ouverts_;
};

TEST_F(ActionsSystemeTest, WaitsForASignedInUserThenRunsEachGesture)
{
    // Nobody signed in: kept as the pending location; an unknown gesture is dropped.
    const QString tache = QStringLiteral("/action/creer?quoi=tache&texte=Appeler+le+fournisseur");
    executer(QStringLiteral("/action/inconnu"));
    EXPECT_FALSE(AppRouter::lienARejouer());
    executer(tache);
    EXPECT_EQ(AppRouter::lienARejouer(), tache);

    AppSession::instance().setUser(utilisateur(
        {QStringLiteral("kanban"), QStringLiteral("ai_assistant"), QStringLiteral("crm")}));
    AppRouter::go(QStringLiteral("/accueil"));
    struct Cas {
        const char *location;
        const char *ouvert;  // what was opened, "" for nothing
        const char *toast;
    };
    const Cas cas[] = {
        {"/action/creer?quoi=tache&texte=Appeler+le+fournisseur", "tache:Appeler le fournisseur",
         ""},
        {"/action/sivane?voix=1", "assistant::1", ""},
        {"/action/sivane?question=Mon+CA&voix=1", "assistant:Mon CA:0", ""},
        {"/action/consulter?quoi=stock&texte=vis", "recherche:vis", ""},
        {"/action/consulter?quoi=impayees", "",
         "Ton rôle dans ce projet ne permet pas d’ouvrir les factures."},
        {"/action/creer?quoi=devis", "",
         "Ton rôle dans ce projet ne permet pas de créer un devis."},
        {"/action/scanner", "", "Ton rôle dans ce projet ne permet pas d’utiliser le Drive."},
    };
    for (const Cas &c : cas) {
        ouverts_.clear();
        executer(QString::fromUtf8(c.location));
        EXPECT_EQ(ouverts_.join(u','), QString::fromUtf8(c.ouvert)) << c.location;
        if (*c.toast) {
            EXPECT_EQ(toast(), QString::fromUtf8(c.toast)) << c.location;
        }
    }
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/accueil"));  // refusals open nothing
    // A feature that is not there: its module's page stands in.
    executer(QStringLiteral("/action/creer?quoi=client&texte=Brun"));
    EXPECT_TRUE(test::waitUntil([]() {
        return AppRouter::location() == QStringLiteral("/accueil/m/crm");
    })) << AppRouter::location().toStdString();
    AppRouter::go(QStringLiteral("/accueil"));

    // The assistant closed to the account: the search takes the question.
    AppSession::instance().setUser(utilisateur({}));
    ouverts_.clear();
    executer(QStringLiteral("/action/sivane?question=Mon+CA"));
    EXPECT_EQ(ouverts_, QStringList{QStringLiteral("recherche:Mon CA")});
    EXPECT_EQ(toast(),
              QStringLiteral("Sivane n’est pas ouverte à ton compte : voici la recherche."));
}

TEST_F(ActionsSystemeTest, MessageWaitsForTheChatStoreThenOpensTheConversation)
{
    AppSession::instance().setUser(utilisateur({QStringLiteral("messagerie")}));
    AppRouter::go(QStringLiteral("/accueil"));
    int lectures = 0;
    ActionsSysteme::cibles().conversations = [&lectures]() {
        // Empty for the first two reads, as while the chat store loads.
        return ++lectures <= 2
                   ? std::vector<ConversationResume>()
                   : std::vector<ConversationResume>{{QStringLiteral("Équipe Vente"), 3, true},
                                                     {QStringLiteral("Vente"), 4, true},
                                                     {QStringLiteral("Vente Sud"), 9, false, true}};
    };
    executer(QStringLiteral("/action/message?a=vente&texte=Je+serai+en+retard"));
    EXPECT_TRUE(ouverts_.isEmpty());
    horloge_.advance(ActionsSysteme::kAttenteConversationsMs * 2);
    EXPECT_TRUE(test::waitUntil([this]() { return !ouverts_.isEmpty(); }));
    EXPECT_EQ(ouverts_, QStringList{QStringLiteral("brouillon:4:Je serai en retard")});
    EXPECT_TRUE(test::waitUntil([]() {
        return AppRouter::location() == QStringLiteral("/groupe/4");
    })) << AppRouter::location().toStdString();

    // Nobody by that name: the conversation list with its chooser, and a toast.
    bool chooser = false;
    ActionsSysteme::cibles().nouvelleConversation = [&chooser]() { chooser = true; };
    executer(QStringLiteral("/action/message?a=Zo%C3%A9"));
    EXPECT_TRUE(chooser);
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/messagerie"));
    EXPECT_EQ(toast(), QStringLiteral("Je n’ai pas trouvé « Zoé » : choisis à qui écrire."));
}

}  // namespace
}  // namespace brivo
