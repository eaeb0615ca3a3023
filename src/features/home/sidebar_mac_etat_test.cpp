#include "features/home/sidebar_mac_etat.h"

#include "core/session/app_session.h"
#include "features/home/brivo_sidebar_mac.h"

#include "core/services/clock.h"
#include "core/storage/preferences_store.h"
#include "core/storage/storage_test_support.h"
#include "design/kit/brivo_motion.h"

#include <gtest/gtest.h>
#include <QWheelEvent>

namespace brivo::home {
namespace {

class SidebarMacEtatTest : public test::StorageFixture {
protected:
    SidebarMacEtat &etat = SidebarMacEtat::instance();
    void SetUp() override
    {
        StorageFixture::SetUp();
        etat.reset();
    }
};

TEST_F(SidebarMacEtatTest, WidthIsClampedWhenReadAndWhileDraggingAndSavedAtDragEnd)
{
    struct Row {
        const char *name;
        Json stored;
        double lu;
    };
    const Row rows[] = {{"500 reads as 320", Json(500), 320},
                        {"100 reads as 208", Json(100), 208},
                        {"260 stays", Json(260.5), 260.5},
                        {"a text keeps the current width", Json("large"), 244}};
    for (const Row &r : rows) {
        etat.reset();
        PreferencesStore::instance().setValue(SidebarMacEtat::kCleLargeur, r.stored);
        etat._lire();
        EXPECT_DOUBLE_EQ(etat.largeur(), r.lu) << r.name;
    }
    etat.reset();
    PreferencesStore::instance().remove(SidebarMacEtat::kCleLargeur);
    etat.tirer(50);
    EXPECT_DOUBLE_EQ(etat.largeur(), 294);
    etat.tirer(500);
    EXPECT_DOUBLE_EQ(etat.largeur(), 320);
    etat.tirer(-1000);
    EXPECT_DOUBLE_EQ(etat.largeur(), 208);
    EXPECT_FALSE(PreferencesStore::instance().value(SidebarMacEtat::kCleLargeur))
        << "nothing saved during a drag";
    etat.tirer(12);
    etat.finTirer();
    EXPECT_EQ(PreferencesStore::instance().value(SidebarMacEtat::kCleLargeur), Json(220.0));
    // Closing keeps the width; reopening restores it.
    etat.basculer();
    EXPECT_EQ(etat.largeurOccupee(), 0);
    etat.basculer();
    EXPECT_EQ(etat.largeurOccupee(), 220);
    // Folded sections survive a restart.
    etat.basculerSection(QStringLiteral("Ventes"));
    etat.reset();
    etat._lire();
    EXPECT_TRUE(etat.replis().contains(QStringLiteral("Ventes")));
    EXPECT_DOUBLE_EQ(etat.largeur(), 220);
}

UserModel utilisateur(const char *sections)
{
    Json j = Json::parse(std::string(R"({"id": 1, "email": "c@d.fr", "is_staff": true,
        "dashboard_sections": )")
                         + sections + "}");
    return *UserModel::fromJson(j);
}

const std::vector<OngletSidebar> kOnglets = {
    {"Ma journée", "dashboard", 0}, {"Messagerie", "chat", 7}, {"Apps", "app_store", 0}};

QStringList resume(const std::vector<EntreeSidebar> &entrees)
{
    QStringList out;
    for (const EntreeSidebar &e : entrees)
        out << (e.titre ? QStringLiteral("#") : QString()) + e.libelle
                   + (e.choisie ? QStringLiteral("*") : QString())
                   + (e.compteur ? QStringLiteral("(%1)").arg(e.compteur) : QString());
    return out;
}

TEST_F(SidebarMacEtatTest, EntriesScrollAboveTheProfileInAShortWindow)
{
    std::string sections = "[";
    for (int s = 0; s < 4; ++s) {
        sections += std::string(s ? "," : "") + R"({"id": "s)" + std::to_string(s)
                    + R"(", "label": "Section )" + std::to_string(s) + R"(", "modules": [)";
        for (int m = 0; m < 5; ++m)
            sections += std::string(m ? "," : "") + R"({"id": "m)" + std::to_string(s)
                        + std::to_string(m) + R"(", "label": "Module"})";
        sections += "]}";
    }
    sections += "]";
    AppSession::instance().setUser(utilisateur(sections.c_str()));
    BrivoSidebarMac barre({});
    barre.resize(barre.width(), 420);
    const int dernier = int(barre.entrees().size()) - 1;
    const QRect profil(0, barre.height() - 58, barre.width(), 58);
    ASSERT_GT(barre.rectEntree(dernier).bottom(), profil.top())
        << "the list is taller than its band";

    QWheelEvent roue(QPointF(40, 300), QPointF(40, 300), QPoint(0, -4000), QPoint(0, -12000),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&barre, &roue);
    EXPECT_LE(barre.rectEntree(dernier).bottom(), profil.top()) << "scrolled to the end";
    EXPECT_GE(barre.rectEntree(dernier).bottom(), profil.top() - 12) << "no further than the end";
    QWheelEvent retour(QPointF(40, 300), QPointF(40, 300), QPoint(0, 8000), QPoint(0, 24000),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&barre, &retour);
    EXPECT_GT(barre.rectEntree(0).top(), 0) << "back at the top";
    AppSession::instance().setUser(std::nullopt);
}

TEST_F(SidebarMacEtatTest, OpeningAndClosingSlideOver220MsAndADragFollowsAtOnce)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    BrivoMotion::setReduced(false);
    {
        BrivoSidebarMac barre({});
        barre.resize(barre.width(), 600);
        barre.show();
        ASSERT_EQ(barre.width(), 244);
        etat.basculer();
        EXPECT_TRUE(barre.anime());
        clock.advance(110);
        EXPECT_GT(barre.width(), 0);
        EXPECT_LT(barre.width(), 244);
        clock.advance(130);  // the frame after the 220th millisecond
        EXPECT_EQ(barre.width(), 0);
        EXPECT_FALSE(barre.anime());
        etat.basculer();
        clock.advance(240);
        EXPECT_EQ(barre.width(), 244) << "reopened at the same width";
        etat.tirer(30);
        EXPECT_FALSE(barre.anime());
        EXPECT_EQ(barre.width(), 274);
        // Under reduced motion the sidebar closes at once.
        BrivoMotion::setReduced(true);
        etat.basculer();
        EXPECT_EQ(barre.width(), 0);
        BrivoMotion::setReduced(false);
    }
    Clock::setInstance(nullptr);
}

TEST(EntreesSidebarTest, RuleTable)
{
    const char *sections = R"([
        {"id": "com", "label": "Communication", "modules": [
            {"id": "chat", "label": "Messagerie", "mobile_route": "chat"},
            {"id": "agenda", "label": "Agenda", "mobile_route": "calendar"}]},
        {"id": "stock", "label": "Stock", "modules": [
            {"id": "scan", "label": "Scanner", "mobile_route": "scanner_stock"}]},
        {"id": "x", "label": "", "modules": [{"id": "crm", "label": "CRM"}]},
        {"id": "reglages", "label": "Réglages", "modules": [{"id": "conf", "label": "Conf"}]}])";
    struct Row {
        const char *name;
        std::optional<UserModel> user;
        int courant;
        QString location;
        std::optional<QString> module;
        QSet<QString> replis;
        QStringList attendu;
    };
    const std::vector<Row> rows = {
        {"signed out: two tabs",
         std::nullopt,
         0,
         "/accueil",
         {},
         {},
         {"Ma journée*", "Messagerie(7)"}},
        {"a module labelled like a tab replaces the tab and keeps its counter",
         utilisateur(sections),
         1,
         "/messagerie",
         {},
         {},
         {"Ma journée", "#Communication", "Messagerie*(7)", "Agenda", "CRM"}},
        {"a folded section hides both the module and its tab",
         utilisateur(sections),
         0,
         "/accueil",
         {},
         {"Communication"},
         {"Ma journée*", "#Communication", "CRM"}},
        {"on a module no tab is selected",
         utilisateur(sections),
         0,
         "/accueil/m/agenda",
         {},
         {},
         {"Ma journée", "#Communication", "Messagerie(7)", "Agenda*", "CRM"}},
        {"the shell's shown module",
         utilisateur(sections),
         0,
         "/accueil/x",
         QString("crm"),
         {},
         {"Ma journée", "#Communication", "Messagerie(7)", "Agenda", "CRM*"}},
        {"on the office nothing is selected",
         utilisateur(sections),
         0,
         "/accueil/bureau",
         {},
         {},
         {"Ma journée", "#Communication", "Messagerie(7)", "Agenda", "CRM"}},
        {"search current: none",
         utilisateur(sections),
         -1,
         "/recherche",
         {},
         {},
         {"Ma journée", "#Communication", "Messagerie(7)", "Agenda", "CRM"}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(
            resume(entreesSidebar(kOnglets, r.courant, r.user, r.location, r.module, r.replis)),
            r.attendu)
            << r.name;
}

TEST(EntreesSidebarTest, Counter)
{
    EXPECT_EQ(texteCompteur(0), "");
    EXPECT_EQ(texteCompteur(42), "42");
    EXPECT_EQ(texteCompteur(99), "99");
    EXPECT_EQ(texteCompteur(120), "99+");
}

}  // namespace
}  // namespace brivo::home
