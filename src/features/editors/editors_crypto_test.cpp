// Keys and titles of collaborative documents: what we seal opens in the Node peer
// (tweetnacl) and the reverse, and the rows of the stand-in open as the Part of the app that
// lists them expects.

#include "features/editors/editors_crypto.h"
#include "features/editors/editors_models.h"
#include "features/editors/editors_peer_test_support.h"

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

namespace brivo::editors {
namespace {

using test::cleDemo;
using test::EditorsPeer;

class EditorsCryptoTest : public brivo::test::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        EditorsCrypto::oublier();
        EditorsCrypto::chargerCles(1, cleDemo(test::kCamille));
        peer.call(
            {{"cmd", "cles"}, {"prive", ss(E2eeHelper::toBase64(cleDemo(test::kCamille).view()))}});
    }
    void TearDown() override
    {
        EditorsCrypto::oublier();
        E2eeKeyService::lock();
        StorageFixture::TearDown();
    }
    static Json ligne(const Json &enveloppes, const char *typeCle = "owner")
    {
        Json row = enveloppes;
        row["type_cle"] = typeCle;
        return row;
    }
    EditorsPeer peer;
};

TEST_F(EditorsCryptoTest, EnvelopesOpenOnBothSides)
{
    // Ours in the peer.
    const Json nous = EditorsCrypto::nouveauDocument(QStringLiteral("Plan « été » 🌞"));
    const Json lu = peer.call({{"cmd", "ouvrirLigne"}, {"row", ligne(nous)}});
    EXPECT_EQ(lu["titre"], "Plan « été » 🌞");
    const std::optional<SecretBytes> cle = EditorsCrypto::cleDeContenu(ligne(nous));
    ASSERT_TRUE(cle);
    EXPECT_EQ(lu["cle"].get<std::string>(), ss(E2eeHelper::toBase64(cle->view())));
    EXPECT_EQ(cle->size(), 32u);

    // The peer's here.
    const Json eux = peer.call({{"cmd", "nouveau"}, {"titre", "Rapport d’activité"}});
    EXPECT_EQ(EditorsCrypto::titre(ligne(eux)), QStringLiteral("Rapport d’activité"));
    EXPECT_EQ(ss(E2eeHelper::toBase64(EditorsCrypto::cleDeContenu(ligne(eux))->view())),
              eux["cle"].get<std::string>());

    // A share we build for Julien opens with Julien's key in the peer.
    const SecretBytes julien = cleDemo(test::kJulien);
    const QString pubJulien = E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(julien.view()));
    const std::optional<Json> partage = EditorsCrypto::partage(
        ligne(nous), QStringLiteral("Plan « été » 🌞"), 2, pubJulien, QStringLiteral("edit"));
    ASSERT_TRUE(partage);
    EXPECT_EQ((*partage)["destinataire"], 2);
    EXPECT_EQ((*partage)["permission"], "edit");
    Json recu = ligne(*partage, "partage");
    recu["owner_public_key"] =
        ss(E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(cleDemo(test::kCamille).view())));
    peer.call({{"cmd", "cles"}, {"prive", ss(E2eeHelper::toBase64(julien.view()))}});
    const Json chezJulien = peer.call({{"cmd", "ouvrirLigne"}, {"row", recu}});
    EXPECT_EQ(chezJulien["titre"], "Plan « été » 🌞");
    EXPECT_EQ(chezJulien["cle"], lu["cle"]);
}

TEST_F(EditorsCryptoTest, RowsThatDoNotOpen)
{
    const Json nous = EditorsCrypto::nouveauDocument(QStringLiteral("   "));
    struct Cas {
        const char *nom;
        Json row;
        bool cle;
        std::optional<QString> titre;
    };
    Json sansCle = ligne(nous, "partage");  // shared without the owner's public key
    Json abime = ligne(nous);
    abime["encrypted_title"] = "////";
    Json nonceCourt = ligne(nous);
    nonceCourt["key_nonce"] = "AAAA";
    const std::vector<Cas> cas = {
        {"blank title", ligne(nous), true, QStringLiteral("   ")},
        {"shared without owner key", sansCle, false, std::nullopt},
        {"damaged title", abime, true, std::nullopt},
        {"short nonce", nonceCourt, false, QStringLiteral("   ")},
        {"not an object", Json::array(), false, std::nullopt},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(EditorsCrypto::cleDeContenu(c.row).has_value(), c.cle);
        EXPECT_EQ(EditorsCrypto::titre(c.row), c.titre);
    }
    // A blank title reads as "Sans titre" but counts as decrypted.
    const EditorItem item = EditorItem::from(EditorKind::docs, ligne(nous));
    EXPECT_EQ(item.titre, kSansTitre);
    EXPECT_TRUE(item.titreLisible);
    const EditorItem illisible = EditorItem::from(EditorKind::docs, abime);
    EXPECT_EQ(illisible.titre, kSansTitre);
    EXPECT_FALSE(illisible.titreLisible);
}

TEST_F(EditorsCryptoTest, SharingAndRenaming)
{
    const Json nous = EditorsCrypto::nouveauDocument(QStringLiteral("Devis"));
    const QString pub =
        E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(cleDemo(test::kJulien).view()));
    // A received copy cannot be passed on; a malformed key shares nothing.
    EXPECT_FALSE(EditorsCrypto::partage(ligne(nous, "partage"), QStringLiteral("Devis"), 2, pub,
                                        QStringLiteral("read")));
    EXPECT_FALSE(EditorsCrypto::partage(ligne(nous), QStringLiteral("Devis"), 2,
                                        QStringLiteral("pas-une-clé"), QStringLiteral("read")));

    const Json partages = Json::array({{{"id", 7}, {"public_key", ss(pub)}},
                                       {{"id", 8}},
                                       {{"id", 9}, {"public_key", ""}},
                                       {{"id", 10}, {"public_key", ss(pub)}}});
    const Json r = EditorsCrypto::renommage(QStringLiteral("Devis v2"), partages);
    ASSERT_EQ(r["collab_titles"].size(), 2u);
    EXPECT_EQ(r["collab_titles"][0]["perm_id"], 7);
    EXPECT_EQ(r["collab_titles"][1]["perm_id"], 10);
    Json renomme = ligne(nous);
    renomme["encrypted_title"] = r["encrypted_title"];
    renomme["title_nonce"] = r["title_nonce"];
    EXPECT_EQ(EditorsCrypto::titre(renomme), QStringLiteral("Devis v2"));

    EditorsCrypto::oublier();
    EXPECT_THROW((void)EditorsCrypto::nouveauDocument(QStringLiteral("x")), ChiffrementVerrouille);
    EXPECT_THROW((void)EditorsCrypto::renommage(QStringLiteral("x"), partages),
                 ChiffrementVerrouille);
    EXPECT_FALSE(EditorsCrypto::titre(renomme));
}

TEST_F(EditorsCryptoTest, LoadingReadsStorageOncePerUser)
{
    EditorsCrypto::oublier();
    // Locked key service: nothing is read.
    EXPECT_FALSE(brivo::test::runTask(EditorsCrypto::charger(1)));
    const int avant = EditorsCrypto::lecturesStockage();
    E2eeKeyService::chargerEnMemoire(cleDemo(test::kCamille));
    brivo::test::runTask(
        SecureStorage::saveChatPrivKey(1, E2eeHelper::toBase64(cleDemo(test::kCamille).view())));
    EXPECT_TRUE(brivo::test::runTask(EditorsCrypto::charger(1)));
    EXPECT_TRUE(brivo::test::runTask(EditorsCrypto::charger(1)));
    EXPECT_EQ(EditorsCrypto::lecturesStockage(), avant + 1);
    // Another user without a stored key: false.
    EXPECT_FALSE(brivo::test::runTask(EditorsCrypto::charger(2)));
    EXPECT_EQ(EditorsCrypto::lecturesStockage(), avant + 2);
}

TEST(EditorKindTest, AvailableKindsFollowPermissions)
{
    UserModel u;
    u.id = 4;
    u.email = QStringLiteral("a@b.fr");
    EXPECT_FALSE(permis(EditorKind::docs, std::nullopt));
    u.permissions[QStringLiteral("sheets")] = true;
    EXPECT_TRUE(permis(EditorKind::sheets, u));
    EXPECT_FALSE(permis(EditorKind::docs, u));
    u.isSuperuser = true;
    EXPECT_TRUE(permis(EditorKind::draw, u));
    EXPECT_EQ(kindFromModule(QStringLiteral("slides")), EditorKind::slides);
    EXPECT_FALSE(kindFromModule(QStringLiteral("drive")));
    EXPECT_EQ(infos(EditorKind::draw).resource, QStringLiteral("draw/boards"));
}

}  // namespace
}  // namespace brivo::editors
