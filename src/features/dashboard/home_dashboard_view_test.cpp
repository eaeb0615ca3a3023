#include "features/dashboard/home_dashboard_view.h"

#include "core/storage/storage_test_support.h"
#include "design/components/brivo_rafraichissement.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "features/dashboard/blocs_accueil.h"
#include "features/dashboard/home_dashboard_notifier.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo::dashboard {
namespace {

class VueTest : public test::StorageFixture {
protected:
    FakeClock clock;
    HomeDashboardNotifier &n = HomeDashboardNotifier::instance();
    Json payload = Json::object();
    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        n.reset();
        n.setFetch([this]() -> QCoro::Task<Json> {
            co_await delay(10);
            co_return payload;
        });
    }
    void TearDown() override
    {
        n.reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    static UserModel utilisateur(std::optional<QString> prenom)
    {
        UserModel u;
        u.id = 5;
        u.email = QStringLiteral("camille.durand@brivo-demo.fr");
        u.firstName = std::move(prenom);
        return u;
    }
};

TEST_F(VueTest, TheNameGreetedAndTheColumnMargins)
{
    {
        HomeDashboardView vue(utilisateur(std::nullopt), {});
        EXPECT_EQ(vue.prenom(), "camille.durand") << "nothing held yet: the e-mail's first part";
        payload = {{"entete", {{"prenom", ""}}}};
        clock.advance(10);
        EXPECT_TRUE(vue.prenom().isEmpty()) << "once held, the dashboard's name, even empty";
    }
    HomeDashboardView vue(utilisateur(QStringLiteral("Camille")), {});
    EXPECT_EQ(vue.prenom(), "Camille");
    EXPECT_DOUBLE_EQ(HomeDashboardView::margeCote(1221), 20.5);
    EXPECT_DOUBLE_EQ(HomeDashboardView::margeCote(1220), 0);
    EXPECT_DOUBLE_EQ(HomeDashboardView::margeColonne(700), 24);
    EXPECT_DOUBLE_EQ(HomeDashboardView::margeColonne(699), 16);
}

TEST_F(VueTest, ColleaguesOnlineLeaveOutTheUserAndStackByFour)
{
    HomeDashboardView vue(utilisateur(QStringLiteral("Camille")), {});
    clock.advance(10);
    QList<QVariantMap> enLigne;
    enLigne.append({{"id", 5.0}, {"name", "Camille Durand"}});  // the user, as a decimal
    for (int i = 1; i <= 6; ++i)
        enLigne.append({{"id", 100 + i}, {"name", QStringLiteral("Collègue %1").arg(i)}});
    vue.setEnLigne(enLigne);
    auto *pile = vue.findChild<QWidget *>(QStringLiteral("avatars"));
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->accessibleName(), "6 collègues en ligne");
    bool plus = false;
    for (BrivoTextLabel *l : pile->findChildren<BrivoTextLabel *>())
        plus = plus || l->text() == QStringLiteral("+2");
    EXPECT_TRUE(plus);
    vue.setEnLigne({{{"id", 7}, {"name", ""}}});
    pile = vue.findChild<QWidget *>(QStringLiteral("avatars"));
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(pile->accessibleName(), "1 collègue en ligne");
}

TEST_F(VueTest, BlocksFollowTheServiceOrderAndTheBannerOnlyForASuperuser)
{
    payload = Json::parse(R"({"ordre": ["bureau", "projets", "inconnu", "a_faire", "chiffres"],
        "projets": [{"id": 1, "nom": "Atelier"}], "bandeau_applications": true})");
    UserModel u = utilisateur(QStringLiteral("Camille"));
    {
        HomeDashboardView vue(u, {});
        clock.advance(10);
        EXPECT_EQ(vue.blocsAffiches(), QStringList({"projets", "a_faire", "chiffres"}));
        EXPECT_EQ(vue.findChild<QWidget *>(QStringLiteral("bandeau-applications")), nullptr);
    }
    u.isSuperuser = true;
    HomeDashboardView vue(u, {});
    clock.advance(10);
    EXPECT_NE(vue.findChild<QWidget *>(QStringLiteral("bandeau-applications")), nullptr);
}

TEST_F(VueTest, TheSkeletonShowsUntilTheFirstLoadAndAPullRefreshes)
{
    int lectures = 0;
    n.setFetch([this, &lectures]() -> QCoro::Task<Json> {
        ++lectures;
        co_await delay(10);
        co_return payload;
    });
    HomeDashboardView vue(utilisateur(QStringLiteral("Camille")), {});
    vue.resize(1000, 800);
    auto *squelette = vue.findChild<QWidget *>(QStringLiteral("chargement-accueil"));
    ASSERT_NE(squelette, nullptr);
    // Three pills, four tiles and one block, shimmering.
    EXPECT_EQ(squelette->findChildren<BrivoSquelette *>().size(), 8);
    test::saveScreenshot(&vue, QStringLiteral("accueil_squelette"));
    clock.advance(10);
    test::pumpEvents();
    EXPECT_EQ(vue.findChild<QWidget *>(QStringLiteral("chargement-accueil")), nullptr);
    const int avant = lectures;
    ASSERT_NE(vue.rafraichissement(), nullptr);
    vue.rafraichissement()->declencher();
    EXPECT_TRUE(vue.rafraichissement()->enCours());
    clock.advance(10);
    test::pumpEvents();
    EXPECT_EQ(lectures, avant + 1);
    EXPECT_FALSE(vue.rafraichissement()->enCours());
}

TEST_F(VueTest, TheChatCardKeepsItsRelativeTimeCurrentWhileShown)
{
    CarteGeneral c;
    c.nomProjet = QStringLiteral("Atelier");
    c.membres = 4;
    c.dernier = CarteGeneral::Dernier{false, QStringLiteral("Julien"),
                                      clock.now().addSecs(-90).toString(Qt::ISODate)};
    auto texte = [](QWidget *w) {
        QStringList out;
        for (BrivoTextLabel *l : w->findChildren<BrivoTextLabel *>())
            out << l->text();
        return out.join(QLatin1Char('|'));
    };
    std::unique_ptr<QWidget> carte(GeneralAccueilVue(c, {}));
    EXPECT_TRUE(texte(carte.get()).contains(QStringLiteral("Julien a écrit · il y a 1 min")));
    // Nothing ticks before the card shows.
    clock.advance(60'000);
    EXPECT_FALSE(texte(carte.get()).contains(QStringLiteral("il y a 2 min")));
    carte->show();
    clock.advance(59'999);
    test::pumpEvents();
    EXPECT_TRUE(texte(carte.get()).contains(QStringLiteral("il y a 1 min")));
    clock.advance(1);
    test::pumpEvents();
    EXPECT_TRUE(texte(carte.get()).contains(QStringLiteral("il y a 3 min")));
    // Gone: the timer goes with it.
    const std::size_t avant = clock.pendingCount();
    carte.reset();
    EXPECT_EQ(clock.pendingCount(), avant - 1);
}

}  // namespace
}  // namespace brivo::dashboard
