#include "runner/brivo_systeme.h"

#include "core/channels/fake_method_handler.h"
#include "core/services/clock.h"
#include "runner/brivo_instantane.h"
#include "runner/brivo_liens.h"
#include "runner/index_recherche.h"
#include "testing/brivo_test.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace brivo::runner {
namespace {

TEST(BrivoLiens, LinksKeepNonEmptyParametersOrderedByName)
{
    struct Cas {
        QString action;
        QMap<QString, QString> parametres;
        QString attendu;
    };
    const Cas cas[] = {
        {"creer", {{"quoi", "devis"}, {"texte", ""}}, "dadididi://action/creer?quoi=devis"},
        {"message",
         {{"texte", "Salut"}, {"a", "Léa"}},
         "dadididi://action/message?a=L%C3%A9a&texte=Salut"},
        {"creer",
         {{"quoi", "tache"}, {"texte", "Appeler le fournisseur & co=1"}},
         "dadididi://action/creer?quoi=tache&texte=Appeler%20le%20fournisseur%20%26%20co%3D1"},
        {"scanner", {{"x", ""}}, "dadididi://action/scanner"},
    };
    for (const Cas &c : cas) {
        const QUrl lien = BrivoLiens::action(c.action, c.parametres);
        EXPECT_EQ(lien.toString(QUrl::FullyEncoded), c.attendu);
        // Every value reads back whole.
        for (auto it = c.parametres.cbegin(); it != c.parametres.cend(); ++it) {
            if (!it.value().isEmpty()) {
                EXPECT_EQ(QUrlQuery(lien).queryItemValue(it.key(), QUrl::FullyDecoded), it.value());
            }
        }
    }
    EXPECT_EQ(lienGeste(GesteRapideBrivo::Sivane).toString(), "dadididi://action/sivane?voix=1");
    EXPECT_EQ(lienGeste(GesteRapideBrivo::Note).toString(), "dadididi://action/note");
    EXPECT_EQ(gesteDepuisValeur("scanner"), GesteRapideBrivo::Scanner);
    EXPECT_EQ(gesteDepuisValeur("autre"), std::nullopt);
}

class SystemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        BrivoLiens::oublierRecepteur();
        Clock::setInstance(&horloge);
        IndexRecherche::deplacerPartage(dossier.filePath(QStringLiteral("index.sqlite")));
        BrivoSysteme::enregistrer(&paire.runnerEnd());
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    ChannelValue appeler(const QString &methode, ChannelValue arguments = {})
    {
        return brivo::test::runTask(canal.invokeMethod(methode, std::move(arguments)));
    }
    static QStringList identifiants()
    {
        QStringList ids;
        for (const auto &e : IndexRecherche::partage().elements())
            ids << e.identifiant;
        return ids;
    }

    FakeClock horloge;
    QTemporaryDir dossier;
    LocalMessengerPair paire;
    MethodChannel canal{BrivoSysteme::kCanal, &paire.appEnd()};
    FakeMethodHandler app{&paire.appEnd(), BrivoSysteme::kCanal};
};

TEST_F(SystemeTest, PendingLinkIsHandedOutWithin300SecondsAndOnlyOnce)
{
    for (const int age : {299, 300}) {
        BrivoLiens::ouvrir(QUrl("dadididi://action/note"));
        BrivoLiens::ouvrir(QUrl("dadididi://action/scanner"));  // replaces the first
        horloge.advance(age * 1000);
        const ChannelValue attendu =
            age < 300 ? ChannelValue("dadididi://action/scanner") : ChannelValue();
        EXPECT_EQ(appeler("lienEnAttente"), attendu) << age;
        EXPECT_EQ(appeler("lienEnAttente"), ChannelValue()) << age;
    }
    QSettings().setValue(BrivoLiens::kCleAttente, QVariantMap{{"url", "dadididi://action/note"}});
    EXPECT_EQ(appeler("lienEnAttente"), ChannelValue());  // no "le": parked at time 0
}

TEST_F(SystemeTest, AfterReadyLinksArriveAsOuvrir)
{
    BrivoLiens::ouvrir(QUrl("dadididi://action/note"));
    EXPECT_EQ(appeler("pret"), ChannelValue());
    ouvrirGeste();
    ASSERT_TRUE(brivo::test::waitUntil([this]() { return !app.callsOf("ouvrir").empty(); }));
    EXPECT_EQ(app.callsOf("ouvrir")[0].arguments, ChannelValue("dadididi://action/sivane?voix=1"));
    EXPECT_EQ(appeler("lienEnAttente"), ChannelValue("dadididi://action/note"));
}

TEST_F(SystemeTest, SnapshotIsStoredUnparsedOrRemoved)
{
    appeler("ecrireInstantane", ChannelValue::map({{"json", "{}"}}));
    EXPECT_EQ(QSettings().value(BrivoInstantane::kCle).toString(), "{}");
    EXPECT_EQ(BrivoInstantane::lire(), std::nullopt);  // required keys missing
    appeler("ecrireInstantane", ChannelValue::map({{"json", 3}}));
    EXPECT_FALSE(QSettings().contains(BrivoInstantane::kCle));
    appeler("ecrireInstantane", ChannelValue::map({{"json", "x"}}));
    appeler("effacerInstantane");
    EXPECT_FALSE(QSettings().contains(BrivoInstantane::kCle));
}

TEST_F(SystemeTest, SearchIndexReplacesExpiresAndDeletesByDomain)
{
    const auto item = [](const char *titre, ChannelValue lien) {
        return ChannelValue::map({{"titre", titre},
                                  {"lien", std::move(lien)},
                                  {"motsCles", ChannelValue::list({"tâche"})}});
    };
    appeler("spotlightIndexer",
            ChannelValue::map(
                {{"domaine", "brivo.exemple_fr.u7"},
                 {"items", ChannelValue::list({item("Relancer", "dadididi://admin/kanban/?c=1#x"),
                                               item("", "dadididi://admin/a"),
                                               ChannelValue::map({{"titre", "Sans lien"}}),
                                               item("Vide", "")})}}));
    EXPECT_EQ(identifiants(), QStringList({"dadididi://admin/kanban/?c=1#x#brivo.exemple_fr.u7",
                                           "#brivo.exemple_fr.u7"}));
    // One element that is not a map: nothing of the call is indexed.
    appeler("spotlightIndexer",
            ChannelValue::map({{"domaine", "brivo.autre"},
                               {"items", ChannelValue::list({item("A", "dadididi://a"), 1})}}));
    EXPECT_EQ(identifiants().size(), 2);

    horloge.advance(1000);
    appeler("spotlightIndexer",
            ChannelValue::map(
                {{"domaine", "brivo.exemple_fr.u7"},
                 {"items",
                  ChannelValue::list({item("Relancer Léa", "dadididi://admin/kanban/?c=1#x")})}}));
    appeler(
        "spotlightIndexer",
        ChannelValue::map({{"domaine", "brivo.autre_fr"},
                           {"items", ChannelValue::list({item("Autre", "dadididi://admin/b")})}}));
    ASSERT_EQ(IndexRecherche::partage().chercher("léa").size(), 1u);
    EXPECT_EQ(IndexRecherche::partage().chercher("TÂCHE").size(), 3u);

    // Deleting the server's domain takes its users' sub-domains with it.
    appeler("spotlightVider", ChannelValue::map({{"domaine", "brivo.exemple_fr"}}));
    EXPECT_EQ(identifiants(), QStringList({"dadididi://admin/b#brivo.autre_fr"}));
    horloge.advance(qint64(BrivoSysteme::kExpirationS) * 1000);
    EXPECT_TRUE(identifiants().isEmpty());
    appeler("spotlightIndexer",
            ChannelValue::map(
                {{"domaine", "d"}, {"items", ChannelValue::list({item("A", "dadididi://a")})}}));
    appeler("spotlightVider");
    EXPECT_TRUE(identifiants().isEmpty());
}

TEST_F(SystemeTest, ContinuationOpensOnlyLinksOfTheScheme)
{
    const auto activite = [](QString type, QVariant id) {
        return ActiviteUtilisateur{std::move(type),
                                   {{BrivoSysteme::kIdentifiantActivite, std::move(id)}}};
    };
    const QString rech = BrivoSysteme::kActiviteRecherche;
    EXPECT_FALSE(BrivoSysteme::continuer(activite("navigation", "dadididi://admin/a#d")));
    EXPECT_FALSE(BrivoSysteme::continuer(activite(rech, 12)));
    EXPECT_FALSE(BrivoSysteme::continuer(activite(rech, "#brivo.d")));
    EXPECT_FALSE(BrivoSysteme::continuer(activite(rech, "https://exemple.fr/#d")));
    EXPECT_TRUE(BrivoSysteme::continuer(activite(rech, "dadididi://admin/doc#section#brivo.d")));
    EXPECT_EQ(appeler("lienEnAttente"), ChannelValue("dadididi://admin/doc#section"));
}

TEST_F(SystemeTest, UnknownMethodsAreNotImplemented)
{
    for (const char *m : {"autre", "Pret", "LIENENATTENTE"})
        EXPECT_THROW(appeler(m), ChannelNotImplemented) << m;
}

}  // namespace
}  // namespace brivo::runner
