// Reading drive records from the service's answers: alternative keys, defaults, strict fields.

#include "core/drive/drive_records.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::drive;

namespace {
Json j(const char *text) { return Json::parse(text); }
}  // namespace

TEST(DriveRecords, FileReadsAlternativesAndDefaults)
{
    const DriveFile f = DriveFile::fromJson(j(
        R"({"id": 7, "name": "n1", "size": 12.9, "folder": 3, "created_at": "2026-01-02T03:04:05Z",
              "encrypted_file_key": "k", "file_key_nonce": "kn", "public_name": null,
              "shares": [{"a": 1}], "auteur_nom": "   ", "auteur_id": 4.7,
              "partage_avec": [{"nom": "  Ana Lopez "}, 3, null], "owner": "x"})"));
    EXPECT_EQ(f.id, 7);
    EXPECT_EQ(f.name, QStringLiteral("n1"));
    EXPECT_EQ(f.size, 12);
    EXPECT_EQ(f.folderId, 3);
    EXPECT_EQ(f.date.toUTC(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(f.ownerEncryptedKey, QStringLiteral("k"));
    EXPECT_EQ(f.ownerKeyNonce, QStringLiteral("kn"));
    EXPECT_EQ(f.formatChiffre, 1);
    EXPECT_EQ(f.tailleUnite, 0);
    EXPECT_EQ(f.visibility, QStringLiteral("private"));
    EXPECT_TRUE(f.isOwner);
    EXPECT_TRUE(f.isShared());
    EXPECT_FALSE(f.auteurNom);
    EXPECT_EQ(f.auteurId, 4);
    ASSERT_EQ(f.partageAvec.size(), 1u);
    EXPECT_EQ(f.partageAvec[0].nom, QStringLiteral("Ana Lopez"));
    EXPECT_FALSE(f.owner);

    const DriveFile g = DriveFile::fromJson(j(
        R"({"id": 8, "encrypted_name": "e", "name": "n", "visibility": "shared", "uploaded_at": "nope"})"));
    EXPECT_EQ(g.name, QStringLiteral("e"));
    EXPECT_TRUE(g.isShared());
    EXPECT_LE(qAbs(g.date.secsTo(QDateTime::currentDateTime())), 5);
}

TEST(DriveRecords, MalformedEntriesFail)
{
    const char *cas[] = {
        R"({"name": "x"})",
        R"({"id": "7"})",
        R"({"id": 7.5})",
        R"({"id": 7, "name_nonce": 3})",
        R"({"id": 7, "public_name": 3})",
        R"({"id": 7, "shares": [1]})",
        R"({"id": 7, "is_owner": "yes"})",
        R"({"id": 7, "folder_id": "3"})",
        R"({"id": 7, "size": "3"})",
    };
    for (const char *c : cas) {
        SCOPED_TRACE(c);
        EXPECT_THROW((void)DriveFile::fromJson(j(c)), DriveFormatError);
    }
    EXPECT_THROW((void)DriveUser::fromJson(j(R"({"email": "a@b"})")), DriveFormatError);
    EXPECT_THROW((void)DriveReceivedFolder::fromJson(j(R"({"share_id": 1})")), DriveFormatError);
}

TEST(DriveRecords, FirstNames)
{
    const std::pair<const char *, const char *> cas[] = {
        {"", "un collègue"},
        {"   ", "un collègue"},
        {"camille.durand@brivo-demo.fr", "camille.durand"},
        {"Camille Durand", "Camille"},
        {"  Jean\t Paul ", "Jean"},
        {"a b@c", "a"},
    };
    for (const auto &[in, out] : cas) {
        EXPECT_EQ(DrivePersonne::prenomDe(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

TEST(DriveRecords, UsersProjectsSummaryAndTrash)
{
    const DriveUser u =
        DriveUser::fromJson(j(R"({"id": 2, "email": "e@x", "username": "", "public_key": "pk"})"));
    EXPECT_TRUE(u.hasCrypto);
    EXPECT_TRUE(u.canReceive());
    EXPECT_EQ(u.displayName(), QStringLiteral("e@x"));
    EXPECT_FALSE(DriveUser::fromJson(j(R"({"id": 3, "has_crypto": true})")).canReceive());

    EXPECT_FALSE(DriveProjet::depuis(j(R"({"nom": "A"})")));
    EXPECT_EQ(DriveProjet::depuis(j(R"({"cle": "p", "nom": "Atlas"})"))->libellePartage(),
              QStringLiteral("Partager avec tout le projet « Atlas »"));
    EXPECT_EQ(DriveProjet::depuis(j(R"({"cle": "p", "mere": true})"))->libellePartage(),
              QStringLiteral("Partager avec toute l’Entreprise"));
    EXPECT_EQ(DriveSociete::fromJson(j("{}")).cle, QStringLiteral("null"));

    const DriveResume r = DriveResume::fromJson(j(
        R"({"fichiers": 3, "corbeille": {"elements": 2}, "recents": [{"id": 1}], "pot": {"usage_octets": 4}})"));
    EXPECT_EQ(r.fichiers, 3);
    EXPECT_EQ(r.corbeilleElements, 2);
    EXPECT_EQ(r.recents.size(), 1u);
    EXPECT_FALSE(r.quota);
    EXPECT_EQ(DriveResume::fromJson(j(R"({"pot": {"quota_octets": 10.8}})")).quota->quotaOctets,
              10);

    const DriveTrashItem doc = DriveTrashItem::fromJson(j(
        R"({"type": "document", "genre": "docs", "id": "ab12", "encrypted_title": "t", "title_nonce": "n"})"));
    EXPECT_EQ(doc.cle(), QStringLiteral("document:docs:ab12"));
    EXPECT_EQ(doc.encryptedName, QStringLiteral("t"));
    const DriveTrashItem dossier = DriveTrashItem::fromJson(j(
        R"({"type": "dossier", "id": 5, "octets": 9, "file_size": 1, "origine": {"id": 2, "disponible": false}})"));
    EXPECT_EQ(dossier.cle(), QStringLiteral("dossier:5"));
    EXPECT_EQ(dossier.taille, 9);
    EXPECT_FALSE(dossier.disponible);
    EXPECT_EQ(DriveTrashItem::fromJson(j(R"({"type": "x", "id": 6})")).cle(),
              QStringLiteral("fichier:6"));
}

TEST(DriveRecords, ReceivedDocumentBecomesAnEditorRow)
{
    const DriveReceivedDocument d = DriveReceivedDocument::fromJson(
        j(R"({"type": "docs", "id": "x1", "encrypted_key": "k", "owner_id": 4, "owner_name": "Lu",
              "updated_at": "2026-03-04T05:06:07Z", "est_proprietaire": "true"})"));
    EXPECT_EQ(d.permission, QStringLiteral("edit"));
    const Json row = d.ligneEditeur();
    std::vector<std::string> cles;
    for (auto it = row.begin(); it != row.end(); ++it) {
        cles.push_back(it.key());
    }
    EXPECT_EQ(cles, (std::vector<std::string>{"id", "type_cle", "encrypted_key", "key_nonce",
                                              "encrypted_title", "title_nonce", "owner_public_key",
                                              "permission", "est_proprietaire", "proprietaire",
                                              "updated_at"}));
    EXPECT_EQ(row["type_cle"], "collab");
    EXPECT_EQ(row["proprietaire"], (Json{{"id", 4}, {"nom", "Lu"}}));
    EXPECT_EQ(row["updated_at"], "2026-03-04T05:06:07.000Z");

    const DriveReceivedFolder rf = DriveReceivedFolder::fromJson(
        j(R"({"share_id": 1, "folder_id": 2, "owner_name": "Marc Petit", "racine_id": null})"));
    EXPECT_EQ(rf.permission, QStringLiteral("lecture"));
    EXPECT_EQ(rf.prenomProprietaire(), QStringLiteral("Marc"));
    const DriveFolderAccess a = DriveFolderAccess::fromJson(j(R"({"share_id": 3})"));
    EXPECT_EQ(a.permission, QStringLiteral("modifier"));
    EXPECT_EQ(a.id, 0);
}
