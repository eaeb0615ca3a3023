// The collaboration session against the stand-in service and the Node collaborator (yjs,
// tweetnacl, ws): convergence through drops, an offline backlog, a stop while offline and
// snapshots; the session's states, close codes, read-only silence, "sync" differences and
// presence.

#include "features/editors/natif/session_collab.h"

#include "core/crdt/y_doc.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/editors_models.h"
#include "features/editors/editors_peer_test_support.h"
#include "features/editors/natif/boite_envoi_collab.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace brivo::editors {
namespace {

using brivo::test::runTask;
using brivo::test::waitUntil;
using test::cleDemo;
using test::EditorsPeer;

Json paragraphe(const QString &texte)
{
    return {{"t", "el"},
            {"tag", "paragraph"},
            {"attrs", Json::object()},
            {"children",
             Json::array({{{"t", "text"}, {"delta", Json::array({{{"insert", ss(texte)}}})}}})}};
}

class SessionCollabTest : public brivo::test::StandInSessionFixture {
protected:
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        runTask(YDoc::initialiser());
        EditorsCrypto::oublier();
        EditorsCrypto::chargerCles(1, cleDemo(test::kCamille));
        boite = std::make_shared<BoiteEnvoiCollab>(dossier.filePath(QStringLiteral("boite")),
                                                   serverId, 1);
    }
    void TearDown() override
    {
        for (auto &s : sessions)
            if (s)
                runTask(s->arreter());
        sessions.clear();
        docs.clear();
        EditorsCrypto::oublier();
        StandInSessionFixture::TearDown();
    }

    EditorItem nouveau(const QString &titre)
    {
        return runTask(EditorsApi::creer(EditorKind::docs, titre));
    }
    // A session on the item, started.
    SessionCollab &ouvrir(const EditorItem &item, bool ecriture = true,
                          SessionCollab::Reglages r = {})
    {
        docs.push_back(std::make_unique<YDoc>());
        std::optional<SecretBytes> cle = EditorsCrypto::cleDeContenu(item.ligne);
        EXPECT_TRUE(cle);
        sessions.push_back(std::make_unique<SessionCollab>(
            cle.value_or(SecretBytes(32)), docs.back().get(), "docs", ecriture, item.id(), r));
        sessions.back()->setBoiteEnvoi(boite);
        sessions.back()->demarrer();
        return *sessions.back();
    }
    bool attendreEtat(SessionCollab &s, EtatSynchro e)
    {
        // Pending updates go out once the flush delay has passed.
        return waitUntil([&]() {
            clock.advance(s.enAttente() > 0 ? s.reglages().delaiEnvoiMs : 0);
            return s.etat() == e;
        });
    }
    // Advances the fake clock by the flush delay and lets the frames travel.
    void vider(int ms = 30)
    {
        clock.advance(ms);
        brivo::test::pumpEvents();
    }
    Json connecterPair(EditorsPeer &peer, const EditorItem &item, std::int64_t user = 1)
    {
        const auto tokens = service->mintTokens(int(user), 3600);
        peer.call({{"cmd", "cles"},
                   {"prive", ss(E2eeHelper::toBase64(
                                 cleDemo(user == 1 ? test::kCamille : test::kJulien).view()))}});
        return peer.call({{"cmd", "connecter"},
                          {"url", ss(service->baseUrl().toString())},
                          {"token", ss(tokens.access)},
                          {"module", "docs"},
                          {"row", item.ligne}});
    }

    QTemporaryDir dossier;
    std::shared_ptr<BoiteEnvoiCollab> boite;
    std::vector<std::unique_ptr<YDoc>> docs;
    std::vector<std::unique_ptr<SessionCollab>> sessions;
};

TEST_F(SessionCollabTest, DemoRowsOpenWithTheirTitles)
{
    const std::vector<EditorItem> items = runTask(EditorsApi::lister(EditorKind::docs));
    QStringList titres;
    for (const EditorItem &i : items)
        titres << i.titre
                      + (i.estProprietaire() ? QString()
                                             : QStringLiteral(" de ") + i.proprietaireNom());
    EXPECT_TRUE(titres.contains(QStringLiteral("Compte rendu — réunion d’équipe")))
        << titres.join(';').toStdString();
    EXPECT_TRUE(titres.contains(QStringLiteral("Procédure d’accueil de Julien Moreau")));
    for (const EditorItem &i : items)
        EXPECT_TRUE(EditorsCrypto::cleDeContenu(i.ligne)) << i.titre.toStdString();
}

TEST_F(SessionCollabTest, EditsConvergeWithTheYjsPeerThroughDropsBacklogAndSnapshots)
{
    const EditorItem item = nouveau(QStringLiteral("Notes partagées"));
    SessionCollab &nous = ouvrir(item);
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));
    YDoc &doc = *docs.back();

    EditorsPeer peer;
    ASSERT_TRUE(connecterPair(peer, item).contains("clientId"));

    // Ours: two paragraphs, sent after the flush delay, acknowledged.
    doc.transact({YOp::xmlInsert({}, 0,
                                 Json::array({paragraphe(QStringLiteral("Bonjour")),
                                              paragraphe(QStringLiteral("Ordre du jour"))}))});
    EXPECT_EQ(nous.etat(), EtatSynchro::synchronisation);
    vider();
    peer.call({{"cmd", "attendre"}, {"type", "update"}, {"n", 1}});
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));

    // Theirs: typing, a mark, a split into a list.
    peer.call({{"cmd", "jouer"},
               {"ops", Json::array({{{"op", "text_insert"},
                                     {"root", "default"},
                                     {"path", {0, 0}},
                                     {"index", 7},
                                     {"text", " à tous"},
                                     {"attrs", nullptr}},
                                    {{"op", "text_format"},
                                     {"root", "default"},
                                     {"path", {0, 0}},
                                     {"index", 0},
                                     {"len", 7},
                                     {"attrs", {{"bold", true}}}}})}});
    peer.call(
        {{"cmd", "jouer"},
         {"ops",
          Json::array(
              {{{"op", "xml_insert"},
                {"root", "default"},
                {"path", {}},
                {"index", 2},
                {"nodes",
                 Json::array({{{"t", "el"},
                               {"tag", "bullet_list"},
                               {"attrs", Json::object()},
                               {"children",
                                Json::array({{{"t", "el"},
                                              {"tag", "list_item"},
                                              {"attrs", Json::object()},
                                              {"children", Json::array({paragraphe(QStringLiteral(
                                                               "Budget"))})}}})}}})}}})}});
    ASSERT_TRUE(waitUntil([&]() { return doc.lireXml().size() == 3; }));

    // A drop: our edits while offline stay pending, then leave in one merged update.
    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([&]() { return nous.etat() == EtatSynchro::reconnexion; }));
    doc.transact({YOp::textInsert({1, 0}, 0, QStringLiteral("1. "))});
    doc.transact({YOp::textInsert({1, 0}, 3, QStringLiteral("Tour de table — "))});
    vider();
    EXPECT_EQ(nous.enAttente(), 2);
    EXPECT_EQ(nous.etat(), EtatSynchro::reconnexion);
    peer.call({{"cmd", "reconnecter"}});
    clock.advance(3000);
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));

    // A snapshot from the peer replaces what the service stores; we keep converging.
    peer.call({{"cmd", "instantane"}});
    peer.call({{"cmd", "jouer"},
               {"ops", Json::array({{{"op", "text_delete"},
                                     {"root", "default"},
                                     {"path", {0, 0}},
                                     {"index", 0},
                                     {"len", 3}}})}});

    // A stop while offline keeps the backlog sealed; the next opening sends it.
    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([&]() { return nous.etat() == EtatSynchro::reconnexion; }));
    doc.transact({YOp::xmlInsert({}, 3, Json::array({paragraphe(QStringLiteral("Hors ligne"))}))});
    runTask(nous.arreter());
    ASSERT_TRUE(boite->lire("docs", item.id()));
    {
        // The kept file holds no clear text.
        QDir d(dossier.filePath(QStringLiteral("boite")));
        const QStringList fichiers = d.entryList(QDir::Files);
        ASSERT_EQ(fichiers.size(), 1);
        QFile f(d.filePath(fichiers.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("Hors ligne"));
    }
    peer.call({{"cmd", "reconnecter"}});
    SessionCollab &rouverte = ouvrir(item);
    ASSERT_TRUE(attendreEtat(rouverte, EtatSynchro::enregistre));
    EXPECT_FALSE(boite->lire("docs", item.id()));
    YDoc &doc2 = *docs.back();
    ASSERT_TRUE(waitUntil([&]() {
        return QString::fromStdString(peer.call({{"cmd", "etat"}})["lu"]["xml"].get<std::string>())
            .contains(QStringLiteral("Hors ligne"));
    }));

    // Same state on both sides: vectors, reads and the bytes of fresh yjs documents.
    ASSERT_TRUE(waitUntil([&]() {
        const Json c = peer.call(
            {{"cmd", "comparer"}, {"update", ss(E2eeHelper::toBase64(doc2.etatComplet()))}});
        return c["vecteurs"] == true && c["lectures"] == true && c["octets"] == true;
    }));
    const Json lu = peer.call({{"cmd", "etat"}})["lu"];
    const QString xml = QString::fromStdString(lu["xml"].get<std::string>());
    EXPECT_TRUE(xml.contains(QStringLiteral("Tour de table — "))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<bold>")) || xml.contains(QStringLiteral("bold")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("bullet_list"))) << xml.toStdString();
}

TEST_F(SessionCollabTest, PresenceGoesBothWaysAndPeersLeave)
{
    const EditorItem item = nouveau(QStringLiteral("Présence"));
    SessionCollab &nous = ouvrir(item);
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));
    int fournies = 0;
    nous.fournirPresence = [&]() -> std::optional<Json> {
        ++fournies;
        return Json{{std::to_string(docs.back()->clientId()),
                     {{"user", {{"id", 1}, {"name", "Camille"}, {"email", ss(test::kCamille)}}},
                      {"cursor", nullptr}}}};
    };
    EditorsPeer peer;
    connecterPair(peer, item);
    // Its arrival makes us answer at once.
    peer.call({{"cmd", "attendre"}, {"type", "awareness"}, {"n", 1}});
    EXPECT_TRUE(peer.call({{"cmd", "etat"}})["collaborateurs"].contains(
        std::to_string(docs.back()->clientId())));

    peer.call({{"cmd", "presence"},
               {"state",
                {{"user", {{"id", 1}, {"name", "Camille (portable)"}, {"email", "c@b.fr"}}},
                 {"cursor", nullptr}}}});
    ASSERT_TRUE(waitUntil([&]() { return nous.collaborateurs().size() == 1; }));
    EXPECT_EQ(nous.collaborateurs().begin()->second.nom, QStringLiteral("Camille (portable)"));

    clock.advance(1000);
    // Rate: the first at once, the second 100 ms after it, a forced one at once.
    const int avant = fournies;
    nous.envoyerPresence();
    clock.advance(20);
    nous.envoyerPresence();
    EXPECT_EQ(fournies, avant + 1);
    clock.advance(79);
    EXPECT_EQ(fournies, avant + 1);
    clock.advance(1);
    EXPECT_EQ(fournies, avant + 2);
    nous.envoyerPresence();
    nous.envoyerPresence(true);
    EXPECT_EQ(fournies, avant + 3);
    clock.advance(200);
    EXPECT_EQ(fournies, avant + 3);

    // The peer (the same account on another device) leaves: the service names its user.
    peer.call({{"cmd", "couper"}});
    ASSERT_TRUE(waitUntil([&]() { return nous.collaborateurs().empty(); }));
}

TEST_F(SessionCollabTest, FinalCloseCodesStopRetrying)
{
    struct Cas {
        const char *nom;
        std::function<EditorItem()> item;
        int code;
    };
    const std::vector<Cas> cas = {
        {"document gone",
         [&]() {
             EditorItem i = nouveau(QStringLiteral("Éphémère"));
             runTask(EditorsApi::supprimer(i));
             return i;
         },
         4004},
        {"too many editors",
         [&]() {
             storeTokens(serverId);
             service->control("POST", QStringLiteral("editors/limite"), {{"limite", 0}});
             return nouveau(QStringLiteral("Bondé"));
         },
         4008},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        SessionCollab &s = ouvrir(c.item());
        ASSERT_TRUE(waitUntil([&]() { return s.codeFermeture().has_value(); }));
        EXPECT_EQ(s.codeFermeture(), c.code);
        EXPECT_EQ(s.etat(), EtatSynchro::horsLigne);
        // Neither a resume nor a new token reconnects.
        CycleDeVie::instance().publier(EtatCycleDeVie::paused);
        CycleDeVie::instance().publier(EtatCycleDeVie::resumed);
        ActiveServerState::instance().setAccessToken(QStringLiteral("autre"));
        clock.advance(60000);
        brivo::test::pumpEvents();
        EXPECT_EQ(s.etat(), EtatSynchro::horsLigne);
        EXPECT_FALSE(s.connecte());
    }
    service->control("POST", QStringLiteral("editors/limite"), {{"limite", 50}});
}

TEST_F(SessionCollabTest, BackOffAndStatesPerFailure)
{
    const EditorItem item = nouveau(QStringLiteral("Réseau"));
    useServer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    SessionCollab &s = ouvrir(item);
    // Failures 1, 2, 3, 4 wait 3, 6, 9, 12 s.
    const std::vector<std::pair<std::int64_t, EtatSynchro>> attendus = {
        {3000, EtatSynchro::reconnexion},
        {6000, EtatSynchro::reconnexion},
        {9000, EtatSynchro::horsLigne},
        {12000, EtatSynchro::horsLigne}};
    for (const auto &[delai, etat] : attendus) {
        ASSERT_TRUE(waitUntil([&]() { return clock.pendingCount() > 0 && s.etat() == etat; }));
        ASSERT_EQ(clock.nextDelay(), delai);
        clock.advance(delai);
    }
    // Local edits while offline are pending, shown as such.
    docs.back()->transact({YOp::xmlInsert({}, 0, Json::array({paragraphe("x")}))});
    EXPECT_EQ(s.enAttente(), 1);
    EXPECT_EQ(s.etat(), EtatSynchro::horsLigne);
}

TEST_F(SessionCollabTest, ReadOnlySendsNothingAndSyncDiffsAreSentOnlyWhenNonEmpty)
{
    // Camille may only read Julien's "Procédure d’accueil".
    std::optional<EditorItem> lecture;
    for (const EditorItem &i : runTask(EditorsApi::lister(EditorKind::docs)))
        if (i.lectureSeule())
            lecture = i;
    ASSERT_TRUE(lecture);
    SessionCollab &lecteur = ouvrir(*lecture, false);
    ASSERT_TRUE(attendreEtat(lecteur, EtatSynchro::enregistre));
    docs.back()->transact({YOp::xmlInsert({}, 0, Json::array({paragraphe("non")}))});
    vider();
    EXPECT_EQ(lecteur.enAttente(), 0);
    EXPECT_EQ(lecteur.nonAcquittees(), 0);
    EXPECT_EQ(lecteur.etat(), EtatSynchro::enregistre);

    // A writer whose document holds nothing more than the service: the 2-byte difference is
    // not sent; with one local item beforehand (3 bytes or more) it is, after the delay.
    const EditorItem item = nouveau(QStringLiteral("Différences"));
    SessionCollab &vide = ouvrir(item);
    ASSERT_TRUE(attendreEtat(vide, EtatSynchro::enregistre));
    EXPECT_EQ(vide.enAttente(), 0);

    docs.push_back(std::make_unique<YDoc>());
    YDoc &avance = *docs.back();
    avance.transact({YOp::mapSet(QStringLiteral("meta"), QStringLiteral("k"), 1)});
    (void)avance.prendreLocales();
    sessions.push_back(std::make_unique<SessionCollab>(*EditorsCrypto::cleDeContenu(item.ligne),
                                                       &avance, "docs", true, item.id()));
    SessionCollab &plein = *sessions.back();
    plein.demarrer();
    ASSERT_TRUE(waitUntil([&]() { return plein.synchronisee(); }));
    EXPECT_EQ(plein.enAttente(), 1);
    vider();
    ASSERT_TRUE(attendreEtat(plein, EtatSynchro::enregistre));
}

TEST_F(SessionCollabTest, EveryFiftiethFlushSendsASnapshotAcrossReconnections)
{
    const EditorItem item = nouveau(QStringLiteral("Cinquante"));
    SessionCollab &nous = ouvrir(item);
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));
    YDoc &doc = *docs.back();
    EditorsPeer peer;
    connecterPair(peer, item);
    int flushes = 0;
    const auto ecrireEtVider = [&]() {
        // Inserts only: with no deletion, the "sync" after the reconnection finds nothing to
        // send (2 bytes), so every flush below is one of ours.
        doc.transact(
            {YOp::xmlInsert({}, flushes++, Json::array({paragraphe(QStringLiteral("x"))}))});
        vider();
        ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));
    };
    for (int i = 0; i < 30; ++i)
        ecrireEtVider();
    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([&]() { return nous.etat() == EtatSynchro::reconnexion; }));
    clock.advance(3000);
    ASSERT_TRUE(attendreEtat(nous, EtatSynchro::enregistre));
    peer.call({{"cmd", "reconnecter"}});
    for (int i = 0; i < 19; ++i)
        ecrireEtVider();
    peer.call({{"cmd", "attendre"}, {"type", "update"}, {"n", 19}});
    EXPECT_FALSE(peer.call({{"cmd", "etat"}})["recus"].contains("snapshot"));
    ecrireEtVider();  // the 50th
    peer.call({{"cmd", "attendre"}, {"type", "snapshot"}, {"n", 1}});
    EXPECT_EQ(flushes, 50);
}

TEST(CouleurAvatarTest, WrapsToInt32AndTakesTheAbsoluteValue)
{
    EXPECT_EQ(couleurAvatar(QString()), QStringLiteral("#24B4B1"));
    // "a" = 97 -> entry 1; a long key overflows 32 bits and must still land in the table.
    EXPECT_EQ(couleurAvatar(QStringLiteral("a")), QStringLiteral("#6366f1"));
    std::int32_t h = 0;
    const QString cle = QStringLiteral("camille.durand@brivo-demo.fr");
    for (QChar c : cle)
        h = std::int32_t(std::uint32_t(h) * 31u + c.unicode());
    const char *const table[] = {"#24B4B1", "#6366f1", "#f59e0b", "#10b981",
                                 "#ec4899", "#3b82f6", "#8b5cf6", "#ef4444"};
    EXPECT_EQ(couleurAvatar(cle), QString::fromLatin1(table[std::abs(std::int64_t(h)) % 8]));
    EXPECT_EQ(adresseSocket(QStringLiteral("https://x.fr/"), QStringLiteral("docs"),
                            QStringLiteral("12"), QStringLiteral("a+b/c")),
              QStringLiteral("wss://x.fr/ws/docs/12/?token=a%2Bb%2Fc"));
}

}  // namespace
}  // namespace brivo::editors
