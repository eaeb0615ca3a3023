#pragma once

#include <QString>

#include "core/channels/channel_value.h"

class QMimeData;

namespace brivo::runner {

inline const QString kNomImageCollee = QStringLiteral("Image collée.png");

// The files on the clipboard as maps "chemin", "nom", "temporaire": the user's files in their
// order (folders and missing files left out); else, for an image without text, one PNG
// written into dossier (a private folder). Every failure gives the empty list.
[[nodiscard]] ChannelList fichiersDuPressePapiers(const QMimeData *donnees, const QString &dossier);
// The same for the desktop clipboard, with pasted images in the private folder "colles".
[[nodiscard]] ChannelList fichiersDuPressePapiers();

}  // namespace brivo::runner
