#include "features/chat/inscription_chat.h"

#include "core/notifications/actions_notification.h"
#include "features/chat/core/chat_prefs.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/notification_reply.h"
#include "features/chat/liste/inscription_liste.h"
#include "features/contrat/registre_app.h"

namespace brivo::chat {

void inscrire(RegistreApp &registre)
{
    ChatSounds::installer();
    CiblesActions &actions = registre.crochets().actions;
    actions.conversations = []() {
        std::vector<ConversationResume> out;
        for (const SummaryPtr &s : ChatStore::instance().conversations())
            out.push_back({s->title, s->key.id, s->key.isGroup(), s->archived});
        return out;
    };
    actions.brouillon = [](ConversationResume conversation, QString texte) -> QCoro::Task<void> {
        const ConvKey key =
            conversation.groupe ? ConvKey::group(conversation.id) : ConvKey::dm(conversation.id);
        co_await ChatStore::instance().saveDraft(key, std::move(texte));
    };
    // A reply typed in a notification: sealed and sent on the notification's own server.
    ActionsNotification::crochets().envoyerReponse = [](std::int64_t conversation, bool groupe,
                                                        QStringList hotes,
                                                        QString texte) -> QCoro::Task<bool> {
        if (hotes.isEmpty()) {
            const bool envoye =
                co_await ReponseNotification::envoyer(conversation, groupe, std::move(texte));
            co_return envoye;
        }
        const bool envoye = co_await ReponseNotification::envoyerSurInstance(
            conversation, groupe, std::move(hotes), std::move(texte));
        co_return envoye;
    };
    liste::inscrire(registre);
}

}  // namespace brivo::chat
