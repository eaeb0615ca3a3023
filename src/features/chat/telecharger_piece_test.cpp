#include "features/chat/telecharger_piece.h"

#include "core/medias/medias_systeme.h"
#include "design/components/brivo_toast.h"
#include "design/kit/window_root.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "features/chat/core/media_prep.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test_support::ChatEngineFixture;

class TelechargerPieceTest : public ChatEngineFixture {
protected:
    WindowRoot window;
    QTemporaryDir files;
    std::vector<std::pair<QString, QByteArray>> opened;

    void SetUp() override
    {
        ChatEngineFixture::SetUp();
        window.resize(800, 600);
        window.show();
        MediasSysteme::setOuvreur([this](const QString &path, const std::optional<QString> &) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            opened.emplace_back(path, f.readAll());
            return true;
        });
    }
    void TearDown() override
    {
        MediasSysteme::setOuvreur({});
        runTask(BlobStore::instance().wipeAll());
        ChatEngineFixture::TearDown();
    }
    QStringList toasts() const
    {
        QStringList out;
        for (BrivoToast *t : window.findChildren<BrivoToast *>())
            out << t->message();
        return out;
    }
    static QVariantMap dm(std::int64_t id, const QString &recherche)
    {
        return {{QStringLiteral("conversation"),
                 QVariantMap{{QStringLiteral("id"), qlonglong(id)},
                             {QStringLiteral("genre"), QStringLiteral("dm")}}},
                {QStringLiteral("recherche"), recherche}};
    }
};

TEST_F(TelechargerPieceTest, AFileFoundIsOpenedFromAPrivateCopyElseAToastSaysWhy)
{
    auto peer = startPeer();
    startEngine();
    auto room = ChatStore::instance().room(ConvKey::dm(2));
    runTask(room->open());
    const QString path = files.path() + QStringLiteral("/devis_final.pdf");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("%PDF-1.4 le devis");
    f.close();
    runTask(room->sendMedia({runTask(MediaPrep::file(path))}));
    ASSERT_TRUE(test::waitUntil([&]() { return room->messages.back()->id > 0; }));

    // No conversation: nothing at all.
    runTask(telechargerPieceMessagerie(&window, {}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(toasts().isEmpty());

    runTask(telechargerPieceMessagerie(&window, dm(2, QStringLiteral("DEVIS_final"))));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, QByteArray("%PDF-1.4 le devis"));
    EXPECT_TRUE(opened[0].first.startsWith(BlobStore::dossierTemporaire()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(opened[0].first).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(opened[0].first).absolutePath()).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A space does not match an underscore; an empty search in a conversation without files.
    runTask(telechargerPieceMessagerie(&window, dm(2, QStringLiteral("devis final"))));
    EXPECT_TRUE(toasts().contains(
        QStringLiteral("« devis final » est introuvable dans cette conversation.")));
    runTask(telechargerPieceMessagerie(&window, dm(3, QString())));
    EXPECT_TRUE(toasts().contains(kAucunFichier)) << toasts().join(u'|').toStdString();
    EXPECT_EQ(opened.size(), 1u);

    // Locked keys: a toast, no lookup.
    E2eeKeyService::lock();
    runTask(telechargerPieceMessagerie(&window, dm(2, QString())));
    EXPECT_TRUE(toasts().contains(kDeverrouiller));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace brivo::chat
