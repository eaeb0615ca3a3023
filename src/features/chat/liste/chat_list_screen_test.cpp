#include "features/chat/liste/chat_list_screen.h"
#include "design/theme/brivo_theme.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/liste/inscription_liste.h"
#include "features/chat/liste/ligne_discussion.h"
#include "features/contrat/registre_app.h"

#include "design/components/brivo_painted_list.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace brivo::chat::liste {
namespace {

// Demo-like conversations put straight in the engine's summaries.
void remplir()
{
    ChatStore &store = ChatStore::instance();
    const std::int64_t maintenant = QDateTime::currentMSecsSinceEpoch();
    auto s = store.summary(ConvKey::dm(11), QStringLiteral("Léa Martin"));
    s->lastMessageTime = ChatTime::fromMs(maintenant - 60'000);
    s->unreadCount = 3;
    s->email = QStringLiteral("lea.martin@brivo-demo.fr");
    s = store.summary(ConvKey::group(12), QStringLiteral("Équipe produit"));
    s->lastMessageTime = ChatTime::fromMs(maintenant - 86'400'000);
    s->unreadCount = 120;
    s->memberCount = 6;
    s->pinnedAt = ChatTime::fromMs(1);
    s = store.summary(ConvKey::dm(13), QStringLiteral("Paul Durand"));
    s->lastMessageTime = ChatTime::fromMs(maintenant - 3 * 86'400'000LL);
    s->draft = QStringLiteral("Je t’envoie le devis\ndemain matin");
    s = store.summary(ConvKey::dm(14), QStringLiteral("Sans clé"));
    s->lastMessageTime = ChatTime::fromMs(maintenant - 10 * 86'400'000LL);
    s->hasCrypto = false;
    s->markedUnread = true;
}

class ChatListScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        remplir();
        RegistreApp r;
        inscrire(r);
    }
};

TEST_F(ChatListScreenTest, WideLayoutOpensInPaneAndStepsWithArrows)
{
    ChatListScreen ecran({});
    ecran.resize(1400, 800);
    ecran.disposer(1400);
    ASSERT_TRUE(ecran.large());
    EXPECT_EQ(ecran.modele()->count(), 4);
    // Pinned group first.
    EXPECT_EQ(ecran.modele()->ligne(0)->key, ConvKey::group(12));
    EXPECT_EQ(ecran.sousTitre(), "3 non lues");

    QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(ecran.liste(), &bas);
    EXPECT_EQ(ecran.voletConversation(), ConvKey::group(12));
    QApplication::sendEvent(ecran.liste(), &bas);
    QApplication::sendEvent(ecran.liste(), &bas);
    QApplication::sendEvent(ecran.liste(), &bas);  // the one without a key is skipped
    EXPECT_EQ(ecran.voletConversation(), ConvKey::dm(13));
    const int g = ecran.generation();
    ecran.ouvrir(ConvKey::dm(13));  // the same conversation again: a fresh pane
    EXPECT_EQ(ecran.generation(), g + 1);
    EXPECT_EQ(ecran.volet()->objectName(), QStringLiteral("volet-dm:13-%1").arg(g + 1));
    // Without a key, nothing opens.
    ecran.ouvrir(ConvKey::dm(14));
    EXPECT_EQ(ecran.voletConversation(), ConvKey::dm(13));

    // Narrow again: the pane goes, its conversation stays.
    ecran.resize(900, 800);
    ecran.disposer(900);
    EXPECT_FALSE(ecran.large());
    EXPECT_EQ(ecran.voletConversation(), ConvKey::dm(13));
}

TEST_F(ChatListScreenTest, FiltersAndScreenshots)
{
    ChatListScreen ecran({});
    ecran.resize(900, 700);
    ecran.disposer(900);
    ecran.setFiltre(Filtre::groupes);
    EXPECT_EQ(ecran.modele()->count(), 1);
    ecran.setFiltre(Filtre::favoris);
    EXPECT_EQ(ecran.modele()->count(), 0);
    ecran.setFiltre(Filtre::tous);

    const QString dossier = qEnvironmentVariable("BRIVO_CAPTURES");
    if (dossier.isEmpty())
        return;
    for (const auto &[nom, clair] : {std::pair{"clair", true}, std::pair{"sombre", false}}) {
        BrivoTheme::instance().setTokens(
            BrivoTokens::fallback(clair ? Brightness::Light : Brightness::Dark));
        for (const int largeur : {900, 1400}) {
            ChatListScreen e({});
            e.resize(largeur, 760);
            e.disposer(largeur);
            if (e.large())
                e.ouvrir(ConvKey::dm(11));
            e.grab().save(QDir(dossier).filePath(
                QStringLiteral("liste-%1-%2.png").arg(QString::fromLatin1(nom)).arg(largeur)));
        }
    }
}

}  // namespace
}  // namespace brivo::chat::liste
