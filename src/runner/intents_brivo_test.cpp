#include "runner/intents_brivo.h"

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

TEST(IntentsBrivo, CommandLineEntriesBecomeActionLinks)
{
    struct Cas {
        QStringList arguments;
        QString lien;  // empty: no link
        bool erreur = false;
    };
    const std::vector<Cas> table = {
        {{"--creer", "devis", "--texte", "Cuisine Dumas"},
         "dadididi://action/creer?quoi=devis&texte=Cuisine%20Dumas"},
        {{"--creer", "devis"}, "dadididi://action/creer?quoi=devis"},
        {{"--creer", "fusee"}, "", true},
        {{"--sivane", "Qu’ai-je demain ?"},
         "dadididi://action/sivane?question=Qu%E2%80%99ai-je%20demain%20%3F"},
        {{"--message", "Léa", "--texte", "J’arrive"},
         "dadididi://action/message?a=L%C3%A9a&texte=J%E2%80%99arrive"},
        {{"--ouvrir", "stock", "--produit", "Vis 4x40"},
         "dadididi://action/consulter?quoi=stock&texte=Vis%204x40"},
        {{"--ouvrir"}, "", true},
    };
    for (const Cas &c : table) {
        const std::optional<IntentsBrivo::Demande> d = IntentsBrivo::lire(c.arguments);
        ASSERT_TRUE(d) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(d->erreur, c.erreur);
        EXPECT_EQ(d->lien ? d->lien->toString(QUrl::FullyEncoded) : QString(), c.lien);
    }
    EXPECT_FALSE(IntentsBrivo::lire({QStringLiteral("/tmp/fichier.pdf")}));
    EXPECT_EQ(IntentsBrivo::lire({"--consulter", "impayees"})->consulter,
              ElementAConsulter::impayees);
}

TEST(ReponsesBrivo, SpokenAnswersFromTheHomeSnapshot)
{
    const QDateTime maintenant(QDate(2026, 3, 3), QTime(10, 0));
    BrivoInstantane s;
    s.gerant = true;
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::journee, std::nullopt, maintenant),
              "Ouvre Brivo DAV une première fois : je pourrai ensuite te répondre.");
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::journee, s, maintenant),
              "Ouvre Ma journée dans Brivo DAV pour que je la connaisse.");
    s.journee = BrivoInstantane::Bloc<BrivoInstantane::Ligne>{
        5, {{"Relancer Dumas"}, {"Devis cuisine"}, {"Appeler Léa"}, {"Payer"}}};
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::journee, s, maintenant),
              "5 choses à faire. D’abord : Relancer Dumas ; Devis cuisine ; Appeler Léa.");
    s.journee->total = 1;
    s.journee->items.resize(1);
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::journee, s, maintenant),
              "Une chose à faire : Relancer Dumas.");
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::rendezvous, s, maintenant),
              "Rien de prévu pour l’instant.");
    BrivoInstantane::Rendezvous r;
    r.titre = QStringLiteral("Point hebdo");
    r.genre = QStringLiteral("visio");
    r.debut = QDateTime(QDate(2026, 3, 4), QTime(14, 5)).toString(Qt::ISODate);
    s.agenda = BrivoInstantane::Bloc<BrivoInstantane::Rendezvous>{1, {r}};
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::rendezvous, s, maintenant),
              "Ton prochain rendez-vous : « Point hebdo », mercredi 4 mars à 14h05.");
    s.agenda->items[0].debut = QDateTime(QDate(2026, 3, 3), QTime(9, 30)).toString(Qt::ISODate);
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::rendezvous, s, maintenant),
              "Ton prochain rendez-vous : « Point hebdo », aujourd’hui à 09h30.");
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::impayees, s, maintenant),
              "Je n’ai pas les factures en retard : ouvre Ma journée dans Brivo DAV.");
    s.chiffres = std::vector<BrivoInstantane::Chiffre>{{"factures_echues", "Échues", "3 200 €"}};
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::impayees, s, maintenant),
              "Factures en retard : 3 200 €.");
    s.gerant = false;
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::impayees, s, maintenant),
              "Les chiffres de l’entreprise sont réservés au responsable.");
    EXPECT_EQ(ReponsesBrivo::reponse(ElementAConsulter::stock, s, maintenant),
              "Pour le stock, dis « Ouvrir le stock d’un produit dans Brivo DAV ».");
}

}  // namespace
}  // namespace brivo::runner
