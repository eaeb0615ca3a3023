// The hub, the action sheets' rules and the editor frame, against the stand-in service and
// the Node collaborator; screenshots of each main state land in build-test/screenshots.

#include "features/editors/editor_actions.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/editors_hub.h"
#include "features/editors/editors_peer_test_support.h"
#include "features/editors/natif/cadre_editeur.h"
#include "features/editors/natif/docs/commentaires_docs.h"
#include "features/editors/natif/docs/docs_test_support.h"
#include "features/editors/natif/docs/vue_docs.h"
#include "features/editors/natif/editeur_docs.h"
#include "features/editors/natif/editeur_docs_apercu.h"
#include "features/editors/natif/session_collab.h"
#include "features/editors/natif/surcouche_verrou.h"

#include "core/crdt/y_doc.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "core/session/app_session.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/window_root_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>

namespace brivo::editors {
namespace {

using brivo::test::runTask;
using brivo::test::saveScreenshot;
using brivo::test::waitUntil;
using test::cleDemo;

UserModel camille(bool editeurs = true)
{
    UserModel u;
    u.id = 1;
    u.email = test::kCamille;
    u.firstName = QStringLiteral("Camille");
    u.lastName = QStringLiteral("Durand");
    u.username = QStringLiteral("camille");
    for (const char *k : {"docs", "sheets", "slides", "draw", "drive"})
        u.permissions[QString::fromLatin1(k)] = editeurs;
    return u;
}

class EditorsScreensTest : public brivo::test::StandInSessionFixture {
protected:
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        runTask(YDoc::initialiser());
        EditorsCrypto::oublier();
        AppSession::instance().setUser(camille());
        E2eeKeyService::chargerEnMemoire(cleDemo(test::kCamille));
        runTask(SecureStorage::saveChatPrivKey(
            1, E2eeHelper::toBase64(cleDemo(test::kCamille).view())));
        ASSERT_TRUE(runTask(EditorsCrypto::charger(1)));
    }
    void TearDown() override
    {
        E2eeKeyService::lock();
        EditorsCrypto::oublier();
        brivo::test::pumpEvents();
        StandInSessionFixture::TearDown();
    }
    // Lets the session's flush and frames run.
    void laisser(SessionCollab *s)
    {
        clock.advance(s && s->enAttente() ? 30 : 0);
        brivo::test::pumpEvents();
    }
};

TEST_F(EditorsScreensTest, HubListsFiltersAndShowsEachState)
{
    auto hub = std::make_unique<EditorListScreen>();
    hub->resize(1280, 800);
    hub->show();
    ASSERT_TRUE(waitUntil([&]() { return hub->etatAffiche() == QLatin1String("liste"); }));
    // Four kinds, five own documents and two received ones.
    EXPECT_EQ(hub->kinds().size(), 4u);
    EXPECT_EQ(comptesVues(hub->items()), (std::array<int, 3>{7, 5, 2}));
    saveScreenshot(hub.get(), QStringLiteral("editors_hub_1280"));
    hub->resize(720, 800);
    saveScreenshot(hub.get(), QStringLiteral("editors_hub_720"));

    // A search for part of the owner's name finds received documents; counts do not move.
    hub->setRecherche(QStringLiteral("julien"));
    EXPECT_EQ(hub->visibles().size(), 2u);
    EXPECT_EQ(comptesVues(hub->items())[0], 7);
    hub->setRecherche(QString());
    hub->setFiltreKind(EditorKind::sheets);
    ASSERT_EQ(hub->visibles().size(), 1u);
    EXPECT_EQ(hub->visibles()[0].titre, QStringLiteral("Budget prévisionnel 2027"));
    hub->setFiltreKind(std::nullopt);
    hub->setVue(VueHub::recus);
    EXPECT_EQ(hub->visibles().size(), 2u);
    hub->setVue(VueHub::tous);

    hub->setRecherche(QStringLiteral("zzz"));
    EXPECT_EQ(hub->etatAffiche(), QStringLiteral("vide"));
    auto *vide = qobject_cast<BrivoEmptyState *>(hub->contenu());
    ASSERT_TRUE(vide);
    EXPECT_EQ(vide->message(), QStringLiteral("Rien ne correspond à « zzz »."));
    saveScreenshot(hub.get(), QStringLiteral("editors_hub_vide"));
    hub->setRecherche(QString());

    // Locked keys: the overlay and the key cache forgotten.
    E2eeKeyService::lock();
    ASSERT_TRUE(waitUntil([&]() { return hub->etatAffiche() == QLatin1String("verrouille"); }));
    EXPECT_FALSE(EditorsCrypto::estCharge());
    saveScreenshot(hub.get(), QStringLiteral("editors_hub_verrouille"));
}

TEST_F(EditorsScreensTest, HubErrorAndNoKindStates)
{
    useServer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
    {
        EditorListScreen hub;
        hub.resize(1280, 800);
        ASSERT_TRUE(waitUntil([&]() { return hub.etatAffiche() == QLatin1String("erreur"); }));
        saveScreenshot(&hub, QStringLiteral("editors_hub_erreur"));
    }
    AppSession::instance().setUser(camille(false));
    EditorListScreen hub(EditorKind::slides);
    EXPECT_EQ(hub.etatAffiche(), QStringLiteral("sans_editeur"));
    EXPECT_TRUE(hub.kinds().empty());
}

TEST_F(EditorsScreensTest, ActionRowsFollowOwnershipAndShares)
{
    const auto item = [](Json row) { return EditorItem::from(EditorKind::docs, std::move(row)); };
    struct Cas {
        const char *nom;
        Json row;
        QStringList libelles;
        QString sousTitre;
    };
    const std::vector<Cas> cas = {
        {"received read-only",
         {{"permission", "read"},
          {"est_proprietaire", false},
          {"proprietaire", {{"nom", "Julien"}}}},
         {QStringLiteral("Ouvrir")},
         QStringLiteral("Document · partagé par Julien (lecture seule)")},
        {"received editable",
         {{"permission", "edit"},
          {"est_proprietaire", false},
          {"proprietaire", {{"nom", "Julien"}}}},
         {QStringLiteral("Ouvrir et modifier")},
         QStringLiteral("Document · partagé par Julien")},
        {"own, one share",
         {{"permission", "edit"},
          {"est_proprietaire", true},
          {"nb_partages", 1},
          {"dossier", nullptr}},
         {QStringLiteral("Ouvrir et modifier"), QStringLiteral("Renommer"),
          QStringLiteral("Partager"), QStringLiteral("Déplacer vers un dossier"),
          QStringLiteral("Supprimer")},
         QStringLiteral("Document · à toi")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QStringList libelles;
        for (const LigneAction &l : lignesActions(item(c.row)))
            libelles << l.libelle;
        EXPECT_EQ(libelles, c.libelles);
        EXPECT_EQ(sousTitreActions(item(c.row)), c.sousTitre);
    }
    const auto aide = [&](int n) {
        return lignesActions(item({{"est_proprietaire", true}, {"nb_partages", n}}))[2].aide;
    };
    EXPECT_EQ(aide(1), QStringLiteral("Partagé avec 1 personne"));
    EXPECT_EQ(aide(3), QStringLiteral("Partagé avec 3 personnes"));
    EXPECT_EQ(aide(0), QString());
    EXPECT_EQ(texteCompte(1), QStringLiteral("1 élément · chiffré de bout en bout"));
    EXPECT_EQ(texteCompte(2), QStringLiteral("2 éléments · chiffrés de bout en bout"));
}

TEST_F(EditorsScreensTest, CreateAndRenameForms)
{
    FormulaireTitre creation(std::nullopt, {EditorKind::docs, EditorKind::draw}, EditorKind::draw,
                             std::nullopt);
    EXPECT_EQ(creation.choisi(), EditorKind::draw);
    std::optional<EditorItem> cree;
    QObject::connect(&creation, &FormulaireTitre::termine, [&](const EditorItem &i) { cree = i; });
    creation.valider();  // an empty title creates "Sans titre"
    ASSERT_TRUE(waitUntil([&]() { return cree.has_value(); }));
    EXPECT_EQ(cree->titre, kSansTitre);
    EXPECT_EQ(cree->kind, EditorKind::draw);
    creation.resize(520, 400);
    saveScreenshot(&creation, QStringLiteral("editors_feuille_nouveau"));

    FormulaireTitre renommage(*cree, {}, std::nullopt, std::nullopt);
    std::optional<EditorItem> renomme;
    QObject::connect(&renommage, &FormulaireTitre::termine,
                     [&](const EditorItem &i) { renomme = i; });
    renommage.setTitre(QStringLiteral("   "));
    renommage.valider();
    EXPECT_EQ(renommage.erreur(), textes_actions::kTitreVide);
    renommage.setTitre(QStringLiteral("Tableau d’idées"));
    renommage.valider();
    ASSERT_TRUE(waitUntil([&]() { return renomme.has_value(); }));
    EXPECT_EQ(renomme->titre, QStringLiteral("Tableau d’idées"));

    // Through the sheet itself, over a shown window.
    const std::unique_ptr<WindowRoot> racine = brivo::test::fenetreAccueil(QSize(900, 700));
    QWidget &fenetre = *racine->navigator()->currentWidget();
    std::optional<std::optional<EditorItem>> parFeuille;
    auto feuille = [](QWidget *w, std::vector<EditorKind> offerts,
                      std::optional<std::optional<EditorItem>> *out) -> QCoro::Task<> {
        *out = co_await showCreateEditorSheet(w, EditorKind::sheets, std::move(offerts));
    };
    brivo::launch(&fenetre, feuille(&fenetre, {EditorKind::docs, EditorKind::sheets}, &parFeuille));
    FormulaireTitre *formulaire = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *f = qobject_cast<FormulaireTitre *>(w); f && BrivoSheet::of(f))
                formulaire = f;
        return formulaire != nullptr;
    }));
    EXPECT_EQ(formulaire->choisi(), EditorKind::sheets);
    formulaire->setTitre(QStringLiteral("  Ventes T1  "));
    formulaire->valider();
    ASSERT_TRUE(waitUntil([&]() { return parFeuille.has_value(); }));
    ASSERT_TRUE(parFeuille->has_value());
    EXPECT_EQ((*parFeuille)->titre, QStringLiteral("Ventes T1"));
    EXPECT_EQ((*parFeuille)->kind, EditorKind::sheets);

    // Locked keys: the encryption message, the form stays.
    EditorsCrypto::oublier();
    FormulaireTitre verrouille(std::nullopt, {EditorKind::docs}, std::nullopt, std::nullopt);
    verrouille.valider();
    ASSERT_TRUE(waitUntil([&]() { return verrouille.erreur().has_value(); }));
    EXPECT_EQ(*verrouille.erreur(), textes_actions::kChiffrementEchoue);
}

TEST_F(EditorsScreensTest, ShareScreenListsAccessAndCandidates)
{
    EditorItem item = runTask(EditorsApi::creer(EditorKind::docs, QStringLiteral("Offre")));
    const Json candidats = runTask(EditorsApi::destinataires(EditorKind::docs));
    runTask(EditorsApi::partager(item, candidats[0], QStringLiteral("edit")));
    EditorShareScreen ecran(item);
    ecran.resize(720, 800);
    ASSERT_TRUE(waitUntil([&]() { return !ecran.chargement(); }));
    // Julien has access already and is no candidate any more; Sophie (no keys yet) still is.
    std::vector<std::string> noms;
    for (const Json &c : ecran.candidatsVisibles())
        noms.push_back(c.value("nom", ""));
    EXPECT_THAT(noms, ::testing::Contains("Sophie Lambert"));
    EXPECT_THAT(noms, ::testing::Not(::testing::Contains("Julien Moreau")));
    saveScreenshot(&ecran, QStringLiteral("editors_partager"));
    ecran.setRecherche(QStringLiteral("personne"));
    EXPECT_TRUE(ecran.candidatsVisibles().empty());
    EXPECT_EQ(ecran.texteVide(), QStringLiteral("Personne ne correspond à « personne »."));
}

TEST_F(EditorsScreensTest, FrameFollowsOtherEditorsLive)
{
    EditorItem item = runTask(EditorsApi::creer(EditorKind::docs, QStringLiteral("Réunion lundi")));
    auto cadre = std::make_unique<CadreEditeur>(item, std::make_unique<EditeurDocsApercu>());
    cadre->resize(1280, 800);
    cadre->show();
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return cadre->ligneEtat() == QStringLiteral("Enregistré · chiffré");
    }));
    saveScreenshot(cadre.get(), QStringLiteral("editors_cadre_enregistre"));

    test::EditorsPeer peer;
    const auto tokens = service->mintTokens(1, 3600);
    peer.call(
        {{"cmd", "cles"}, {"prive", ss(E2eeHelper::toBase64(cleDemo(test::kCamille).view()))}});
    peer.call({{"cmd", "connecter"},
               {"url", ss(service->baseUrl().toString())},
               {"token", ss(tokens.access)},
               {"module", "docs"},
               {"row", item.ligne}});
    peer.call(
        {{"cmd", "presence"},
         {"state",
          {{"user", {{"id", 9}, {"name", "léa"}, {"email", "lea@b.fr"}, {"color", "#ec4899"}}},
           {"cursor", nullptr}}}});
    ASSERT_TRUE(waitUntil([&]() { return cadre->nbAvatars() == 1; }));
    EXPECT_EQ(cadre->libellePresents(), QStringLiteral("Aussi dans le document : léa"));
    {
        // The avatars take their own room in the bar, beside the undo button.
        QWidget *rangee = nullptr;
        QWidget *annuler = nullptr;
        for (QWidget *w : cadre->findChildren<QWidget *>()) {
            if (w->accessibleName().startsWith(QStringLiteral("Aussi")))
                rangee = w;
            if (w->toolTip() == QStringLiteral("Annuler"))
                annuler = w;
        }
        ASSERT_TRUE(rangee && annuler);
        EXPECT_GT(rangee->width(), 20);
        EXPECT_FALSE(rangee->geometry().intersects(annuler->geometry()));
        EXPECT_EQ(rangee->geometry().center().y(), annuler->geometry().center().y());
    }
    peer.call(
        {{"cmd", "jouer"},
         {"ops",
          Json::array(
              {{{"op", "xml_insert"},
                {"root", "default"},
                {"path", Json::array()},
                {"index", 0},
                {"nodes",
                 Json::array(
                     {{{"t", "el"},
                       {"tag", "paragraph"},
                       {"attrs", Json::object()},
                       {"children",
                        Json::array(
                            {{{"t", "text"},
                              {"delta", Json::array({{{"insert", "Ordre du jour"}}})}}})}}})}}})}});
    ASSERT_TRUE(waitUntil([&]() {
        return textesBlocs(cadre->contexte()->doc->lireXml())
               == QStringList{QStringLiteral("Ordre du jour")};
    }));
    saveScreenshot(cadre.get(), QStringLiteral("editors_cadre_avatars"));

    // A drop: "Reconnexion…" until the session is back.
    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([&]() { return cadre->ligneEtat() == QStringLiteral("Reconnexion…"); }));
    saveScreenshot(cadre.get(), QStringLiteral("editors_cadre_reconnexion"));
    clock.advance(3000);
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return cadre->ligneEtat() == QStringLiteral("Enregistré · chiffré");
    }));

    // Undo of our own edit, then the document is deleted: the frame shows it and stays put.
    cadre->contexte()->doc->transact({YOp::mapSet(QStringLiteral("meta"), QStringLiteral("k"), 1)});
    cadre->annuler();
    EXPECT_TRUE(
        cadre->contexte()->doc->lireValeur(QStringLiteral("meta"), QStringLiteral("k")).is_null());
    runTask(EditorsApi::supprimer(item));
    ASSERT_TRUE(waitUntil([&]() { return cadre->session()->codeFermeture() == 4004; }));
    saveScreenshot(cadre.get(), QStringLiteral("editors_cadre_4004"));
}

TEST_F(EditorsScreensTest, DocsEditorAndAPeerConvergeThroughTheService)
{
    using docs::SelectionDoc;
    EditorItem item = runTask(EditorsApi::creer(EditorKind::docs, QStringLiteral("Budget")));
    auto editeur = std::make_unique<EditeurDocs>();
    EditeurDocs *ed = editeur.get();
    auto cadre = std::make_unique<CadreEditeur>(item, std::move(editeur));
    cadre->resize(1280, 800);
    cadre->show();
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return cadre->ligneEtat() == QStringLiteral("Enregistré · chiffré");
    }));
    docs::ControleurDocs *c = ed->controleur();
    ASSERT_TRUE(c && ed->vue());

    test::EditorsPeer peer;
    const auto tokens = service->mintTokens(1, 3600);
    peer.call(
        {{"cmd", "cles"}, {"prive", ss(E2eeHelper::toBase64(cleDemo(test::kCamille).view()))}});
    peer.call({{"cmd", "connecter"},
               {"url", ss(service->baseUrl().toString())},
               {"token", ss(tokens.access)},
               {"module", "docs"},
               {"row", item.ligne}});
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return c->modele().blocs().size() == 1;
    }));
    // Typing, a split, a list, bold and a comment here; the peer types at the start meanwhile.
    c->selectionner(SelectionDoc{c->modele().fin(), c->modele().fin()});
    c->taper(QStringLiteral("Ordre du jour"));
    c->entree();
    c->taper(QStringLiteral("Chiffres"));
    c->jouer(c->edition().basculerListe(*c->selection(), QStringLiteral("bulletList")));
    c->selectionner(SelectionDoc{{{0}, 0}, {{0}, 5}});
    c->basculerMarque(QStringLiteral("bold"));
    ASSERT_TRUE(ed->commentaires()->commenter(QStringLiteral("À chiffrer")));
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        const Json e = peer.call({{"cmd", "etat"}});
        return e["lu"]["xml"].get<std::string>().find("Chiffres") != std::string::npos;
    }));
    peer.call({{"cmd", "jouer"},
               {"ops", Json::array({{{"op", "text_insert"},
                                     {"root", "default"},
                                     {"path", {0, 0}},
                                     {"index", 0},
                                     {"text", "» "},
                                     {"attrs", Json::object()}}})}});
    // A drop while typing: the text goes once the session is back.
    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([&]() { return cadre->ligneEtat() == QStringLiteral("Reconnexion…"); }));
    c->selectionner(SelectionDoc{{{1, 0, 0}, 8}, {{1, 0, 0}, 8}});
    c->taper(QStringLiteral(" du trimestre"));
    peer.call({{"cmd", "reconnecter"}});
    clock.advance(3000);
    // Presence is not replayed: the caret goes once both ends are back.
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return cadre->ligneEtat() == QStringLiteral("Enregistré · chiffré");
    }));
    // The peer's caret lands where it put it.
    const Json curseur = peer.call({{"cmd", "curseur"},
                                    {"path", {0, 0}},
                                    {"offset", 2},
                                    {"user", {{"name", "Julien"}, {"email", "julien@b.fr"}}}});
    ASSERT_TRUE(curseur["position"].is_object());
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        return c->curseurs().size() == 1 && c->curseurs()[0].tete == docs::PosDoc{{0}, 2};
    }));
    EXPECT_EQ(c->curseurs()[0].nom, QStringLiteral("Julien"));
    // Both sides read the same, with the same state vectors and bytes.
    Json cmp;
    ASSERT_TRUE(waitUntil([&]() {
        laisser(cadre->session());
        cmp = peer.call({{"cmd", "comparer"},
                         {"update", ss(cadre->contexte()->doc->etatComplet().toBase64())}});
        return cmp["vecteurs"].get<bool>() && cmp["lectures"].get<bool>();
    })) << cmp.dump();
    EXPECT_TRUE(cmp["octets"].get<bool>());
    EXPECT_EQ(docs::test::resume(c->modele()).toStdString(),
              "paragraph:» {bold,comment:Ordre} du jour|bulletList(listItem(paragraph:Chiffres du "
              "trimestre))");
    saveScreenshot(cadre.get(), QStringLiteral("editors_cadre_docs"));
}

TEST_F(EditorsScreensTest, FrameReadOnlyLockedAndUnopenableKey)
{
    std::optional<EditorItem> lecture;
    for (const EditorItem &i : runTask(EditorsApi::lister(EditorKind::docs)))
        if (i.lectureSeule())
            lecture = i;
    ASSERT_TRUE(lecture);
    {
        CadreEditeur cadre(*lecture, std::make_unique<EditeurBientot>());
        cadre.resize(720, 600);
        ASSERT_TRUE(waitUntil(
            [&]() { return cadre.ligneEtat() == QStringLiteral("Lecture seule · chiffré"); }));
        saveScreenshot(&cadre, QStringLiteral("editors_cadre_lecture_seule"));
        cadre.annuler();  // does nothing
    }
    {
        Json abime = lecture->ligne;
        abime["encrypted_key"] = "AAAA";
        CadreEditeur cadre(EditorItem::from(EditorKind::docs, abime),
                           std::make_unique<EditeurBientot>());
        ASSERT_TRUE(waitUntil([&]() { return cadre.erreur().has_value(); }));
        EXPECT_EQ(*cadre.erreur(), textes_cadre::kCleNeSOuvrePas);
        EXPECT_FALSE(cadre.session());
    }
    E2eeKeyService::lock();
    EditorsCrypto::oublier();
    CadreEditeur cadre(*lecture, std::make_unique<EditeurBientot>());
    cadre.resize(720, 600);
    ASSERT_TRUE(waitUntil([&]() { return cadre.verrouille(); }));
    saveScreenshot(&cadre, QStringLiteral("editors_cadre_verrouille"));
    // The overlay asks for the encryption password; once the keys are open, "Déverrouiller"
    // runs the opening again.
    auto *surcouche = cadre.findChild<SurcoucheVerrouCles *>();
    ASSERT_TRUE(surcouche);
    EXPECT_TRUE(surcouche->findChild<BrivoTextLabel *>());
    E2eeKeyService::chargerEnMemoire(cleDemo(test::kCamille));
    surcouche->essayer();
    ASSERT_TRUE(waitUntil(
        [&]() { return cadre.ligneEtat() == QStringLiteral("Lecture seule · chiffré"); }));
}

TEST(EditorsPresenceTest, SameEmailShowsOnceAndBlocksReadWithoutRecursion)
{
    std::map<QString, Collaborateur> c;
    const auto mettre = [&](const char *cle, const char *nom, const char *email) {
        c[QString::fromLatin1(cle)] =
            Collaborateur::depuis({{"user", {{"name", nom}, {"email", email}}}});
    };
    mettre("1", "Léa", "lea@b.fr");
    mettre("2", "Léa (tablette)", "lea@b.fr");
    mettre("3", "Marc", "");
    EXPECT_EQ(presents(c).size(), 2u);
    EXPECT_EQ(presents(c)[0].nom, QStringLiteral("Léa (tablette)"));

    // A peer's tree nested as deep as the engine hands over: read, the deepest text held
    // opaque.
    Json racine = {
        {"t", "el"},
        {"tag", "paragraph"},
        {"children",
         Json::array({{{"t", "text"}, {"delta", Json::array({{{"insert", "fond"}}})}}})}};
    for (int i = 0; i < 120; ++i) {
        Json parent = {{"t", "el"}, {"tag", "blockquote"}, {"children", Json::array()}};
        parent["children"].push_back(std::move(racine));
        racine = std::move(parent);
    }
    Json liste = Json::array();
    liste.push_back(std::move(racine));
    const QStringList blocs = textesBlocs(liste);
    EXPECT_FALSE(blocs.contains(QStringLiteral("fond")));
}

}  // namespace
}  // namespace brivo::editors
