#include "runner/brivo_instantane.h"

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

const char *const kComplet = R"({
  "v": 1, "hote": "exemple.fr", "maj": "2025-03-04T08:15:02.123456Z", "gerant": true,
  "prenom": "Léa", "inconnue": {"x": 1},
  "journee": {"total": 7, "items": [{"titre": "Relancer", "symbole": "circle", "lien": null}]},
  "agenda": {"total": 2, "items": [
     {"titre": "Point", "genre": "visio", "debut": "2025-03-04T09:20:00", "rejoindre": "dadididi://admin/visio/1"},
     {"titre": "Café", "genre": "event", "debut": "2025-03-04T09:20:00"},
     {"titre": "Revue", "genre": "event", "debut": "2025-03-04T09:30:00"},
     {"titre": "Appel", "genre": "event", "debut": "2025-03-04T09:31:00"},
     {"titre": "Hier", "genre": "event", "debut": "2025-03-03T09:00:00", "enCours": true},
     {"titre": "Sans heure", "genre": "event"}]},
  "conversations": {"total": 3, "items": [{"nom": "Équipe", "nombre": 3}]},
  "chiffres": [{"cle": "factures_echues", "libelle": "Échues", "valeur": "3"}]
})";

TEST(BrivoInstantane, ReadsStrictlyAndRoundTrips)
{
    const auto lu = BrivoInstantane::depuisTexte(QString::fromUtf8(kComplet));
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->prenom, QStringLiteral("Léa"));
    EXPECT_EQ(lu->journee->total, 7);
    EXPECT_EQ(lu->journee->items[0].lien, std::nullopt);
    EXPECT_EQ(lu->chiffres->at(0).cle, "factures_echues");
    EXPECT_EQ(BrivoInstantane::depuisTexte(QString::fromStdString(lu->versJson().dump())), lu);

    const char *const minimal = R"({"v":1,"hote":"h","maj":"m","gerant":false,"chiffres":null})";
    const auto vide = BrivoInstantane::depuisTexte(minimal);
    ASSERT_TRUE(vide);
    EXPECT_FALSE(vide->agenda || vide->chiffres || vide->journee);

    for (
        const char *illisible :
        {R"({"v":1,"hote":"h","gerant":false})",              // no maj
         R"({"v":1,"hote":"h","maj":"m"})",                   // no gerant
         R"({"v":1.0,"hote":"h","maj":"m","gerant":false})",  // v not an integer
         R"({"v":1,"hote":"h","maj":"m","gerant":false,"agenda":{"total":1,"items":[{"titre":"x"}]}})",
         R"({"v":1,"hote":"h","maj":"m","gerant":false,"conversations":{"total":1,"items":[{"nom":"x","nombre":"2"}]}})",
         R"([1])", "pas du json"})
        EXPECT_EQ(BrivoInstantane::depuisTexte(illisible), std::nullopt) << illisible;
}

TEST(BrivoInstantane, DatesWithAZoneAreInstantsOthersAreLocal)
{
    const QDateTime utc(QDate(2025, 3, 4), QTime(8, 15, 2), Qt::UTC);
    EXPECT_EQ(BrivoInstantane::lireDate("2025-03-04T08:15:02.123Z"), utc.addMSecs(123));
    EXPECT_EQ(BrivoInstantane::lireDate("2025-03-04T08:15:02Z"), utc);
    const QDateTime locale(QDate(2025, 3, 4), QTime(8, 15, 2), Qt::LocalTime);
    EXPECT_EQ(BrivoInstantane::lireDate("2025-03-04T08:15:02"), locale);
    EXPECT_EQ(BrivoInstantane::lireDate("2025-03-04T08:15:02.000"), locale);
    EXPECT_EQ(BrivoInstantane::lireDate("2025-03-04"), std::nullopt);
    EXPECT_EQ(BrivoInstantane::lireDate(""), std::nullopt);
}

TEST(BrivoInstantane, UpcomingKeepsWhatIsUnderWayOrToCome)
{
    const auto lu = BrivoInstantane::depuisTexte(QString::fromUtf8(kComplet));
    ASSERT_TRUE(lu);
    QStringList titres;
    for (const auto &r : lu->prochains(QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::LocalTime)))
        titres << r.titre;
    EXPECT_EQ(titres, QStringList({"Point", "Appel", "Hier", "Sans heure"}));
    EXPECT_TRUE(BrivoInstantane::depuisTexte(R"({"v":1,"hote":"h","maj":"m","gerant":false})")
                    ->prochains(QDateTime::currentDateTime())
                    .empty());
}

}  // namespace
}  // namespace brivo::runner
