#include "core/realtime/stand_in_session_test_support.h"
#include "design/components/brivo_list_row.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/liste/reglages_messagerie.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::chat::liste {
namespace {

TEST(ReglagesMessagerie, SizesKeepTheirDecimalPointAndCountOnlyFiles)
{
    EXPECT_EQ(tailleMo(0), "0.0 Mo");
    EXPECT_EQ(tailleMo(12'897'484), "12.3 Mo");
    EXPECT_EQ(tailleMo(1'048'576), "1.0 Mo");
    QTemporaryDir d;
    EXPECT_EQ(tailleDossier(d.filePath("absent")), 0);
    QDir(d.path()).mkpath("a/b");
    QFile f(d.filePath("a/b/x.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000, 'x'));
    f.close();
    QFile::link(d.filePath("a/b/x.bin"), d.filePath("lien"));
    EXPECT_EQ(tailleDossier(d.path()), 1000);
}

class ReglagesServiceTest : public test::StandInSessionFixture {};

// A refused privacy change puts the switch back and says why; an accepted one stays.
TEST_F(ReglagesServiceTest, PrivacySwitchRollsBackWhenTheServiceRefuses)
{
    ChatSettingsScreen ecran;
    ASSERT_TRUE(ecran.ligneAccuses()->interrupteur()->value());
    test::runTask(ecran.basculer(QStringLiteral("hide_read_receipts"), false));
    EXPECT_TRUE(ChatStore::instance().privacy().value(QStringLiteral("hide_read_receipts")));
    EXPECT_FALSE(ecran.ligneAccuses()->interrupteur()->value());

    service->addFault({{"kind", "refusal"},
                       {"times", 2},
                       {"status", 500},
                       {"body", {{"detail", "Réglage indisponible."}}},
                       {"path_prefix", "/chat/settings/"}});
    test::runTask(ecran.basculer(QStringLiteral("hide_read_receipts"), true));
    EXPECT_TRUE(ChatStore::instance().privacy().value(QStringLiteral("hide_read_receipts")));
    EXPECT_FALSE(ecran.ligneAccuses()->interrupteur()->value());
    test::runTask(
        ChatStore::instance().changerConfidentialite(QStringLiteral("hide_last_seen"), true));
    EXPECT_FALSE(ChatStore::instance().privacy().contains(QStringLiteral("hide_last_seen")));
}

}  // namespace
}  // namespace brivo::chat::liste
