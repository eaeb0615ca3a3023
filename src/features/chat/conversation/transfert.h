#pragma once

// Forwarding: the target picker (at most five conversations) and the sending of the messages
// as new forwarded payloads, sealed anew for each target by the engine.

#include "features/chat/core/conv_key.h"
#include "features/chat/core/msg.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace brivo::chat {
class ChatStore;
}

namespace brivo::conversation {

inline constexpr int kMaxCibles = 5;
inline const QString kCinqAuPlus = QStringLiteral("5 conversations au plus");

// The chosen conversations, or none when dismissed.
QCoro::Task<std::optional<std::vector<chat::ConvKey>>> pickForwardTargets(
    QWidget *context, QString titre = QStringLiteral("Transférer à…"));

// Messages handed to the engine (oldest first, for each target in order).
QCoro::Task<int> forwardMessages(std::vector<chat::MsgPtr> messages,
                                 std::vector<chat::ConvKey> targets);

// The conversations a picker offers for a query: list order, then the archived ones.
struct CibleTransfert {
    chat::ConvKey key;
    QString title;
    QString subtitle;
};
[[nodiscard]] std::vector<CibleTransfert> ciblesTransfert(const chat::ChatStore &store,
                                                          const QString &query);

}  // namespace brivo::conversation
