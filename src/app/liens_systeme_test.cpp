#include "app/liens_systeme.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

std::string t(const std::optional<QString> &s) { return s ? s->toStdString() : "-"; }

TEST(LiensSysteme, BuildsAndReadsSystemLinks)
{
    EXPECT_EQ(t(lienSysteme(QStringLiteral("/admin/"), {})), "dadididi://admin/");
    EXPECT_EQ(t(lienSysteme(QStringLiteral("/admin"), {})), "dadididi://admin/");
    EXPECT_EQ(t(lienSysteme(QStringLiteral("/accueil"), QStringLiteral("a.fr"))), "-");
    EXPECT_EQ(t(lienSysteme(QStringLiteral("/admin/chat/?instance=x.fr&user=4"),
                            QStringLiteral("acme.brivo.fr"))),
              "dadididi://admin/chat/?user=4&instance=acme.brivo.fr");
    EXPECT_EQ(domaineSpotlight(QStringLiteral("Acme.Brivo.fr:8443"), 7).toStdString(),
              "brivo.acme_brivo_fr_8443.u7");
    EXPECT_EQ(domaineSpotlight(QStringLiteral("a.fr")).toStdString(), "brivo.a_fr");

    EXPECT_EQ(t(emplacementActionSysteme(QUrl(QStringLiteral(
                  "dadididi://action/creer?quoi=tache&texte=Appeler%20le%20fournisseur")))),
              "/action/creer?quoi=tache&texte=Appeler+le+fournisseur");
    EXPECT_EQ(t(emplacementActionSysteme(QUrl(QStringLiteral("dadididi://action/scanner")))),
              "/action/scanner");
    EXPECT_EQ(t(emplacementActionSysteme(QUrl(QStringLiteral("dadididi://action/inconnu")))), "-");
    EXPECT_EQ(t(emplacementActionSysteme(QUrl(QStringLiteral("https://action/note")))), "-");

    const auto a = ActionSysteme::lire(
        QStringLiteral("/action/creer?quoi=tache&texte=+Appeler+le+fournisseur+"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->geste.toStdString(), "creer");
    EXPECT_EQ(a->parametre(QStringLiteral("quoi")).toStdString(), "tache");
    EXPECT_EQ(a->texte.toStdString(), "Appeler le fournisseur");
    EXPECT_FALSE(ActionSysteme::lire(QStringLiteral("/action/inconnu")));
    EXPECT_TRUE(ActionSysteme::lire(QStringLiteral("/action/note/x")));

    const QUrl https = lienSystemeVersHttps(
        QUrl(QStringLiteral("dadididi://admin/crm/?instance=ACME.Brivo.fr&onglet=2")));
    EXPECT_EQ(https.toString().toStdString(), "https://acme.brivo.fr/admin/crm/?onglet=2");
    for (const char *inchange :
         {"dadididi://admin/crm/?instance=localhost", "dadididi://admin/crm/",
          "dadididi://admin/crm/?instance=-a.fr", "dadididi://action/note?instance=a.fr"})
        EXPECT_EQ(lienSystemeVersHttps(QUrl(QString::fromLatin1(inchange))),
                  QUrl(QString::fromLatin1(inchange)))
            << inchange;
}

TEST(LiensSysteme, FindsTheOneConversationByName)
{
    EXPECT_EQ(normaliserNom(QStringLiteral("  Bœuf   Grillé ")).toStdString(), "bouf grille");
    const std::function<QString(const QString &)> nom = [](const QString &s) { return s; };
    const auto trouver = [&nom](const char *n, std::vector<QString> v) {
        return t(trouverConversation(QString::fromUtf8(n), v, nom));
    };
    EXPECT_EQ(trouver("vente", {QStringLiteral("Équipe Vente"), QStringLiteral("Vente")}), "Vente");
    EXPECT_EQ(trouver("Équipe", {QStringLiteral("Équipe Vente"), QStringLiteral("Ventes")}),
              "Équipe Vente");
    EXPECT_EQ(trouver("Vente", {QStringLiteral("Vente Nord"), QStringLiteral("Vente Sud")}), "-");
    EXPECT_EQ(trouver("nord", {QStringLiteral("Vente Nord"), QStringLiteral("Vente Sud")}),
              "Vente Nord");
    EXPECT_EQ(trouver("ven", {QStringLiteral("Avent"), QStringLiteral("Sud")}), "Avent");
    EXPECT_EQ(trouver("  ", {QStringLiteral("A")}), "-");
}

}  // namespace
}  // namespace brivo
