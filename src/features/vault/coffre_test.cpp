// The password vault: the records' reading and texts, then the folder list and a folder's
// screen against the stand-in service, shared with a colleague, and read and written by a Node
// peer written from the vault's format.

#include "features/vault/coffre_modele.h"
#include "features/vault/vault_detail_screen.h"
#include "features/vault/vault_list_screen.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "design/kit/navigator.h"
#include "features/vault/apercu_piece_jointe.h"
#include "shared/e2ee_acces/chiffrement_stand_in_test_support.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace brivo::vault {
namespace {

using test::runTask;

TEST(CoffreModeleTest, RowTextsFollowTheirRules)
{
    struct Cas {
        const char *nom;
        QString type;
        Json contenu;
        QString titre, sousTitre;
    };
    const Cas cas[] = {
        {"carte en groupes",
         "card",
         {{"title", "Pro"}, {"number", "4970 1012 3456 7890"}},
         "Pro",
         "Carte •••• 7890"},
        {"carte courte", "card", {{"number", "1 2 3"}}, "Sans titre", "Carte bancaire"},
        {"identifiant vide", "login", {{"title", "OVH"}, {"username", ""}}, "OVH", "Identifiant"},
        {"identifiant",
         "login",
         {{"username", "compta@atelier.fr"}},
         "Sans titre",
         "compta@atelier.fr"},
        {"fichier sans nom", "file", {{"title", "Kbis"}}, "Kbis", "Fichier joint"},
        {"fichier", "file", {{"filename", "kbis.pdf"}}, "Sans titre", "kbis.pdf"},
        {"note", "note", {{"title", 12}}, "Sans titre", "Note sécurisée"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(titreEntree(c.contenu), c.titre);
        EXPECT_EQ(sousTitreEntree(c.type, c.contenu), c.sousTitre);
    }
    struct Dossier {
        Json row;
        QString sousTitre;
    };
    const Dossier dossiers[] = {
        {{{"id", 1}, {"entry_count", 0}}, "0 entrée"},
        {{{"id", 1}, {"entry_count", 1}}, "1 entrée"},
        {{{"id", 1}, {"entry_count", 2}}, "2 entrées"},
        {{{"id", 1}, {"is_owner", false}, {"entry_count", 3}},
         "3 entrées · partagé par un collègue"},
        {{{"id", 1}, {"is_owner", false}, {"owner_name", "Camille Durand"}},
         "0 entrée · partagé par Camille Durand"},
    };
    for (const Dossier &d : dossiers)
        EXPECT_EQ(VaultSummary::fromJson(d.row).sousTitre(), d.sousTitre);
    EXPECT_EQ(ligneEntrees(2, false), "2 entrées · chiffré · partagé avec toi");
    EXPECT_EQ(ligneEntrees(1, true), "1 entrée · chiffré");
}

TEST(CoffreModeleTest, AnswersAreReadTolerantlyButWrongTypesAreRefused)
{
    const ListeCoffres sansPartages = ListeCoffres::fromJson({{"owned", {{{"id", 4}}}}});
    EXPECT_EQ(sansPartages.owned.size(), 1u);
    EXPECT_TRUE(sansPartages.shared.empty());
    EXPECT_TRUE(sansPartages.owned[0].isOwner);
    struct Cas {
        const char *nom;
        Json answer;
    };
    const Cas illisibles[] = {
        {"owned n’est pas une liste", {{"owned", {{"id", 1}}}}},
        {"id texte", {{"owned", {{{"id", "1"}}}}}},
        {"pas un objet", Json::array()},
    };
    for (const Cas &c : illisibles) {
        SCOPED_TRACE(c.nom);
        EXPECT_THROW((void)ListeCoffres::fromJson(c.answer), ReponseIllisible);
    }
    EXPECT_EQ(VaultEntry::fromJson({{"id", 3}}).entryType, "login");
    EXPECT_EQ(
        VaultEntry::fromJson({{"id", 3}, {"entry_type", nullptr}, {"has_file", nullptr}}).entryType,
        "login");
    for (const Json &row :
         {Json{{"id", 3}, {"has_file", "oui"}}, Json{{"id", 3}, {"file_size", 1.5}},
          Json{{"id", 3}, {"mime_type", 7}}, Json{{"entry_type", "note"}}})
        EXPECT_THROW((void)VaultEntry::fromJson(row), ReponseIllisible) << row.dump();
    EXPECT_FALSE(VaultUser::fromJson({{"display_name", "x"}}));
    EXPECT_FALSE(VaultUser::fromJson({{"id", 2}, {"public_key", ""}})->publicKey);
}

TEST(CoffreModeleTest, TheFormKeepsWhatWasTypedAndNamesABlankTitle)
{
    const Json c = contenuSaisi("login", {{"title", "   "},
                                          {"username", " moi "},
                                          {"password", "  secret  "},
                                          {"holder", "ignoré"}});
    EXPECT_EQ(c, Json({{"title", "Sans titre"},
                       {"username", " moi "},
                       {"password", "  secret  "},
                       {"url", ""},
                       {"notes", ""}}));
    EXPECT_EQ(contenuSaisi("note", {{"title", " Wi-Fi "}}),
              Json({{"title", " Wi-Fi "}, {"notes", ""}}));
}

TEST(CoffreModeleTest, FilterMatchesEveryWordWithoutCaseOrAccents)
{
    std::vector<VaultEntry> entries;
    std::map<std::int64_t, Json> contents;
    const std::vector<std::pair<QString, Json>> rows = {
        {"login", {{"title", "Banque Populaire"}, {"username", "compta"}}},
        {"card", {{"title", "Carte société"}, {"number", "4970 1012 3456 7890"}}},
        {"note", {{"title", "Wi-Fi atelier"}}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        VaultEntry e;
        e.id = std::int64_t(i + 1);
        e.entryType = rows[i].first;
        entries.push_back(e);
        contents[e.id] = rows[i].second;
    }
    struct Cas {
        QString query;
        std::vector<int> rows;
    };
    const Cas cas[] = {{"", {0, 1, 2}},        {"  ", {0, 1, 2}},      {"SOCIETE", {1}},
                       {"7890", {1}},          {"banque compta", {0}}, {"banque wifi", {}},
                       {"sécurisée atel", {2}}};
    for (const Cas &c : cas)
        EXPECT_EQ(filtrer(entries, contents, c.query), c.rows) << c.query.toStdString();
}

TEST(CoffreClesTest, FolderKeysAndFilesOpenOnlyWhenEverythingMatches)
{
    E2eeKeyService::lock();
    EXPECT_THROW((void)E2eeKeyService::createVaultBundle(QStringLiteral("x")), E2eeError);
    const SecretBytes moi = E2eeHelper::randomSecret(32);
    const SecretBytes autre = E2eeHelper::randomSecret(32);
    const QString pubAutre = E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(autre.view()));
    E2eeKeyService::chargerEnMemoire(moi);
    const Json bundle = E2eeKeyService::createVaultBundle(QStringLiteral("Banque « pro »"));
    const Json cle = {{"type", "owner"},
                      {"encrypted_key", bundle["owner_encrypted_key"]},
                      {"key_nonce", bundle["owner_key_nonce"]}};
    const auto ouverte = E2eeKeyService::unlockVaultKey(cle);
    ASSERT_TRUE(ouverte);
    EXPECT_EQ(ouverte->size(), 32u);
    EXPECT_EQ(E2eeKeyService::decryptVaultName({{"type", "owner"},
                                                {"encrypted_name", bundle["encrypted_name"]},
                                                {"name_nonce", bundle["name_nonce"]}}),
              QStringLiteral("Banque « pro »"));
    Json abimee = cle;
    abimee["encrypted_key"] = ss(E2eeHelper::toBase64(QByteArray(48, 'x')));
    struct Cas {
        const char *nom;
        Json blob;
    };
    const Cas illisibles[] = {
        {"pas un objet", Json::array()},
        {"sans nonce", {{"type", "owner"}, {"encrypted_key", bundle["owner_encrypted_key"]}}},
        {"pas du base64", {{"type", "owner"}, {"encrypted_key", "%%%"}, {"key_nonce", "%%%"}}},
        {"collègue sans clé du propriétaire",
         {{"type", "recipient"}, {"encrypted_key", "AAAA"}, {"key_nonce", "AAAA"}}},
        {"altérée", abimee},
    };
    for (const Cas &c : illisibles) {
        SCOPED_TRACE(c.nom);
        EXPECT_FALSE(E2eeKeyService::unlockVaultKey(c.blob));
    }
    EXPECT_FALSE(E2eeKeyService::decryptVaultName({{"type", "owner"}, {"encrypted_name", ""}}));
    // A colleague's copy opens with the colleague's key and the owner's public key only.
    const auto partage =
        E2eeKeyService::shareVaultKey(pubAutre, *ouverte, QStringLiteral("Banque"));
    ASSERT_TRUE(partage);
    EXPECT_FALSE(E2eeKeyService::shareVaultKey(QStringLiteral("AAAA"), *ouverte, {}));
    const QString pubMoi = E2eeHelper::toBase64(E2eeKeyService::publicKey());
    E2eeKeyService::chargerEnMemoire(autre);
    const Json copie = {{"type", "recipient"},
                        {"encrypted_key", (*partage)["encrypted_key"]},
                        {"key_nonce", (*partage)["key_nonce"]},
                        {"owner_pubkey", ss(pubMoi)}};
    const auto recue = E2eeKeyService::unlockVaultKey(copie);
    ASSERT_TRUE(recue);
    EXPECT_TRUE(recue->equals(ouverte->view()));
    E2eeKeyService::lock();
    EXPECT_FALSE(E2eeKeyService::unlockVaultKey(copie)) << "nothing while locked";
    EXPECT_FALSE(E2eeKeyService::shareVaultKey(pubAutre, *ouverte, {}));

    // Attached files: the tag after the cipher, a 12-byte IV.
    const QByteArray iv(12, '\x07');
    QByteArray tag;
    const QByteArray chiffre =
        E2eeHelper::aesGcmEncrypt(ouverte->view(), iv, QByteArray("contrat signé"), {}, &tag);
    const QByteArray fichier = chiffre + tag;
    const auto clair = E2eeHelper::decryptFile(fichier, ouverte->view(), iv);
    ASSERT_TRUE(clair);
    EXPECT_EQ(clair->view(), QByteArrayView("contrat signé"));
    QByteArray altere = fichier;
    altere[altere.size() - 1] = char(altere[altere.size() - 1] ^ 1);
    EXPECT_FALSE(E2eeHelper::decryptFile(altere, ouverte->view(), iv));
    EXPECT_FALSE(E2eeHelper::decryptFile(fichier, ouverte->view(), QByteArray(16, '\x07')));
    EXPECT_FALSE(E2eeHelper::decryptFile(tag.left(8), ouverte->view(), iv));
}

const QString kMotDePasse = QStringLiteral("chiffrement du coffre");

class CoffreStandInTest : public test::ChiffrementStandInFixture {
protected:
    QTemporaryDir apercus;
    std::vector<VaultSummary> ouverts;
    VaultListScreen::Ouvrir ouvreurDefaut;

    void SetUp() override
    {
        ChiffrementStandInFixture::SetUp();
        ApercuPieceJointe::setRacine(apercus.path());
        static const VaultListScreen::Ouvrir defaut = VaultListScreen::ouvreur();
        ouvreurDefaut = defaut;
        VaultListScreen::ouvreur() = [this](QWidget *, VaultSummary s,
                                            UserModel) -> QCoro::Task<void> {
            ouverts.push_back(s);
            co_return;
        };
    }
    void TearDown() override
    {
        VaultListScreen::ouvreur() = {};
        VaultDetailScreen::apercu() = {};
        ApercuPieceJointe::nettoyer();
        ApercuPieceJointe::setRacine({});
        ChiffrementStandInFixture::TearDown();
    }
    template <typename Screen>
    static void charger(Screen &w)
    {
        runTask(w._load());
        test::pumpEvents();
    }
    static void photo(QWidget &w, const QString &nom)
    {
        for (bool sombre : {false, true}) {
            theme(sombre);
            test::pumpEvents();
            test::saveScreenshot(&w, sombre ? nom + QStringLiteral("_sombre") : nom);
        }
        theme(false);
    }
    Json vue(std::int64_t id)
    {
        return service
            .request("GET", chemins::coffre(id), std::nullopt,
                     {{"Authorization", "Bearer " + tokens.access.toUtf8()}})
            .json;
    }
    test::HttpResult poster(const QString &path, const Json &body)
    {
        return service.request("POST", path, body,
                               {{"Authorization", "Bearer " + tokens.access.toUtf8()}});
    }
};

TEST_F(CoffreStandInTest, FoldersAndEntriesGoRoundTripSharedReadOnlyAndOpenInANodePeer)
{
    // Julien has keys, so that he can receive a folder.
    connecter(2, QStringLiteral("julien.moreau@brivo-demo.fr"));
    runTask(E2eeKeyService::setupKeys(kMotDePasse, 2));
    const SecretBytes clefJulien = *E2eeKeyService::privateKey();
    connecter(1, QStringLiteral("camille.durand@brivo-demo.fr"));

    VaultListScreen liste(user);
    liste.resize(900, 640);
    EXPECT_EQ(liste.corps(), VaultListScreen::Corps::verrou);
    photo(liste, QStringLiteral("coffre_verrouille"));
    runTask(E2eeKeyService::setupKeys(kMotDePasse, 1));
    const SecretBytes clefCamille = *E2eeKeyService::privateKey();
    EXPECT_EQ(liste.corps(), VaultListScreen::Corps::chargement);
    charger(liste);
    EXPECT_EQ(liste.corps(), VaultListScreen::Corps::vide);
    EXPECT_TRUE(liste.actionPrincipale());
    liste.choisirOnglet(1);
    EXPECT_EQ(liste.corps(), VaultListScreen::Corps::vide);
    EXPECT_FALSE(liste.actionPrincipale());
    liste.choisirOnglet(0);

    // A blank name does nothing; the name is sealed trimmed and the new folder opens.
    EXPECT_FALSE(runTask(liste.creer(QStringLiteral("   "))));
    EXPECT_EQ(requetes("/vault/vaults/", "POST"), 0);
    ASSERT_TRUE(runTask(liste.creer(QStringLiteral("  Accès fournisseurs "))));
    ASSERT_EQ(ouverts.size(), 1u);
    EXPECT_EQ(VaultListScreen::titreCoffre(ouverts[0]), QStringLiteral("Accès fournisseurs"));
    // Closing the folder reloads the list.
    EXPECT_TRUE(test::waitUntil([&]() { return liste.lignes().size() == 1; }));
    ASSERT_EQ(liste.lignes().size(), 1u);
    EXPECT_EQ(liste.lignes()[0],
              std::make_pair(QStringLiteral("Accès fournisseurs"), QStringLiteral("0 entrée")));

    VaultDetailScreen dossier(ouverts[0], user);
    dossier.resize(900, 640);
    charger(dossier);
    EXPECT_EQ(dossier.corps(), VaultDetailScreen::Corps::vide);
    EXPECT_TRUE(dossier.ajoutOffert());
    EXPECT_TRUE(dossier.partageOffert());
    runTask(dossier._saveEntry(
        "login",
        contenuSaisi("login", {{"title", "OVH"}, {"username", "compta"}, {"password", "p@ss"}}),
        std::nullopt));
    runTask(dossier._saveEntry(
        "card",
        contenuSaisi("card", {{"title", "Carte société"}, {"number", "4970 1012 3456 7890"}}),
        std::nullopt));
    ASSERT_EQ(dossier.corps(), VaultDetailScreen::Corps::entrees);
    EXPECT_EQ(dossier.ligneEntete(), QStringLiteral("2 entrées · chiffré"));
    EXPECT_EQ(dossier.lignes()[1],
              std::make_pair(QStringLiteral("Carte société"), QStringLiteral("Carte •••• 7890")));
    // Editing replaces the content and never the type.
    const std::int64_t carte = dossier.entries()[1].id;
    runTask(dossier._saveEntry("card", contenuSaisi("card", {{"title", "CB atelier"}}), carte));
    EXPECT_EQ(dossier.lignes()[1],
              std::make_pair(QStringLiteral("CB atelier"), QStringLiteral("Carte bancaire")));
    int puts = 0;
    for (const Json &r : service.requestLog()) {
        if (r["method"] == "PUT" && qs(r["path"]).startsWith(chemins::kCoffres)) {
            ++puts;
            EXPECT_EQ(r["body"].dump().find("entry_type"), std::string::npos) << r.dump();
        }
    }
    EXPECT_EQ(puts, 1);
    photo(dossier, QStringLiteral("coffre_dossier"));
    {
        // The entry's sheet body: secret fields masked until revealed; a copy takes the value.
        const VaultEntry &login = dossier.entries()[0];
        EntryBody corps(login, dossier.contents().at(login.id), {});
        corps.resize(460, corps.sizeHint().height());
        const auto champs = corps.findChildren<RevealField *>();
        ASSERT_EQ(champs.size(), 2) << "no URL given: no URL row";
        RevealField *mdp = champs[1];
        EXPECT_EQ(mdp->shown(), QStringLiteral("••••••••"));
        mdp->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("p@ss"));
        mdp->toggle();
        EXPECT_EQ(mdp->shown(), QStringLiteral("p@ss"));
        photo(corps, QStringLiteral("coffre_entree"));
    }

    // Shared with Julien, who has keys; Sophie has none and is not offered, nor am I.
    const std::vector<VaultUser> gens = runTask(dossier.destinataires());
    ASSERT_EQ(gens.size(), 1u);
    EXPECT_EQ(gens[0].id, 2);
    runTask(dossier.partagerAvec(gens[0]));
    const Json vueCamille = vue(ouverts[0].id);

    connecter(2, QStringLiteral("julien.moreau@brivo-demo.fr"));
    ASSERT_TRUE(runTask(E2eeKeyService::unlockKeys(kMotDePasse, 2)));
    VaultListScreen listeJulien(user);
    listeJulien.resize(900, 640);
    charger(listeJulien);
    listeJulien.choisirOnglet(1);
    ASSERT_EQ(listeJulien.lignes().size(), 1u);
    EXPECT_EQ(listeJulien.lignes()[0],
              std::make_pair(QStringLiteral("Accès fournisseurs"),
                             QStringLiteral("2 entrées · partagé par Camille Durand")));
    photo(listeJulien, QStringLiteral("coffre_partages"));
    VaultDetailScreen partage(listeJulien.shared()[0], user);
    charger(partage);
    EXPECT_FALSE(partage.proprietaire());
    EXPECT_FALSE(partage.ajoutOffert());
    EXPECT_FALSE(partage.partageOffert());
    EXPECT_EQ(partage.ligneEntete(), QStringLiteral("2 entrées · chiffré · partagé avec toi"));
    EXPECT_EQ(partage.lignes()[0].first, QStringLiteral("OVH"));
    // The service refuses writes to a colleague's copy.
    EXPECT_EQ(poster(chemins::entrees(ouverts[0].id),
                     {{"entry_type", "note"}, {"encrypted_data", "AAAA"}, {"data_nonce", "AAAA"}})
                  .status,
              403);
    const Json vueJulien = vue(ouverts[0].id);

    // The Node peer opens both copies, and makes a folder with a note and a file for Camille.
    QByteArray fichier;
    for (int i = 0; i < 70000; ++i)
        fichier.append(char((i * 31 + 7) % 256));
    const Json peer =
        parseJson(test::runNodePeer(
                      QStringLiteral(BRIVO_VAULT_SCRIPTS "/coffre_peer.js"),
                      toBytes(Json{{"ownerView", vueCamille},
                                   {"ownerPriv", ss(E2eeHelper::toBase64(clefCamille.view()))},
                                   {"colleagueView", vueJulien},
                                   {"colleaguePriv", ss(E2eeHelper::toBase64(clefJulien.view()))},
                                   {"folderName", "Fait à Lyon « ünï »"},
                                   {"fileName", "../../dossiers/contrat signé.pdf"},
                                   {"fileB64", fichier.toBase64().toStdString()}}),
                      QStringLiteral(BRIVO_PEERS_DIR), 120000))
            .value_or(Json::object());
    ASSERT_TRUE(peer.contains("owner")) << peer.dump();
    for (const char *qui : {"owner", "colleague"}) {
        SCOPED_TRACE(qui);
        EXPECT_EQ(peer[qui]["name"], "Accès fournisseurs");
        ASSERT_EQ(peer[qui]["entries"].size(), 2u);
        EXPECT_EQ(peer[qui]["entries"][0]["content"]["password"], "p@ss");
        EXPECT_EQ(peer[qui]["entries"][1]["entry_type"], "card");
        EXPECT_EQ(peer[qui]["entries"][1]["content"]["title"], "CB atelier");
    }

    connecter(1, QStringLiteral("camille.durand@brivo-demo.fr"));
    ASSERT_TRUE(runTask(E2eeKeyService::unlockKeys(kMotDePasse, 1)));
    const test::HttpResult cree = poster(chemins::kCoffres, peer["bundle"]);
    ASSERT_EQ(cree.status, 201);
    const std::int64_t id = cree.json["id"];
    ASSERT_EQ(poster(chemins::entrees(id), peer["note"]).status, 201);
    ASSERT_EQ(poster(chemins::entrees(id), peer["file"]).status, 201);
    charger(liste);
    ASSERT_EQ(liste.owned().size(), 2u);
    EXPECT_EQ(VaultListScreen::titreCoffre(liste.owned()[1]),
              QStringLiteral("Fait à Lyon « ünï »"));
    VaultDetailScreen duPair(liste.owned()[1], user);
    charger(duPair);
    ASSERT_EQ(duPair.entries().size(), 2u);
    EXPECT_EQ(duPair.contents().at(duPair.entries()[0].id)["notes"], "Clé WPA : « été-2026 »");
    // The file decrypts byte for byte, under its last name component, in the private folder.
    QString ouvert;
    VaultDetailScreen::apercu() = [&ouvert](QString chemin, QString) -> QCoro::Task<bool> {
        ouvert = chemin;
        co_return true;
    };
    const VaultEntry f = duPair.entries()[1];
    runTask(duPair._downloadFile(f, duPair.contents().at(f.id)));
    ASSERT_FALSE(ouvert.isEmpty());
    EXPECT_EQ(QFileInfo(ouvert).fileName(), QStringLiteral("contrat signé.pdf"));
    EXPECT_TRUE(ouvert.startsWith(ApercuPieceJointe::dossier()));
    QFile lu(ouvert);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), fichier);
    // A file that does not open is refused, nothing written.
    ouvert.clear();
    VaultEntry abime = f;
    abime.fileIv = E2eeHelper::toBase64(QByteArray(12, 'x'));
    runTask(duPair._downloadFile(abime, duPair.contents().at(f.id)));
    EXPECT_TRUE(ouvert.isEmpty());

    // Deleting, and a reload that fails while entries are shown keeps them.
    runTask(dossier.supprimer(dossier.entries()[0].id));
    EXPECT_EQ(dossier.entries().size(), 1u);
    panne("/vault/vaults/", 4);
    charger(dossier);
    EXPECT_EQ(dossier.corps(), VaultDetailScreen::Corps::entrees);
    charger(liste);
    EXPECT_EQ(liste.corps(), VaultListScreen::Corps::liste);
    EXPECT_EQ(liste.owned().size(), 2u);
}

TEST_F(CoffreStandInTest, AFolderWhoseKeyDoesNotOpenIsUnreadableAndAFailedFirstLoadShowsTheError)
{
    runTask(E2eeKeyService::setupKeys(kMotDePasse, 1));
    // A folder sealed under someone else's dmk.
    const Json autre = {{"encrypted_name", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                        {"name_nonce", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                        {"owner_encrypted_key", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
                        {"owner_key_nonce", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}};
    const std::int64_t id = poster(chemins::kCoffres, autre).json["id"];
    VaultListScreen liste(user);
    charger(liste);
    ASSERT_EQ(liste.lignes().size(), 1u);
    EXPECT_EQ(liste.lignes()[0].first, QStringLiteral("Sans nom"));
    VaultDetailScreen dossier(liste.owned()[0], user);
    charger(dossier);
    EXPECT_EQ(dossier.corps(), VaultDetailScreen::Corps::illisible);
    EXPECT_EQ(dossier.titre(), QStringLiteral("Sans nom"));
    EXPECT_FALSE(dossier.ajoutOffert());

    panne("/vault/vaults/", 4);
    VaultListScreen enPanne(user);
    enPanne.resize(900, 640);
    charger(enPanne);
    EXPECT_EQ(enPanne.corps(), VaultListScreen::Corps::erreur);
    photo(enPanne, QStringLiteral("coffre_erreur"));
    VaultSummary s;
    s.id = id;
    VaultDetailScreen dossierEnPanne(s, user);
    charger(dossierEnPanne);
    EXPECT_EQ(dossierEnPanne.corps(), VaultDetailScreen::Corps::erreur);
}

TEST_F(CoffreStandInTest, ANewFolderOpensOverTheListAndClosingItReloadsTheList)
{
    VaultListScreen::ouvreur() = ouvreurDefaut;
    runTask(E2eeKeyService::setupKeys(kMotDePasse, 1));
    Navigator nav;
    nav.resize(900, 640);
    nav.show();
    QPointer<VaultListScreen> liste;
    Route racine{QStringLiteral("coffre-fort"), [&](const QVariant &) -> QWidget * {
                     liste = new VaultListScreen(user);
                     return liste.data();
                 }};
    launch(nullptr, nav.push(std::move(racine)));
    nav.finishTransition();
    ASSERT_TRUE(
        test::waitUntil([&]() { return liste && liste->corps() == VaultListScreen::Corps::vide; }));
    ASSERT_TRUE(runTask(liste->creer(QStringLiteral("Banque"))));
    ASSERT_TRUE(test::waitUntil([&]() { return nav.depth() == 2; }));
    nav.finishTransition();
    VaultDetailScreen *dossier = nav.currentWidget()->findChild<VaultDetailScreen *>();
    if (!dossier)
        dossier = qobject_cast<VaultDetailScreen *>(nav.currentWidget());
    ASSERT_NE(dossier, nullptr);
    ASSERT_TRUE(
        test::waitUntil([&]() { return dossier->corps() == VaultDetailScreen::Corps::vide; }));
    EXPECT_EQ(dossier->titre(), QStringLiteral("Banque"));
    nav.pop();
    nav.finishTransition();
    ASSERT_TRUE(test::waitUntil([&]() { return liste->lignes().size() == 1; }));
    EXPECT_EQ(liste->lignes()[0].second, QStringLiteral("0 entrée"));
}

}  // namespace
}  // namespace brivo::vault
