#include "app/ecrans_natifs.h"

#include "app/routeur/ecrans_routes.h"

#include <gtest/gtest.h>

#include <QSet>

namespace brivo {
namespace {

UserModel utilisateur(bool superuser, bool kanban)
{
    return *UserModel::fromJson(Json{{"id", 9},
                                     {"email", "lea@brun.fr"},
                                     {"is_staff", true},
                                     {"is_superuser", superuser},
                                     {"staff_permissions", {{"kanban", kanban}}}});
}

const UserModel kSimple = utilisateur(false, false);
const UserModel kKanban = utilisateur(false, true);
const UserModel kSuper = utilisateur(true, false);

// The operator block stands between rows 25 and 26: two superuser entries.
class EcransNatifsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EcransNatifs::setFournisseurSaas([]() {
            const EcranNatif::Condition su = [](const CheminAdmin &, const UserModel &u) {
                return u.isSuperuser;
            };
            return std::vector<EcranNatif>{
                {QStringLiteral("saas/tenants"), su,
                 [](const CheminAdmin &, const UserModel &) {
                     return EcranCible{QStringLiteral("TenantsScreen")};
                 }},
                {QStringLiteral("demarrage"), su, [](const CheminAdmin &, const UserModel &) {
                     return EcranCible{QStringLiteral("SaasDemarrage")};
                 }}};
        });
        EcransNatifs::oublierTable();
    }
    void TearDown() override
    {
        EcransNatifs::setFournisseurSaas({});
        EcransNatifs::oublierTable();
    }
};

QString ecran(const QString &chemin, const UserModel &u)
{
    const auto c = EcransNatifs::pour(chemin, u);
    return c ? c->ecran : QStringLiteral("-");
}

TEST_F(EcransNatifsTest, PathsOpenTheirScreenInTableOrder)
{
    struct Cas {
        const char *chemin;
        const UserModel *user;
        const char *attendu;
    };
    const Cas cas[] = {
        {"/admin/", &kSuper, "-"},
        {"/admin", &kSuper, "-"},
        {"/admin/docs", &kSimple, "EditorListScreen"},
        {"/admin/docs/", &kSimple, "EditorListScreen"},
        {"admin//docs", &kSimple, "EditorListScreen"},
        {"/admin/docs/?x=1#y", &kSimple, "EditorListScreen"},
        {"  https://autre.example.org:8443/admin/docs/  ", &kSimple, "EditorListScreen"},
        {"/Admin/docs/", &kSimple, "-"},
        {"/docs/", &kSimple, "-"},
        {"/admin/roles/12/", &kSimple, "RoleEditorScreen"},
        {"/admin/roles/create/", &kSimple, "RolesScreen"},
        {"/admin/roles/12/edit/", &kSimple, "RolesScreen"},
        {"/admin/admins/7/change/", &kSuper, "MemberDetailScreen"},
        {"/admin/users/-3/", &kSimple, "CompteSiteScreen"},
        {"/admin/users/+3/", &kSimple, "CompteSiteScreen"},
        {"/admin/users/0x3/", &kSimple, "-"},
        {"/admin/sav/widgets/", &kSimple, "SavWidgetsScreen"},
        {"/admin/connaissances/", &kSuper, "-"},
        {"/admin/connaissances/?document=3&rubrique=4", &kSimple, "ConnaissanceFicheScreen"},
        {"/admin/connaissances/?rubrique=4", &kSimple, "ConnaissancesScreen"},
        {"/admin/automations/", &kSimple, "-"},
        {"/admin/automations/?tab=canaux", &kSimple, "CanauxScreen"},
        {"/admin/automations/?tab=apparence", &kSimple, "ReglagesAutomationsScreen"},
        {"/admin/git/new/", &kSimple, "-"},
        {"/admin/git/a@b/", &kSimple, "-"},
        {"/admin/git/acme/", &kSimple, "GitGroupeScreen"},
        {"/admin/git/12/", &kSimple, "GitRepoScreen"},
        {"/admin/kanban/board/abc/", &kSimple, "-"},
        {"/admin/kanban/board/abc/", &kKanban, "KanbanBoardScreen"},
        {"/admin/kanban/board/abc/", &kSuper, "KanbanBoardScreen"},
        {"/admin/saas/developpement/", &kSuper, "SurveillanceDevScreen"},
        {"/admin/saas/developpement/", &kSimple, "-"},
        {"/admin/mailer/campaigns/5/change/", &kSuper, "DonneesFicheScreen"},
        {"/admin/mailer/campaigns/5/change/", &kSimple, "CampaignDetailScreen"},
        {"/admin/configuration/societes/4/envol/", &kSimple, "EnvolAgenceScreen"},
        {"/admin/configuration/societes/4/autre/", &kSimple, "FicheSocieteScreen"},
        {"/admin/boutique/", &kSimple, "OrdersScreen"},
        {"/admin/visio/compte-rendu/42/", &kSimple, "VisioMeetingsScreen"},
        {"/admin/inventory/composants/7/", &kSimple, "PuceNfcOuvertureScreen"},
        {"/admin/inventory/composants/reception-facture/", &kSimple, "ReceptionFactureScreen"},
        {"/admin/developer/", &kSimple, "DeveloperScreen"},
        {"/admin/developer/?tab=other", &kSimple, "DeveloperScreen"},
        {"/admin/developer/?tab=journal", &kSimple, "ApiJournalScreen"},
        {"/admin/git/acme/site/pulls/3/", &kSuper, "-"},
        {"/admin/git/acme/site/pulls/3/?pr=8", &kSimple, "GitPullScreen"},
        // the operator block comes after row 25 and before row 26
        {"/admin/demarrage/", &kSuper, "SaasDemarrage"},
        {"/admin/demarrage/", &kSimple, "OnboardingScreen"},
        {"/admin/saas/tenants/", &kSimple, "-"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ecran(QString::fromUtf8(c.chemin), *c.user).toStdString(), c.attendu) << c.chemin;
}

TEST_F(EcransNatifsTest, BuildersReadQueryFragmentAndSegments)
{
    struct Cas {
        const char *chemin;
        Json attendu;
    };
    const Cas cas[] = {
        {"/admin/developer/?tab=keys&reveler=5", {{"reveler", 5}}},
        {"/admin/developer/?tab=keys", {{"reveler", nullptr}}},
        {"/admin/dev/hebergement/?etat=probleme",
         {{"filtre", "a_surveiller"}, {"recherche", nullptr}}},
        {"/admin/dev/hebergement/?filtre=en_ligne&etat=probleme",
         {{"filtre", "en_ligne"}, {"recherche", nullptr}}},
        {"/admin/dev/hebergement/?projet=3&service=x", {{"projet", 3}, {"service", nullptr}}},
        {"/admin/admins/invite/?workspace_ids=4", {{"email", nullptr}, {"espaces", {4}}}},
        {"/admin/admins/invite/?workspace_ids=4,5&email=a%2Bb+c%40d",
         {{"email", "a+b c@d"}, {"espaces", Json::array()}}},
        {"/admin/reseaux/visuels/", {{"media", nullptr}, {"format", "story"}, {"compte", nullptr}}},
        {"/admin/git/acme/chantiers/?nouveau=1&texte=Corriger+le+bug",
         {{"groupe", "acme"},
          {"titre", ""},
          {"nouveau", true},
          {"texte", "Corriger le bug"},
          {"ticket", nullptr},
          {"libelleTicket", ""}}},
        {"/admin/git/acme/site/chantiers/?ticket=12",
         {{"depot", "acme/site"},
          {"titre", ""},
          {"nouveau", false},
          {"texte", ""},
          {"ticket", 12},
          {"libelleTicket", "Ticket #12"}}},
        {"/admin/git/acme/site/chantiers/?ticket=abc",
         {{"depot", "acme/site"},
          {"titre", ""},
          {"nouveau", false},
          {"texte", ""},
          {"ticket", nullptr},
          {"libelleTicket", ""}}},
        {"/admin/billing/settings/#x", {{"section", "x"}}},
        {"/admin/billing/settings/", {{"section", nullptr}}},
        {"/admin/billing/settings/#", {{"section", nullptr}}},
        {"/admin/crm/reglages/#crmImport", {{"rubrique", "donnees"}}},
        {"/admin/crm/reglages/#autre", {{"rubrique", nullptr}}},
        {"/admin/inventory/composants/7/", {{"composant", 7}, {"produit", nullptr}, {"jeton", ""}}},
        {"/admin/visio/compte-rendu/42/", Json::object()},
        {"/admin/signature/0042/", {{"demande", "0042"}}},
        {"/admin/sav/widgets/a%2Fb/", Json::object()},
        {"/admin/configuration/societes/mere/x/?onglet=banque",
         {{"societe", nullptr}, {"onglet", "banque"}}},
    };
    for (const Cas &c : cas) {
        const auto cible = EcransNatifs::pour(QString::fromUtf8(c.chemin), kSimple);
        ASSERT_TRUE(cible) << c.chemin;
        EXPECT_EQ(cible->arguments, c.attendu) << c.chemin << " " << cible->arguments.dump();
    }
    const auto table = EcransNatifs::pour(QStringLiteral("/admin/crm/contact/12/change/"), kSuper);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->arguments,
              (Json{{"table", "crm.contact"}, {"ligne", "12"}, {"titre", "contact"}}));
    EXPECT_TRUE(
        EcransNatifs::pour(QStringLiteral("/admin/drive/shared/"), kSimple)->avecUtilisateur);
}

// A path that the pattern of an entry describes, with what its condition asks.
QString cheminPour(const QString &motif)
{
    QStringList sortie{QStringLiteral("admin")};
    for (const QString &p : motif.split(u'/', Qt::SkipEmptyParts))
        sortie << (p == QLatin1String("*")    ? QStringLiteral("x")
                   : p == QLatin1String("#")  ? QStringLiteral("7")
                   : p == QLatin1String("**") ? QStringLiteral("zz")
                                              : p);
    return u'/' + sortie.join(u'/') + u'/';
}

TEST_F(EcransNatifsTest, EveryRowIsReachable)
{
    const auto &table = EcransNatifs::table();
    ASSERT_EQ(table.size(), 151u + 2u);
    const QStringList requetes = {QString(), QStringLiteral("?tab=canaux"),
                                  QStringLiteral("?document=3"), QStringLiteral("?rubrique=4"),
                                  QStringLiteral("?pr=1")};
    QSet<std::size_t> atteintes;
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (const QString &r : requetes)
            for (const UserModel &u : {utilisateur(true, true), kKanban})
                if (EcransNatifs::entreePour(cheminPour(table[i].motif) + r, u) == i)
                    atteintes.insert(i);
        EXPECT_TRUE(atteintes.contains(i)) << "row " << i << " " << table[i].motif.toStdString();
    }
}

TEST_F(EcransNatifsTest, KnowsExactlyWhatItOpensForEveryKindOfUser)
{
    const QStringList remplacants = {QStringLiteral("x"), QStringLiteral("-3"),
                                     QStringLiteral("a@b"), QStringLiteral("new"),
                                     QStringLiteral("change")};
    const QStringList requetes = {QString(), QStringLiteral("?tab=canaux&pr=2"),
                                  QStringLiteral("?document=a&rubrique=4")};
    QStringList corpus;
    for (const EcranNatif &entree : EcransNatifs::table()) {
        const QStringList parties = entree.motif.split(u'/', Qt::SkipEmptyParts);
        for (const QString &r : remplacants) {
            QStringList segs;
            for (const QString &p : parties)
                segs << (p == QLatin1String("*") || p == QLatin1String("#") ? r
                         : p == QLatin1String("**") ? r + QStringLiteral("/y")
                                                    : p);
            for (const QString &q : requetes) {
                corpus << QStringLiteral("/admin/") + segs.join(u'/') + u'/' + q;
                corpus << QStringLiteral("/admin/") + segs.mid(0, segs.size() - 1).join(u'/') + q;
            }
        }
    }
    int ouverts = 0;
    for (const UserModel &u : {kSimple, kKanban, kSuper})
        for (const QString &chemin : corpus) {
            const bool connu = EcransNatifs::connait(chemin, u);
            ASSERT_EQ(connu, EcransNatifs::pour(chemin, u).has_value()) << chemin.toStdString();
            ouverts += connu;
        }
    EXPECT_GT(ouverts, 0);
}

// A screen that a feature registers for routes only still opens from its admin path, unless the
// path carries arguments that only an admin builder reads.
TEST_F(EcransNatifsTest, RouteOnlyScreensOpenFromArgumentFreePaths)
{
    for (const char *nom : {"VaultListScreen", "PuceNfcOuvertureScreen"})
        EcransRoutes::enregistrer(QString::fromLatin1(nom), [nom](const RouteContext &c) {
            auto *w = new QWidget;
            w->setObjectName(QString::fromLatin1(nom) + QLatin1Char('@') + c.path);
            return w;
        });
    std::unique_ptr<QWidget> coffre(
        EcransNatifs::construire(QStringLiteral("/admin/coffre-fort/"), kSimple));
    ASSERT_TRUE(coffre);
    EXPECT_EQ(coffre->objectName(), QStringLiteral("VaultListScreen@/admin/coffre-fort/"));
    ASSERT_EQ(ecran(QStringLiteral("/admin/inventory/composants/4/"), kSuper),
              QStringLiteral("PuceNfcOuvertureScreen"));
    EXPECT_EQ(EcransNatifs::construire(QStringLiteral("/admin/inventory/composants/4/"), kSuper),
              nullptr);
    EcransRoutes::retirer(QStringLiteral("VaultListScreen"));
    EcransRoutes::retirer(QStringLiteral("PuceNfcOuvertureScreen"));
    EXPECT_EQ(EcransNatifs::construire(QStringLiteral("/admin/coffre-fort/"), kSimple), nullptr);
}

}  // namespace
}  // namespace brivo
