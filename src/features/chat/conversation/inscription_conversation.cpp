#include "features/chat/conversation/inscription_conversation.h"

#include "features/chat/conversation/room_screen.h"
#include "features/contrat/registre_app.h"

namespace brivo::conversation {

void inscrire(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::RoomScreen, [](const RouteContext &c) -> QWidget * {
        const std::int64_t id = c.intId();
        const chat::ConvKey key = c.path.startsWith(QLatin1String("/groupe/"))
                                      ? chat::ConvKey::group(id)
                                      : chat::ConvKey::dm(id);
        return new RoomScreen(key, c.flagQuery(QStringLiteral("repondre")),
                              c.intQuery(QStringLiteral("message")));
    });
}

}  // namespace brivo::conversation
