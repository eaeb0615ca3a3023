// App's search items and home snapshot reach Runner over the real channel pair.

#include "app/systeme_apple.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/session/app_session.h"
#include "runner/brivo_instantane.h"
#include "runner/brivo_systeme.h"
#include "runner/index_recherche.h"
#include "testing/brivo_test.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

// App's "brivo/systeme" side and Runner's over a real channel pair, for user 7 on one server.
class SystemeAppRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dossier.path());
        IndexRecherche::deplacerPartage(dossier.filePath(QStringLiteral("index.sqlite")));
        BrivoSysteme::enregistrer(&paire.runnerEnd());
        CanalMac::setMessagerie(&paire.appEnd());
        s.reinitialiser();
        s.setHoteActif([]() { return std::optional<QString>(QStringLiteral("acme.brivo.fr")); });
    }
    void TearDown() override
    {
        AppSession::instance().setUser(std::nullopt);
        s.reinitialiser();
        CanalMac::setMessagerie(nullptr);
        Clock::setInstance(nullptr);
    }
    static void connecter(UserModel u)
    {
        u.id = 7;
        u.json = Json{{"id", 7}};
        AppSession::instance().setUser(u);
    }

    FakeClock horloge;
    QTemporaryDir dossier;
    LocalMessengerPair paire;
    SystemeApple &s = SystemeApple::instance();
};

TEST_F(SystemeAppRunner, RecordsReadByTheAppAreFoundInTheIndex)
{
    connecter(UserModel());

    s.surLignes(
        QStringLiteral("billing/devis"),
        Json::parse(
            R"([{"id": 12, "numero": "D-2025-004", "client_nom": "Brun SARL", "objet": "Rénovation cuisine"},
                                {"id": 13, "numero": "D-2025-005", "client_nom": "Léa Martin", "objet": "Salle de bain"}])"));
    horloge.advance(SystemeApple::kAttenteIndexMs);
    ASSERT_TRUE(test::waitUntil([]() { return IndexRecherche::partage().elements().size() == 2; }));

    const auto trouves = IndexRecherche::partage().chercher(QStringLiteral("renov"));
    ASSERT_EQ(trouves.size(), 1u);
    EXPECT_EQ(trouves[0].titre.toStdString(), "Devis D-2025-004");
    EXPECT_EQ(trouves[0].identifiant.toStdString(),
              "dadididi://admin/billing/devis/12/?instance=acme.brivo.fr#brivo.acme_brivo_fr.u7");
    EXPECT_EQ(IndexRecherche::partage().chercher(QStringLiteral("lea martin")).size(), 1u);

    test::runTask(s.oublierSession());
    ASSERT_TRUE(test::waitUntil([]() { return IndexRecherche::partage().elements().empty(); }));
}

// The home snapshot App writes is read whole by Runner's reader.
TEST_F(SystemeAppRunner, TheSnapshotAppWritesIsReadWholeByRunner)
{
    QSettings().remove(BrivoInstantane::kCle);
    UserModel u;
    u.isSuperuser = true;
    u.firstName = QStringLiteral("Léa");
    connecter(u);

    TableauAccueil accueil;
    ElementAFaire tache;
    tache.texte = QStringLiteral("Relancer Brun SARL");
    tache.detail = QStringLiteral("Devis D-2025-004");
    tache.montant = QStringLiteral("1 200 €");
    tache.module = QStringLiteral("billing");
    tache.url = QStringLiteral("/admin/billing/devis/12/");
    accueil.aFaire.items.push_back(tache);
    accueil.journee.push_back({QStringLiteral("visio"), QStringLiteral("Point chantier"),
                               QStringLiteral("Équipe"), QStringLiteral("14h30"), false,
                               QStringLiteral("abc")});
    CarteCourriels carte;
    carte.nonLus = 3;
    carte.courriels.push_back({QStringLiteral("Marc"),
                               QStringLiteral("marc@brun.fr"),
                               QStringLiteral("09:12"),
                               {},
                               QStringLiteral("moi@acme.fr"),
                               QStringLiteral("44")});
    accueil.courriels = carte;
    accueil.prenom = QStringLiteral("Léa");
    s.surAccueil(accueil, Json{{"chiffres_widget", Json::array({Json{{"cle", "ca"},
                                                                     {"libelle", "CA du mois"},
                                                                     {"valeur", "12 400 €"},
                                                                     {"niveau", "bon"}}})}});
    s.surConversations(
        {{QStringLiteral("Équipe Vente"), QDateTime::currentDateTimeUtc(), 2, true, 4}}, 2);
    horloge.advance(SystemeApple::kAttenteEcritureMs);
    ASSERT_TRUE(test::waitUntil([]() { return BrivoInstantane::lire().has_value(); }));

    const BrivoInstantane lu = *BrivoInstantane::lire();
    EXPECT_EQ(lu.v, 1);
    EXPECT_EQ(lu.hote, QStringLiteral("acme.brivo.fr"));
    EXPECT_EQ(lu.prenom, QStringLiteral("Léa"));
    EXPECT_TRUE(lu.gerant);
    ASSERT_TRUE(lu.journee && lu.agenda && lu.courriels && lu.conversations && lu.chiffres);
    EXPECT_EQ(lu.journee->items.at(0).detail, QStringLiteral("Devis D-2025-004 · 1 200 €"));
    EXPECT_EQ(lu.journee->items.at(0).symbole, QStringLiteral("doc.text"));
    EXPECT_EQ(lu.agenda->items.at(0).rejoindre,
              QStringLiteral("dadididi://admin/visio/abc/?instance=acme.brivo.fr"));
    EXPECT_EQ(lu.courriels->total, 3);
    EXPECT_EQ(lu.conversations->items.at(0).nombre, 2);
    EXPECT_EQ(lu.chiffres->at(0).niveau, QStringLiteral("bon"));

    test::runTask(s.oublierTout());
    ASSERT_TRUE(test::waitUntil([]() { return !BrivoInstantane::lire().has_value(); }));
}

}  // namespace
}  // namespace brivo::runner
