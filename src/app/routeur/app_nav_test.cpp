#include "app/routeur/app_nav.h"

#include "app/routeur/app_router.h"
#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

class AppNavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppRouter::crochets() = {};
        const Json json = Json::parse(R"({"id": 1, "email": "c@brivo.fr", "is_staff": true,
            "dashboard_sections": [{"id": "s", "label": "S", "modules": [
                {"id": "chat_equipe", "label": "Équipe", "mobile_route": "chat"},
                {"id": "users", "label": "Contacts"},
                {"id": "compta", "label": "Compta"}]}]})");
        AppSession::instance().setUser(UserModel::fromJson(json));
        ApiClient::updateBaseUrl(QStringLiteral("https://espace.brivo.fr/"), std::nullopt);
        racine_ = std::make_unique<WindowRoot>();
        racine_->resize(900, 600);
        QPointer<QWidget> vue = AppRouter::instance().view();
        launch(nullptr,
               racine_->navigator()->push(Route{
                   QStringLiteral("app"), [vue](const QVariant &) -> QWidget * { return vue; }}));
        AppRouter::go(QStringLiteral("/recherche"));
        AppNav::crochets().ouvrirNavigateur = [this](const QUrl &u) {
            navigateur_ << u.toString();
        };
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        racine_.reset();
        AppSession::instance().setUser(std::nullopt);
        ApiClient::reset();
        BrivoMotion::setReduced(false);
    }
    std::unique_ptr<WindowRoot> racine_;
    QStringList navigateur_;
};

}  // namespace

TEST_F(AppNavTest, AdminUrlsOpenInTheAppOrInTheBrowser)
{
    test::runTask(AppNav::openAdminUrl(QStringLiteral("/admin/")));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil"));

    test::runTask(AppNav::openAdminUrl(QStringLiteral("/blog/article-1/")));
    EXPECT_EQ(navigateur_, QStringList{QStringLiteral("https://espace.brivo.fr/blog/article-1/")});
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil"));

    test::runTask(AppNav::openAdminUrl(QStringLiteral("http://[::1")));
    EXPECT_EQ(navigateur_.size(), 1);
}

TEST_F(AppNavTest, ModulesOpenTheirTabTheirScreenOrSayWhy)
{
    AppNav::openModule(nullptr, QStringLiteral("communication"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie"));

    AppNav::goTab(QStringLiteral("/applications"));
    AppNav::openModule(nullptr, QStringLiteral("users"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/applications/m/users"));

    AppNav::openModule(nullptr, QStringLiteral("chat_equipe"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie"));

    AppNav::goTab(QStringLiteral("/applications"));
    AppNav::openModule(nullptr, QStringLiteral("compta"));
    AppNav::openModule(nullptr, QStringLiteral("absent"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/applications"));
    EXPECT_NE(racine_->findChild<BrivoToast *>(), nullptr);

    // Without a user nothing happens.
    AppRouter::go(QStringLiteral("/applications"));
    AppSession::instance().setUser(std::nullopt);
    AppNav::openModule(nullptr, QStringLiteral("communication"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));
}

TEST_F(AppNavTest, AgentsAndSettings)
{
    QString cle;
    AppRouter::crochets().demanderAgent = [&cle](const RouteContext &c) {
        cle = c.param(QStringLiteral("cle"));
    };
    AppNav::ouvrirAgent(QStringLiteral("compta"), 4);
    EXPECT_EQ(cle, QStringLiteral("compta"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie?volet=discussions"));

    AppNav::goTab(QStringLiteral("/accueil"));
    auto reglages = AppNav::openReglages(QStringLiteral("sécurité"));
    EXPECT_EQ(AppRouter::location(),
              QStringLiteral("/accueil/reglages?rubrique=s%C3%A9curit%C3%A9"));
    AppRouter::pop();
    test::runTask(std::move(reglages));

    UserModel sansDroit = *AppSession::instance().user();
    EXPECT_FALSE(AppNav::aAssistant(sansDroit));
    sansDroit.permissions.insert(QStringLiteral("ai_assistant"), true);
    EXPECT_TRUE(AppNav::aAssistant(sansDroit));
    EXPECT_FALSE(AppNav::aAssistant(std::nullopt));
}

TEST_F(AppNavTest, SearchAssistantAndWhatWaits)
{
    racine_->show();
    QStringList journal;
    AppNav::crochets().ouvrirRecherche = [&journal](QWidget *, const UserModel &u, bool dictee) {
        journal << QStringLiteral("recherche %1 %2").arg(u.id).arg(dictee);
    };
    bool dedans = false;
    bool accepter = false;
    int reponses = 0;
    AppNav::crochets().entrepriseDedans = [&dedans]() { return dedans; };
    AppNav::crochets().ouvrirAssistant = [&journal](QWidget *, const AppNav::OptionsIA &o,
                                                    std::optional<QRectF>) {
        journal << QStringLiteral("assistant %1 orbe=%2").arg(o.question).arg(o.depuisOrbe);
    };
    AppNav::crochets().inviterEntreprise = [&journal, &dedans, &accepter,
                                            &reponses](QWidget *) -> QCoro::Task<bool> {
        journal << QStringLiteral("invitation");
        co_await delay(0);
        dedans = accepter;
        ++reponses;
        co_return accepter;
    };
    AppNav::crochets().fermerAssistant = [&journal]() { journal << QStringLiteral("fermer"); };

    AppNav::openSearch(nullptr, true);
    // Outside the company level the user is asked first; a refusal opens nothing, an
    // acceptance opens the assistant again without the orb's rectangle.
    AppNav::openAi(racine_.get(), {true, {}, QStringLiteral("Bilan ?"), std::nullopt, false});
    test::waitUntil([&reponses]() { return reponses == 1; });
    accepter = true;
    AppNav::openAi(racine_.get(), {true, {}, QStringLiteral("Bilan ?"), std::nullopt, false});
    test::waitUntil([&reponses]() { return reponses == 2; });
    test::pumpEvents();
    AppNav::openAi(racine_.get(), {true, {}, QStringLiteral("Encore"), std::nullopt, false});
    EXPECT_EQ(journal,
              (QStringList{QStringLiteral("recherche 1 1"), QStringLiteral("invitation"),
                           QStringLiteral("invitation"), QStringLiteral("assistant Bilan ? orbe=0"),
                           QStringLiteral("assistant Encore orbe=1")}));

    // What waits: the assistant's own plans and plans without an agent are skipped.
    QString cle;
    AppRouter::crochets().demanderAgent = [&cle](const RouteContext &c) {
        cle = c.param(QStringLiteral("cle"));
    };
    QList<AppNav::PlanEnAttente> plans = {
        {QStringLiteral("sivane"), QStringLiteral("sivane"), 1, 2},
        {QString(), QStringLiteral("plan"), 3, 4}};
    AppNav::crochets().plansEnAttente = [&plans]() { return plans; };
    journal.clear();
    AppNav::goTab(QStringLiteral("/accueil"));
    AppNav::ouvrirCeQuiAttend();
    EXPECT_EQ(journal, QStringList{QStringLiteral("fermer")});
    EXPECT_EQ(AppRouter::location(), AppNav::kDiscussions);
    EXPECT_TRUE(cle.isEmpty());
    plans.append({QStringLiteral("compta"), QStringLiteral("plan"), 5, 6});
    AppNav::goTab(QStringLiteral("/accueil"));
    AppNav::ouvrirCeQuiAttend();
    EXPECT_EQ(cle, QStringLiteral("compta"));
    EXPECT_EQ(AppRouter::location(), AppNav::kDiscussions);

    // Signed out, the search does not open.
    journal.clear();
    AppSession::instance().setUser(std::nullopt);
    AppNav::openSearch(nullptr);
    EXPECT_TRUE(journal.isEmpty());
    AppNav::crochets() = {};
}
