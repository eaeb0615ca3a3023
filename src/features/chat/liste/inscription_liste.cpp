#include "features/chat/liste/inscription_liste.h"

#include "features/chat/liste/chat_list_screen.h"
#include "features/contrat/registre_app.h"

#ifdef BRIVO_AVEC_CONVERSATION
#include "features/chat/conversation/room_screen.h"
#endif

namespace brivo::chat::liste {

void inscrire(RegistreApp &registre)
{
#ifdef BRIVO_AVEC_CONVERSATION
    ChatListScreen::fabriqueSalle() = [](ConvKey key, std::optional<std::int64_t> message) {
        return new conversation::RoomScreen(key, false, message);
    };
#endif
    registre.ecranRoute(ecrans::MessagingTab,
                        [](const RouteContext &) -> QWidget * { return new ChatListScreen({}); });
    registre.ecranRoute(ecrans::ChatListScreen, [](const RouteContext &) -> QWidget * {
        return new ChatListScreen({.pagePropre = true});
    });
}

}  // namespace brivo::chat::liste
