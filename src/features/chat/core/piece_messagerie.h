#pragma once

// Attachments found by name for the features outside the conversation screen, and the absolute
// addresses of the media and photo paths the service gives.

#include "features/chat/core/content.h"
#include "features/chat/core/conv_key.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace brivo::chat {

// Lower case, French accents folded, white space runs made one space, trimmed.
[[nodiscard]] QString _plat(const QString &text);

// The newest single-media file of the conversation whose name matches (the newest file when
// the search is empty), with its decrypted bytes; none when nothing matches or the bytes are
// unavailable. Failures of the store or the room reach the caller.
QCoro::Task<std::optional<std::pair<MediaItem, QByteArray>>> retrouverPieceMessagerie(
    ConvKey key, QString recherche);

[[nodiscard]] QString chatMediaUrl(const std::optional<QString> &path);
[[nodiscard]] std::optional<QString> chatPhotoUrl(const std::optional<QString> &path);

}  // namespace brivo::chat
