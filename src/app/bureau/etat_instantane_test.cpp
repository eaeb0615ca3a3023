#include "app/bureau/etat_instantane.h"

#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brivo {
namespace {

const QString kHote = QStringLiteral("acme.brivo.fr");

ElementAFaire element(QString texte, QString url = {}, QString detail = {},
                      std::optional<QString> montant = {})
{
    ElementAFaire e;
    e.texte = std::move(texte);
    e.url = std::move(url);
    e.detail = std::move(detail);
    e.montant = std::move(montant);
    return e;
}

TEST(EtatInstantane, TodoBlockCountsClipsAndLinks)
{
    const AFaireAccueil lu = AFaireAccueil::fromJson(
        Json{{"items", Json::array({Json{{"texte", "a"}}, 3, Json{{"texte", "b"}}})},
             {"total", "0"},
             {"plus", 2.9},
             {"url", ""}});
    EXPECT_EQ(lu.items.size(), 2u);
    EXPECT_EQ(lu.plus, 2);
    EXPECT_FALSE(lu.url);

    AFaireAccueil a;
    a.items.push_back(element(QStringLiteral("Relancer"), QStringLiteral("/admin/billing/?id=3"),
                              QStringLiteral("Devis 12"), QStringLiteral("120 €")));
    a.items.push_back(
        element(QStringLiteral("Payer"), QStringLiteral("/accueil"), {}, QStringLiteral("80 €")));
    a.items[1].module = QStringLiteral("crm");
    a.items.push_back(element(QStringLiteral("Voir")));
    a.items[2].icone = QStringLiteral("colis");
    a.items[2].module = QStringLiteral("crm");
    for (int i = 0; i < 4; ++i)
        a.items.push_back(element(QStringLiteral("x")));
    const Json bloc = blocJournee(a, kHote);
    EXPECT_EQ(bloc["total"], 7);
    ASSERT_EQ(bloc["items"].size(), 5u);
    const Json &premier = bloc["items"][0];
    EXPECT_EQ(premier["detail"], "Devis 12 · 120 €");
    EXPECT_EQ(premier["lien"], "dadididi://admin/billing/?id=3&instance=acme.brivo.fr");
    EXPECT_EQ(premier["symbole"], "circle");
    EXPECT_EQ(premier["gravite"], "info");
    EXPECT_FALSE(bloc["items"][1].contains("detail"));
    EXPECT_TRUE(bloc["items"][1]["lien"].is_null());
    EXPECT_EQ(bloc["items"][1]["symbole"], "person.crop.circle");
    EXPECT_EQ(bloc["items"][2]["symbole"], "shippingbox");  // the icon before the module
    EXPECT_EQ(bloc["items"][3]["lien"], "dadididi://admin/?instance=acme.brivo.fr");
}

TEST(EtatInstantane, TimeTextsAndAppointments)
{
    const QDate jour(2026, 3, 4);
    for (const char *t : {"14h30", "9:05", " 09h05 "})
        EXPECT_TRUE(aHeure(jour, QString::fromLatin1(t))) << t;
    for (const char *t : {"9h5", "midi", ""})
        EXPECT_FALSE(aHeure(jour, QString::fromLatin1(t))) << t;

    GroupeProchains retard{
        QStringLiteral("En retard"), true, {{QStringLiteral("event"), QStringLiteral("Oublié")}}};
    GroupeProchains demain{QStringLiteral("Demain"), false, {}};
    demain.elements.push_back({QStringLiteral("event"), QStringLiteral("Séminaire"),
                               QStringLiteral("Lyon"), jour, QStringLiteral("08:00"), true});
    demain.elements.push_back(
        {QStringLiteral("visio"), QStringLiteral("Point"), {}, jour, QStringLiteral("14h30")});
    demain.elements.push_back({QStringLiteral("tache"), QStringLiteral("Pas un rendez-vous")});
    const Json agenda = blocAgendaProchains({retard, demain}, kHote);
    EXPECT_EQ(agenda["total"], 2);
    const Json &journee = agenda["items"][0];
    EXPECT_EQ(journee["heure"], "Journée");
    EXPECT_FALSE(journee.contains("debut"));
    EXPECT_EQ(journee["jour"], "Demain");
    const Json &visio = agenda["items"][1];
    EXPECT_EQ(visio["debut"], "2026-03-04T14:30:00");
    EXPECT_EQ(visio["lien"], "dadididi://admin/calendar/?instance=acme.brivo.fr");
    EXPECT_EQ(visio["rejoindre"], visio["lien"]);

    LigneJournee ligne{QStringLiteral("visio"),
                       QStringLiteral("Daily"),
                       {},
                       QStringLiteral("9h5"),
                       true,
                       {},
                       QStringLiteral("/admin/visio/salle/")};
    const Json duJour = blocAgendaDuJour({ligne}, kHote);
    EXPECT_FALSE(duJour["items"][0].contains("debut"));
    EXPECT_EQ(duJour["items"][0]["jour"], "Aujourd’hui");
    EXPECT_EQ(duJour["items"][0]["rejoindre"],
              "dadididi://admin/visio/salle/?instance=acme.brivo.fr");
}

TEST(EtatInstantane, MailsFiguresAndConversations)
{
    CarteCourriels carte;
    carte.nonLus = 12;
    for (int i = 0; i < 10; ++i)
        carte.courriels.push_back({i == 1 ? QString() : QStringLiteral("Nom %1").arg(i),
                                   QStringLiteral("x@y.fr"),
                                   {},
                                   {},
                                   QStringLiteral("moi+a@acme.fr"),
                                   QString::number(i),
                                   i != 0 && i != 3});
    const Json mails = *blocCourriels(carte, kHote);
    EXPECT_EQ(mails["total"], 12);
    ASSERT_EQ(mails["items"].size(), 5u);
    EXPECT_EQ(mails["items"][0]["nom"], "x@y.fr");
    EXPECT_EQ(mails["items"][0]["lien"],
              "dadididi://admin/mail/?boite=moi%2Ba%40acme.fr&uid=1&instance=acme.brivo.fr");
    EXPECT_FALSE(blocCourriels(std::nullopt, kHote));

    EXPECT_FALSE(blocChiffres(Json{{"a", 1}}, kHote));
    const Json chiffres = *blocChiffres(
        Json::array({Json{{"cle", "ca"}, {"valeur", 1200}, {"url", "/admin/billing/"}}, "bruit",
                     Json{{"libelle", "Marge"}, {"niveau", ""}}}),
        kHote);
    ASSERT_EQ(chiffres.size(), 2u);
    EXPECT_EQ(chiffres[0], (Json{{"cle", "ca"},
                                 {"libelle", ""},
                                 {"valeur", "1200"},
                                 {"lien", "dadididi://admin/billing/?instance=acme.brivo.fr"}}));
    EXPECT_FALSE(chiffres[1].contains("niveau"));

    const QDateTime t = QDateTime(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc());
    const Json conv = blocConversations({{QStringLiteral("Sans date"), std::nullopt, 1, true, 3},
                                         {QStringLiteral("Vieux"), t, 2, false, 5},
                                         {QStringLiteral("Récent"), t.addSecs(60), 4, true, 9}},
                                        kHote, 7);
    EXPECT_EQ(conv["total"], 7);
    EXPECT_EQ(conv["items"][0]["nom"], "Récent");
    EXPECT_EQ(conv["items"][0]["lien"], "dadididi://admin/chat/?group=9&instance=acme.brivo.fr");
    EXPECT_EQ(conv["items"][0]["quand"],
              qPrintable(t.addSecs(60).toLocalTime().toString(Qt::ISODate).left(19)));
    EXPECT_EQ(conv["items"][2]["nom"], "Sans date");
    EXPECT_FALSE(conv["items"][2].contains("quand"));
}

TEST(EtatInstantane, DocumentKeysInOrder)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    EtatInstantane etat{kHote, 7, Json::object(), std::nullopt};
    const Json frais = etat.json(false, QStringLiteral("Léa"), std::nullopt);
    std::vector<std::string> cles;
    for (const auto &[cle, v] : frais.items())
        cles.push_back(cle);
    EXPECT_EQ(cles, (std::vector<std::string>{"v", "hote", "maj", "prenom", "gerant", "chiffres"}));
    EXPECT_TRUE(frais["chiffres"].is_null());
    EXPECT_TRUE(frais["maj"].get<std::string>().ends_with("Z"));

    etat.blocs["conversations"] = Json::object();
    etat.blocs["chiffres"] = Json::array();
    const Json gerant = etat.json(true, QString(), QStringLiteral("Chantier"));
    cles.clear();
    for (const auto &[cle, v] : gerant.items())
        cles.push_back(cle);
    EXPECT_EQ(cles, (std::vector<std::string>{"v", "hote", "projet", "maj", "gerant",
                                              "conversations", "chiffres"}));
    EXPECT_TRUE(gerant["chiffres"].is_array());
    Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace brivo
