#include "features/chat/inscription_chat.h"

#include "features/chat/core/chat_store.h"
#include "features/chat/liste/inscription_liste.h"
#include "features/contrat/registre_app.h"

namespace brivo::chat {

void inscrire(RegistreApp &registre)
{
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
    liste::inscrire(registre);
}

}  // namespace brivo::chat
