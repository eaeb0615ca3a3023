#pragma once

#include <QString>

#include "core/channels/method_channel.h"

namespace brivo::runner {

class LectureMpris;

// Runner's side of "brivo/medias": previews of local files and a video window, each answering
// when it closes; the now-playing entry goes to the MPRIS player, whose commands come back to
// App as "commande".
class CanalMedias final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/medias");

    // Installs the handler and creates the MPRIS player on the session bus (process lifetime).
    static void enregistrer(BinaryMessenger *messagerie);
    // The same on a given player (tests).
    static void installer(MethodChannel canal, LectureMpris *lecture);
};

}  // namespace brivo::runner
