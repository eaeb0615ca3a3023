#include "core/bureau/bureau_mac.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(BureauMac, HotKeysAreReadStoredAndLabelled)
{
    EXPECT_EQ(RaccourciClavier::parDefaut().libelle().toStdString(), "⌥ Espace");
    const auto k = RaccourciClavier::lire(
        Json::parse(R"({"key": {"keyId": 107}, "modifiers": ["meta", "shift"]})"));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->libelle().toStdString(), "⇧⌘K");
    EXPECT_EQ(k->portee.toStdString(), "system");
    EXPECT_FALSE(k->identifiant.isEmpty());
    EXPECT_EQ(RaccourciClavier::lire(k->versJson()), k);
    EXPECT_FALSE(RaccourciClavier::lire(Json::parse(R"({"key": {"nom": "k"}, "modifiers": []})")));
    EXPECT_FALSE(RaccourciClavier::lire(Json::parse(R"([1])")));
    const auto j = RaccourciClavier::lire(Json::parse(
        R"({"key": {"usageCode": 458765}, "modifiers": ["control", "alt"], "scope": "inapp"})"));
    EXPECT_EQ(j->libelle().toStdString(), "⌃⌥J");
}

TEST(BureauMac, TrayTextsOfTheWorkstation)
{
    const QDateTime soir(QDate(2026, 3, 10), QTime(23, 30));
    EXPECT_EQ(secondesJusquADemain(soir), 8 * 3600 + 30 * 60);
    EXPECT_EQ(heureTray(QDateTime(QDate(2026, 3, 10), QTime(14, 5)), soir).toStdString(), "14 h05");
    EXPECT_EQ(heureTray(QDateTime(QDate(2026, 3, 11), QTime(8, 0)), soir).toStdString(),
              "demain 8 h");

    EtatPoste e;
    e.connecte = e.autorise = true;
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "Poste IA : prêt");
    e.enCours = 2;
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "Poste IA : 2 requêtes en cours");
    e.enPause = true;
    e.finPause = QDateTime(QDate(2026, 3, 11), QTime(8, 0));
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "Poste IA : en pause jusqu’à demain 8 h");
    e.courante = EtatPoste::Demande{"r1", "Léa", "Devis", "Rédaction"};
    e.enFile = 3;
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "Génère pour Léa · Rédaction (+2 en attente)");
    e.autorise = false;
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "Poste IA : en attente de validation");
    e.iaLocaleActive = false;
    EXPECT_EQ(etatPosteTexte(e, soir).toStdString(), "IA locale : inactive sur l’instance");
}

}  // namespace
}  // namespace brivo
