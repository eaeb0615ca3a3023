#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "features/chat/core/conv_summary.h"
#include "features/chat/core/media_prep.h"
#include "features/chat/core/piece_drive.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test::waitUntil;
using test_support::ChatEngineFixture;

// Runs a program; its standard output, trimmed.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QString sized(const QString &path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4\n");
    f.resize(size);
    return path;
}

class MediaPrepTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString &name) const { return dir.path() + u'/' + name; }
    void SetUp() override { ChatDb::setRacine(dir.path()); }
    void TearDown() override { ChatDb::setRacine(QString()); }
};

TEST_F(MediaPrepTest, PicturesAreTurnedScaledAndLoseTheirMetadata)
{
    // A 3000 × 2000 photo that says it is turned a quarter, with a place and a camera.
    const QString source = at(QStringLiteral("photo"));
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("3000x2000"),
                                    QStringLiteral("plasma:"), QStringLiteral("jpeg:") + source});
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-overwrite_original"), QStringLiteral("-Orientation=6"),
         QStringLiteral("-n"), QStringLiteral("-GPSLatitude=48.85"),
         QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-Model=Appareil"), source});
    ASSERT_TRUE(run(QStringLiteral("exiftool"), {QStringLiteral("-GPSLatitude"), source})
                    .contains(QStringLiteral("48")));
    const QString png = at(QStringLiteral("capture.png"));
    run(QStringLiteral("convert"),
        {QStringLiteral("-size"), QStringLiteral("640x480"), QStringLiteral("xc:red"), png});

    struct Row {
        QString path;
        QString name;
        QString size;
    };
    for (const Row &r : {Row{source, QStringLiteral("photo.jpg"), QStringLiteral("1600x2400")},
                         Row{png, QStringLiteral("capture.png"), QStringLiteral("640x480")}}) {
        SCOPED_TRACE(r.name.toStdString());
        const Outgoing o = runTask(MediaPrep::image(r.path));
        EXPECT_EQ(o.kind, MediaKind::image);
        EXPECT_EQ(o.name, r.name);
        EXPECT_EQ(o.mime, QStringLiteral("image/jpeg"));
        EXPECT_FALSE(o.path);
        const QString out = write(at(QStringLiteral("out.jpg")), o.bytes);
        EXPECT_EQ(run(QStringLiteral("identify"),
                      {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), out}),
                  QStringLiteral("JPEG ") + r.size);
        EXPECT_EQ(QStringLiteral("%1x%2").arg(*o.width).arg(*o.height), r.size);
        EXPECT_EQ(
            run(QStringLiteral("file"), {QStringLiteral("-b"), QStringLiteral("--mime-type"), out}),
            QStringLiteral("image/jpeg"));
        const QString tags =
            run(QStringLiteral("exiftool"), {QStringLiteral("-GPS:all"), QStringLiteral("-Model"),
                                             QStringLiteral("-Orientation"), out});
        EXPECT_TRUE(tags.isEmpty()) << tags.toStdString();
        ASSERT_TRUE(o.thumb);
        EXPECT_LE(o.thumb->size(), MediaPrep::kMaxThumb);
    }
    // Bytes that are no picture travel unchanged.
    const Outgoing raw =
        runTask(MediaPrep::image(write(at(QStringLiteral("x.jpg")), "pas une image")));
    EXPECT_EQ(raw.bytes, QByteArray("pas une image"));
    EXPECT_FALSE(raw.width);
    EXPECT_FALSE(raw.thumb);
}

TEST_F(MediaPrepTest, VideosBecomeMp4WithPosterMeasuresAndNoMetadata)
{
    const QString source = at(QStringLiteral("clip.mov"));
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=duration=2:size=320x240:rate=25"), QStringLiteral("-metadata"),
         QStringLiteral("location=+48.85+002.35/"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         source});
    ASSERT_TRUE(QFileInfo::exists(source));
    const Outgoing o = runTask(MediaPrep::video(source));
    EXPECT_EQ(o.kind, MediaKind::video);
    EXPECT_EQ(o.name, QStringLiteral("clip.mov"));
    EXPECT_EQ(o.mime, QStringLiteral("video/mp4"));
    EXPECT_FALSE(o.path);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 240);
    ASSERT_TRUE(o.durationMs);
    EXPECT_NEAR(double(*o.durationMs), 2000.0, 100.0);
    const QString out = write(at(QStringLiteral("out.mp4")), o.bytes);
    EXPECT_EQ(run(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                   QStringLiteral("csv=p=0"), out}),
              QStringLiteral("h264"));
    EXPECT_FALSE(run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                 QStringLiteral("-show_format"), out})
                     .contains(QStringLiteral("location")));
    EXPECT_EQ(
        run(QStringLiteral("file"), {QStringLiteral("-b"), QStringLiteral("--mime-type"), out}),
        QStringLiteral("video/mp4"));
    ASSERT_TRUE(o.thumb);
    EXPECT_LE(o.thumb->size(), MediaPrep::kMaxPoster);
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m"),
                                               write(at(QStringLiteral("poster.jpg")), *o.thumb)}),
              QStringLiteral("JPEG"));
    // The compressed copy is gone once read.
    EXPECT_TRUE(QDir(CopieEnvoi::dossier()).entryList(QDir::Files).isEmpty());

    // Above 500 MiB nothing is compressed: the file itself goes through the drive.
    const QString film = sized(at(QStringLiteral("film.mp4")), 600'000'000);
    const Outgoing big = runTask(MediaPrep::video(film));
    EXPECT_EQ(big.path, film);
    EXPECT_EQ(big.size, 600'000'000);
    EXPECT_EQ(big.mime, QStringLiteral("video/mp4"));
    EXPECT_TRUE(big.bytes.isEmpty());
    EXPECT_TRUE(QDir(CopieEnvoi::dossier()).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaPrepTest, FilesGoAsBlobsUpToTwentyFiveMebibytesAndByContentType)
{
    struct Row {
        const char *name;
        qint64 size;
        bool drive;
        const char *mime;
    };
    const Row rows[] = {
        {"notes.txt", 20'000'000, false, "application/pdf"},  // content first
        {"limite.bin", MediaPrep::kMaxBlob, false, "application/pdf"},
        {"rapport.pdf", 30'000'000, true, "application/pdf"},
        {"archive.docx", 30'000'000, true,
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = sized(at(QString::fromLatin1(r.name)), r.size);
        const Outgoing o = runTask(MediaPrep::file(path));
        EXPECT_EQ(o.kind, MediaKind::file);
        EXPECT_EQ(bool(o.path), r.drive);
        EXPECT_EQ(o.mime, QString::fromLatin1(r.mime));
        EXPECT_EQ(o.bytes.size(), r.drive ? 0 : r.size);
        if (r.drive) {
            EXPECT_EQ(o.size, r.size);
        }
    }
    EXPECT_EQ(runTask(MediaPrep::file(sized(at(QStringLiteral("a")), 10),
                                      QStringLiteral("Devis final.pdf")))
                  .name,
              QStringLiteral("Devis final.pdf"));
    const Outgoing voice =
        runTask(MediaPrep::voice(sized(at(QStringLiteral("v.m4a")), 100), 4200, {1, 5, 3}));
    EXPECT_EQ(voice.name, QStringLiteral("vocal.m4a"));
    EXPECT_EQ(voice.mime, QStringLiteral("audio/mp4"));
    EXPECT_EQ(voice.durationMs, 4200);
}

TEST(PieceDriveTest, SizesErrorTextsAndSendCopies)
{
    EXPECT_EQ(PieceDrive::_taille(1'500'000), QStringLiteral("2 Mo"));
    EXPECT_EQ(PieceDrive::_taille(1'536), QStringLiteral("2 Ko"));
    EXPECT_EQ(PieceDrive::_taille(1'610'612'736), QStringLiteral("1.5 Go"));
    const QString name = QStringLiteral("plan.pdf");
    struct Row {
        std::exception_ptr error;
        QString text;
    };
    const Row rows[] = {
        {std::make_exception_ptr(PlaceInsuffisanteErreur(1'500'000, 0, 10, 0)),
         QStringLiteral("Pas assez de place dans le stockage de ton espace pour « plan.pdf » (il "
                        "manque 2 Mo). Vide la corbeille du Drive ou demande plus de stockage au "
                        "gérant.")},
        {std::make_exception_ptr(PlaceInsuffisanteErreur(0, 0, 10, 0)),
         QStringLiteral("Pas assez de place dans le stockage de ton espace pour « plan.pdf ». Vide "
                        "la corbeille du Drive ou demande plus de stockage au gérant.")},
        {std::make_exception_ptr(BrivoApiError(-1, QStringLiteral("annule"), kEnvoiAnnule)),
         QStringLiteral("Envoi de « plan.pdf » annulé.")},
        {std::make_exception_ptr(BrivoApiError(-1, QStringLiteral("drive"), PieceDrive::kSansId)),
         QStringLiteral("Envoi de « plan.pdf » vers le Drive impossible : Le Drive n’a pas rendu "
                        "le fichier envoyé.")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(PieceDrive::messageErreur(r.error, name), r.text);

    // Copies are released only inside their folder, whatever the path says.
    QTemporaryDir root;
    ChatDb::setRacine(root.path());
    const QString outside = write(root.path() + QStringLiteral("/garde.txt"), "à garder");
    const QString copy = runTask(CopieEnvoi::garder(outside, QStringLiteral("a/b:c.txt")));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFileInfo(copy).fileName().endsWith(QStringLiteral("_a_b_c.txt")));
    for (const QString &path :
         {outside, CopieEnvoi::dossier() + QStringLiteral("/../garde.txt"),
          CopieEnvoi::dossier() + QStringLiteral("x/../../garde.txt"), CopieEnvoi::dossier()})
        CopieEnvoi::liberer(path);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(copy));
    CopieEnvoi::liberer(copy);
    EXPECT_FALSE(QFileInfo::exists(copy));
    ChatDb::setRacine(QString());
}

class MediaSendTest : public ChatEngineFixture {
protected:
    QTemporaryDir files;
    void TearDown() override
    {
        runTask(BlobStore::instance().wipeAll());
        ChatEngineFixture::TearDown();
    }
    QString file(const QString &name, qint64 size)
    {
        return sized(files.path() + u'/' + name, size);
    }
    // The drive file as user 2 reads it in Node (tweetnacl opens the key and the name sealed for
    // them, Node's crypto the file): its name and content, none when something does not open.
    std::optional<std::pair<QString, QByteArray>> openedByPeer(std::int64_t fileId,
                                                               const test::ServiceTokens &t,
                                                               const QByteArray &peerPriv)
    {
        const auto rec = as(t, "GET", QStringLiteral("/drive/files/%1/").arg(fileId));
        if (rec.status != 200)
            return std::nullopt;
        const std::string myPub = E2eeHelper::x25519PublicKey(myPriv).toBase64().toStdString();
        const std::string priv = peerPriv.toBase64().toStdString();
        const auto node = [](const Json &ops) {
            return *parseJson(
                test::runNodePeer(test_support::kScripts + QStringLiteral("/chat_interop_peer.js"),
                                  toBytes(ops), test_support::kPeers));
        };
        const Json keys = node(Json::array({{{"op", "openEnvelope"},
                                             {"encrypted_group_key", rec.json["encrypted_key"]},
                                             {"nonce", rec.json["key_nonce"]},
                                             {"pub", myPub},
                                             {"priv", priv}},
                                            {{"op", "openEnvelope"},
                                             {"encrypted_group_key", rec.json["encrypted_name"]},
                                             {"nonce", rec.json["name_nonce"]},
                                             {"pub", myPub},
                                             {"priv", priv}}}));
        if (!keys[0].is_string() || !keys[1].is_string())
            return std::nullopt;
        const auto content = as(t, "GET", QStringLiteral("/drive/files/%1/content/").arg(fileId));
        const Json plain = node(Json::array({{{"op", "aesDecrypt"},
                                              {"data", content.body.toBase64().toStdString()},
                                              {"key", keys[0]},
                                              {"iv", rec.json["iv"]}}}));
        return std::pair{QString::fromUtf8(QByteArray::fromBase64(
                             QByteArray::fromStdString(keys[1].get<std::string>()))),
                         QByteArray::fromBase64(
                             QByteArray::fromStdString(plain[0]["plain"].get<std::string>()))};
    }
};

TEST_F(MediaSendTest, AlbumsUploadThenSendAndLargeFilesGoThroughTheDrive)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    MsgPtr first = runTask(room->sendText(QStringLiteral("Voici les pièces")));
    ASSERT_TRUE(waitUntil([&]() { return first->id > 0; }));
    QSignalSpy errors(&store, &ChatStore::errors);

    // Two photos, one large document, a caption and a reply.
    std::vector<Outgoing> list;
    for (const qint64 size : {1'000'000, 3'000'000}) {
        Outgoing o = runTask(MediaPrep::file(file(QStringLiteral("p%1.pdf").arg(size), size)));
        o.kind = MediaKind::image;
        list.push_back(o);
    }
    const QString big = runTask(CopieEnvoi::garder(file(QStringLiteral("gros.pdf"), 30'000'000),
                                                   QStringLiteral("gros.pdf")));
    list.push_back(runTask(MediaPrep::file(big, QStringLiteral("gros.pdf"))));
    ASSERT_TRUE(list.back().path);
    std::vector<double> progress;
    QMetaObject::Connection hook;
    hook = QObject::connect(room.get(), &ChatRoom::revisionChanged, [&]() {
        for (const MsgPtr &m : room->messages)
            if (m->content->as<AlbumContent>()) {
                QObject::disconnect(hook);
                QObject::connect(m.get(), &Msg::progressChanged,
                                 [&progress](double v) { progress.push_back(v); });
                return;
            }
    });
    runTask(room->sendMedia(list, QStringLiteral("Les plans"), first->id));

    const auto payloadOf = [&](const char *type) {
        for (const QString &t : peer->texts("got"))
            if (auto j = parseJson(t.toUtf8()); j && j->is_object() && j->value("t", "") == type)
                return *j;
        return Json();
    };
    ASSERT_TRUE(waitUntil([&]() { return !payloadOf("album").is_null(); }, 60000));
    EXPECT_EQ(payloadOf("album").value("c", ""), "Les plans");
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.25), progress.end());
    ASSERT_TRUE(waitUntil(
        [&]() {
            return std::count_if(room->messages.begin(), room->messages.end(),
                                 [](const MsgPtr &m) {
                                     return m->id > 0 && m->content->as<DriveFileContent>();
                                 })
                   == 1;
        },
        60000));
    MsgPtr album;
    MsgPtr drive;
    for (const MsgPtr &m : room->messages) {
        if (m->content->as<AlbumContent>())
            album = m;
        if (m->content->as<DriveFileContent>())
            drive = m;
    }
    ASSERT_TRUE(album && drive);
    EXPECT_EQ(album->replyToId, first->id);
    EXPECT_EQ(album->attachments.size(), 2);
    EXPECT_EQ(album->content->as<AlbumContent>()->items.size(), 2u);
    EXPECT_FALSE(drive->replyToId);
    const auto *d = drive->content->as<DriveFileContent>();
    EXPECT_EQ(d->name, QStringLiteral("gros.pdf"));
    EXPECT_EQ(d->size, 30'000'000);
    EXPECT_GT(d->fileId, 0);
    // The peer opens the drive file; the send copy is gone; nobody lacked a key.
    const test::ServiceTokens peerTokens = service->mintTokens(2);
    const auto opened = openedByPeer(d->fileId, peerTokens, peer->privateKey);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, QStringLiteral("gros.pdf"));
    EXPECT_EQ(opened->second.size(), 30'000'000);
    EXPECT_TRUE(opened->second.startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(big));
    EXPECT_EQ(errors.size(), 0);
}

TEST_F(MediaSendTest, DriveFailuresMarkTheMessageAndRetriesReuseTheUploadedFile)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    QSignalSpy errors(&store, &ChatStore::errors);
    const std::int64_t reply = 12345;

    // No room in the drive: the message fails with the missing amount.
    ASSERT_EQ(as(mine, "POST", QStringLiteral("/drive/quota/"), Json{{"bytes", 1'000'000}}).status,
              200);
    Outgoing o = runTask(MediaPrep::file(file(QStringLiteral("devis.pdf"), 27'000'000)));
    runTask(room->sendMedia({o}, std::nullopt, reply));
    ASSERT_EQ(room->messages.size(), 1u);
    MsgPtr m = room->messages.back();
    ASSERT_TRUE(waitUntil([&]() { return m->local == LocalState::failed; }));
    EXPECT_EQ(m->replyToId, reply);
    ASSERT_TRUE(m->localError);
    EXPECT_TRUE(m->localError->startsWith(QStringLiteral(
        "Pas assez de place dans le stockage de ton espace pour « devis.pdf » (il manque 25 Mo)")))
        << m->localError->toStdString();
    ASSERT_EQ(errors.size(), 1);

    // Room again, but the share fails once: failed; the retry shares the same file.
    ASSERT_EQ(
        as(mine, "POST", QStringLiteral("/drive/quota/"), Json{{"bytes", 100'000'000}}).status,
        200);
    service->addFault({{"kind", "refusal"},
                       {"method", "POST"},
                       {"path_prefix", "/drive/files/1/share/"},
                       {"status", 500},
                       {"body", {{"detail", "Partage en panne."}}}});
    runTask(room->retry(m));
    ASSERT_TRUE(waitUntil([&]() { return m->local == LocalState::failed && errors.size() == 2; }));
    EXPECT_TRUE(m->localError->startsWith(
        QStringLiteral("Envoi de « devis.pdf » vers le Drive impossible")));
    runTask(room->retry(m));
    ASSERT_TRUE(waitUntil([&]() { return m->id > 0; }));
    EXPECT_EQ(m->content->as<DriveFileContent>()->fileId, 1);
    EXPECT_EQ(as(mine, "GET", QStringLiteral("/drive/files/2/")).status, 404);
    ASSERT_TRUE(peer->waitFor("got"));
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(MediaSendTest, GroupMembersWithoutKeysGetTheFileAndAWarning)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    const auto created = as(mine, "POST", QStringLiteral("/chat/groups/"),
                            Json{{"name", "Chantier"}, {"member_ids", {2, 3}}});
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    const std::int64_t gid = created.json["id"].get<std::int64_t>();
    runTask(store.refreshGroup(gid));
    const auto peerPub = runTask(store.crypto.pubKey(2));
    ASSERT_TRUE(peerPub);
    std::map<std::int64_t, QString> members = {
        {1, E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(myPriv))},
        {2, E2eeHelper::toBase64(*peerPub)}};
    ASSERT_EQ(runTask(store.crypto.rotateGroupKey(gid, members)), 1);
    auto room = store.room(ConvKey::group(gid));
    runTask(room->open());
    QSignalSpy errors(&store, &ChatStore::errors);
    DriveFile f;
    const auto id = runTask(DriveService::instance().televerserFichier(
        file(QStringLiteral("plan.pdf"), 1000), QStringLiteral("plan.pdf"), std::nullopt,
        QStringLiteral("application/pdf"), {}));
    ASSERT_TRUE(id);
    f = runTask(DriveService::instance().fichier(*id));
    EXPECT_EQ(f.name, QStringLiteral("plan.pdf"));
    runTask(room->envoyerDepuisDrive(f, f.name));
    ASSERT_TRUE(peer->waitFor("group_got"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(),
              QStringLiteral("« plan.pdf » est envoyé, mais un destinataire n’a pas encore de clé "
                             "de chiffrement : il ne peut pas l’ouvrir."));
    const auto opened = openedByPeer(*id, service->mintTokens(2), peer->privateKey);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->first, QStringLiteral("plan.pdf"));
}

}  // namespace
}  // namespace brivo::chat
