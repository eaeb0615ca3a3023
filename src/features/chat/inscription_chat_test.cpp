// The chat feature's registration, as the app wires it, against the stand-in and a Node user.

#include "features/chat/inscription_chat.h"
#include "core/notifications/actions_notification.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "features/contrat/registre_app.h"

namespace brivo::chat {
namespace {

using test::runTask;
using test_support::ChatEngineFixture;

class InscriptionChatTest : public ChatEngineFixture {
protected:
    void TearDown() override
    {
        ActionsNotification::crochets().envoyerReponse = {};
        ChatEngineFixture::TearDown();
    }
};

// A reply typed in a desktop notification reaches the other person, sealed, once.
TEST_F(InscriptionChatTest, ANotificationReplyIsSentThroughTheChatEngine)
{
    auto peer = startPeer();
    startEngine();
    CrochetsApp crochets;
    RegistreApp registre(crochets);
    inscrire(registre);
    ASSERT_TRUE(ActionsNotification::crochets().envoyerReponse);

    service->reset();
    Json message = {{"type", "chat_message"},
                    {"conversation_type", "dm"},
                    {"conversation_id", 2},
                    {"actionIdentifier", "REPLY"},
                    {"userText", "Je regarde ça tout de suite"}};
    runTask(ActionsNotification::surAction(message));
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("Je regarde ça tout de suite")));
    EXPECT_EQ(logged("/chat/send/").size(), 1u);
    const auto read = logged("/chat/messages/mark-read/2/");
    EXPECT_EQ(read.size(), 1u) << "the conversation is read once the reply went";
}

}  // namespace
}  // namespace brivo::chat
