#include "app/deep_links.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

UserModel utilisateur(Json permissions, bool superuser = false)
{
    return *UserModel::fromJson(
        Json{{"id", 3},
             {"email", "lea@brun.fr"},
             {"is_superuser", superuser},
             {"staff_permissions", std::move(permissions)},
             {"dashboard_sections",
              {{{"id", "travail"},
                {"modules",
                 {{{"id", "crm_base"},
                   {"label", "CRM"},
                   {"mobile_route", "kanban"},
                   {"admin_path", "/admin/crm"}},
                  {{"id", "crm_contacts"},
                   {"label", "Contacts"},
                   {"mobile_route", "drive"},
                   {"admin_path", "/admin/crm/contacts/"}},
                  {{"id", "web"}, {"label", "Site"}, {"admin_path", "/admin/website/"}},
                  {{"id", "communication"},
                   {"label", "Messagerie"},
                   {"mobile_route", "chat"},
                   {"admin_path", "/admin/messages/"}},
                  {{"id", "docs_mod"},
                   {"label", "Docs"},
                   {"mobile_route", "drive"},
                   {"admin_path", "/admin/docs/"}}}}}}}});
}

// The module registry of this test: only the built-in mobile routes have screens.
class DeepLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeepLinks::setEnvironnement({.cleNative = [](const QString &) { return false; }});
    }
    void TearDown() override { DeepLinks::reinitialiserEnvironnement(); }
};

TEST_F(DeepLinksTest, MapsAddressesInRuleOrder)
{
    const UserModel tout =
        utilisateur({{"git", true}, {"mail", true}, {"crm", true}, {"inventory", true}});
    const UserModel rien = utilisateur(Json::object());
    const QString uuid = QStringLiteral("0b7e9a4c-1f2d-4c3b-9a8e-5d6c7b8a9f01");
    struct Cas {
        QString adresse;
        const UserModel *user;
        QString attendu;
    };
    const std::vector<Cas> cas = {
        {"", &tout, "/accueil"},
        {"/admin", &tout, "/accueil"},
        {"%%%", &tout, "/accueil"},
        {"/admin/?agent=compta&question=Bonjour", &tout, "/agent/compta?question=Bonjour"},
        {"/?mes_agents=1", &tout, "/messagerie"},
        {"/admin/?creation_espace=12&espace=entreprise", &tout,
         "/creation-espace?id=12&espace=entreprise"},
        {"/admin/?creation_espace=12&espace=abc", &tout, "/creation-espace?id=12"},
        {"/admin/?creation_espace=", &tout, "/creation-espace"},
        {"/admin/dashboard/bureau/scene/", &tout, "/bureau"},
        {"/?etage=2&piece=salle", &tout, "/bureau?etage=2&piece=salle"},
        {"/admin/profile/personnage/", nullptr, "/personnage"},
        {"/admin/chat/", &tout, "/messagerie"},
        {"/admin/chat/?user=4&repondre=1", &tout, "/discussion/4?repondre=1"},
        {"/admin/chat/?group=0x10", &tout, "/groupe/16"},
        {"/admin/kanban/card/7/", &tout, "/kanban/carte/7"},
        {"/admin/kanban/?card=7", &tout, "/kanban/carte/7"},
        {"/admin/kanban/?card=+7", &tout, "/kanban/carte/7"},
        {"/admin/kanban/mes-taches/", &tout, "/taches"},
        {"/admin/visio/compte-rendu/?reunion=" + uuid, &tout, "/compte-rendu/" + uuid},
        {"/admin/visio/" + uuid + "/?arrivee=porte", &tout, "/visio/" + uuid + "?arrivee=porte"},
        {"/admin/dev/exploitation/", &tout, "/m/git"},
        {"/admin/dev/exploitation/4/shell/?erreur=2", &tout,
         "/dev/exploitation/4?erreur=2&onglet=3"},
        {"/admin/dev/chantiers/5/?ci=9&onglet=ci", &tout, "/dev/chantier/5?onglet=ci&ci=9"},
        {"/admin/orders/abc/", &tout, "/natif?url=%2Fadmin%2Forders%2Fabc%2F"},
        {"/admin/billing/settings/", &tout, "/facturation/reglages"},
        {"/admin/billing/devis/8/?relancer=1", &tout, "/devis/8?relancer=1"},
        {"/admin/mail/?boite=a@b.fr&uid=12a", &tout, "/messagerie?volet=courriel"},
        {"/admin/consommation/?tab=ia-locale", &tout, "/consommation/ia_locale"},
        {"/admin/consommation/?tab=ia-locale", nullptr,
         "/natif?url=%2Fadmin%2Fconsommation%2F%3Ftab%3Dia-locale"},
        {"/admin/crm/pipeline/", &tout, "/crm/affaires"},
        {"/admin/crm/fiche/contact/12/", &tout, "/crm/fiche/contact/12"},
        {"/admin/docs/14/", &tout, "/document/docs/14"},
        {"/admin/ai-assistant/?valider=1&session=7", &tout, "/assistant?session=7&valider=1"},
        {"/admin/ai-assistant/?valider=1", &tout, "/assistant?valider=1"},
        {"/admin/studio/apps/cle/", &tout, "/studio/cle"},
        {"/admin/studio/galerie/", &tout, "/natif?url=%2Fadmin%2Fstudio%2Fgalerie%2F"},
        {"/admin/notifications/x/", nullptr, "/notifications"},
        {"/admin/configuration/?rubrique=equipe", &tout, "/reglages/equipe"},
        {"/admin/configuration/equipe/", &tout, "/reglages/equipe"},
        {"/public/page/", &tout, "/natif?url=%2Fpublic%2Fpage%2F"},
        // fallback: the longest native module path wins; a native admin screen beats a module
        // unless the path is the module's own entry
        {"/admin/crm/contacts/3/", &rien, "/m/crm_contacts"},
        {"/admin/crm/pipeline/", &rien, "/m/crm_base"},
        {"/admin/messages/x/", &rien, "/messagerie"},
        {"/admin/website/4/", &rien, "/natif?url=%2Fadmin%2Fwebsite%2F4%2F"},
        {"/admin/docs/", &rien, "/m/docs_mod"},
        {"/admin/docs/abc/", &rien, "/m/docs_mod"},
        {"/admin/roles/", &rien, "/natif?url=%2Fadmin%2Froles%2F"},
    };
    for (const Cas &c : cas) {
        const std::optional<UserModel> u =
            c.user ? std::optional<UserModel>(*c.user) : std::nullopt;
        EXPECT_EQ(DeepLinks::locationFor(c.adresse, u).toStdString(), c.attendu.toStdString())
            << c.adresse.toStdString();
    }
}

TEST_F(DeepLinksTest, LinksOfTheAppSchemeAndOfTheActiveServer)
{
    DeepLinks::setEnvironnement(
        {.cleNative = [](const QString &) { return false; },
         .adresseServeur = []() { return QStringLiteral("https://acme.brivo.fr"); }});
    const UserModel u = utilisateur({{"kanban", true}});
    EXPECT_EQ(DeepLinks::locationForUri(QUrl(QStringLiteral("dadididi://admin/kanban/?card=3")), u),
              QStringLiteral("/kanban/carte/3"));
    EXPECT_EQ(DeepLinks::locationForUri(QUrl(QStringLiteral("brivopro://admin/chat/")), u),
              QStringLiteral("/messagerie"));
    EXPECT_EQ(DeepLinks::locationForUri(
                  QUrl(QStringLiteral("https://ACME.brivo.fr/admin/chat/?user=2")), u),
              QStringLiteral("/discussion/2"));
    EXPECT_EQ(DeepLinks::locationForUri(QUrl(QStringLiteral("https://autre.fr/admin/chat/")), u),
              std::nullopt);
    EXPECT_EQ(DeepLinks::locationForUri(
                  QUrl(QStringLiteral(
                      "https://autre.fr/visio/0b7e9a4c-1f2d-4c3b-9a8e-5d6c7b8a9f01?token=abc")),
                  u),
              QStringLiteral("/visio-invite/0b7e9a4c-1f2d-4c3b-9a8e-5d6c7b8a9f01?t=abc"));
}

TEST(EntierLien, ReadsSignedDecimalAndHexadecimal)
{
    EXPECT_EQ(entierLien(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(entierLien(QStringLiteral("-3")), -3);
    EXPECT_EQ(entierLien(QStringLiteral("0x1F")), 31);
    EXPECT_EQ(entierLien(QStringLiteral("0x")), std::nullopt);
    EXPECT_EQ(entierLien(QStringLiteral("12a")), std::nullopt);
    EXPECT_EQ(entierLien(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace brivo
