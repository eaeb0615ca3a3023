#include "app/routeur/app_routes.h"

#include <gtest/gtest.h>

using namespace brivo;

// Builders write their own encodings: the component form keeps ' ( ) * ! and writes a space
// as %20; the query form keeps only - . _ ~ and writes a space as "+".
TEST(AppRoutesTest, BuildersWriteTheirLocations)
{
    const std::vector<std::pair<QString, const char *>> cas = {
        {AppRoutes::module(QStringLiteral("ma clé (v2)*")), "/m/ma%20cl%C3%A9%20(v2)*"},
        {AppRoutes::natif(QStringLiteral("/admin/crm/?a=1"), QStringLiteral("Fiche client")),
         "/natif?url=%2Fadmin%2Fcrm%2F%3Fa%3D1&titre=Fiche+client"},
        {AppRoutes::natif(QStringLiteral("/admin/")), "/natif?url=%2Fadmin%2F"},
        {AppRoutes::editeurSite(4), "/site-web/4"},
        {AppRoutes::editeurSite(4, 2, std::nullopt, 7, std::nullopt, QString()),
         "/site-web/4?page=2&reponse=7"},
        {AppRoutes::creationEspace(std::nullopt, false, QString(), 3, QString()),
         "/creation-espace"},
        {AppRoutes::creationEspace(9, true, QStringLiteral("s1"), 3, QStringLiteral("r")),
         "/creation-espace?id=9&reprise=r&rang=3&sequence=s1&projet=nouveau"},
        {AppRoutes::reunion(QStringLiteral("abc"), QStringLiteral("Point d’équipe"),
                            QStringLiteral("micro")),
         "/visio/abc?titre=Point+d%E2%80%99%C3%A9quipe&arrivee=micro"},
        {AppRoutes::courriel(QStringLiteral("compta@brivo.fr"), QStringLiteral("12/3")),
         "/courriel/12%2F3?boite=compta%40brivo.fr"},
        {AppRoutes::bureauPiece(QStringLiteral("1er étage"), QStringLiteral("salle B")),
         "/bureau?etage=1er+%C3%A9tage&piece=salle+B"},
        {AppRoutes::filReseau(QStringLiteral("dm"), 5), "/reseaux/boite/dm/5"},
        {AppRoutes::devis(3, true), "/devis/3?relancer=1"},
        {AppRoutes::discussion(8), "/discussion/8"},
        {AppRoutes::groupe(8, true), "/groupe/8?repondre=1"},
        {AppRoutes::devSuivi(4, 2, QStringLiteral("bug")),
         "/dev/suivi?retour=2&chantier=4&signaler=bug"},
        {AppRoutes::clientDev(6, 1, 2), "/dev/projet/6/client?proposition=2&facture=1"},
        {AppRoutes::chantierDev(6, 11, QStringLiteral("ci")), "/dev/chantier/6?onglet=ci&ci=11"},
        {AppRoutes::agent(QStringLiteral("compta"), 3, QStringLiteral("où ?"), std::nullopt),
         "/agent/compta?question=o%C3%B9+%3F&conversation=3"},
        {AppRoutes::atelierStudio(QStringLiteral("mon app"), QStringLiteral("Atelier")),
         "/studio/mon%20app/atelier?titre=Atelier"},
        {AppRoutes::invitationVisio(QStringLiteral("r1"), QStringLiteral("t k")),
         "/visio-invite/r1?t=t+k"},
    };
    for (const auto &[obtenu, attendu] : cas)
        EXPECT_EQ(obtenu.toStdString(), attendu);
}

TEST(AppRoutesTest, PublicPathsAndTabRoots)
{
    EXPECT_TRUE(AppRoutes::estPublic(QStringLiteral("/visio-invite/abc")));
    EXPECT_FALSE(AppRoutes::estPublic(QStringLiteral("/visio-invite")));
    EXPECT_FALSE(AppRoutes::estPublic(QStringLiteral("/bienvenue")));
    EXPECT_TRUE(AppRoutes::estPublic(QStringLiteral("/nouvelle-connexion")));
    EXPECT_TRUE(AppRoutes::estOnglet(QStringLiteral("/messagerie?volet=courriel")));
    EXPECT_FALSE(AppRoutes::estOnglet(QStringLiteral("/messagerie/kanban/carte/1")));
}
