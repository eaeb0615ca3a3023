#pragma once

// What the conversation screen derives from the room without drawing: the entry list (messages
// with their group flags, day-and-time separators, the unread separator), and the small texts
// and rules of the bubble (colours, sizes, details line, header line, subtitles).

#include "features/chat/core/msg.h"

#include <QColor>
#include <QDate>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brivo {
struct BrivoTokens;
}

namespace brivo::chat {
class ConvSummary;
class ChatStore;
}  // namespace brivo::chat

namespace brivo::conversation {

using chat::MsgPtr;

struct Entree {
    enum Kind { message, date, nonLus };
    Kind kind = message;
    MsgPtr msg;  // message
    bool debutGroupe = false;
    bool finGroupe = false;
    chat::ChatTime time;     // date
    std::int64_t count = 0;  // nonLus
};

// The entries of the room's messages (chronological), oldest first: a separator stands before
// the first message of a day and after an hour of silence; the unread separator before the
// first unread message.
[[nodiscard]] std::vector<Entree> construireEntrees(const std::vector<MsgPtr> &messages,
                                                    std::optional<std::int64_t> unreadSeparatorId,
                                                    std::int64_t unreadAtOpen);
[[nodiscard]] bool sameGroup(const chat::Msg &a, const chat::Msg &b);
// My newest message of kind "user" that an agent did not post.
[[nodiscard]] MsgPtr dernierAMoi(const std::vector<MsgPtr> &messages, std::int64_t myId);
[[nodiscard]] const chat::AgentSignature *agentDe(const chat::Msg &m);

// "Aujourd’hui 14:05", "Hier 09:00", "Mardi 10:00", "mer. 3 juin 10:00", "3 juin 2025 10:00";
// days count between local calendar dates.
[[nodiscard]] QString dateChipLabel(const QDateTime &t, const QDate &today);
[[nodiscard]] QString unreadDividerText(std::int64_t count);

struct BubbleColors {
    QColor background, text, accent;
};
[[nodiscard]] BubbleColors bubbleColors(const BrivoTokens &tokens, bool mine,
                                        std::optional<std::uint32_t> preference = std::nullopt);
[[nodiscard]] QColor senderColor(std::int64_t id);
[[nodiscard]] QSize tailleSelonAspect(std::optional<double> ratio, double maxWidth);
[[nodiscard]] QSize tailleVisuel(const chat::MediaItem &item, double maxWidth);

struct Radii {
    double topLeft, topRight, bottomRight, bottomLeft;
    bool operator==(const Radii &) const = default;
};
[[nodiscard]] Radii cornerRadii(bool mine, bool debutGroupe, bool finGroupe);

[[nodiscard]] QString cochesLibelle(const chat::Msg &m);
[[nodiscard]] bool detailsEtat(const chat::Msg &m, bool mine, bool dernierMien);
[[nodiscard]] bool detailsVisible(const chat::Msg &m, bool mine, bool dernierMien);
// "Échec de l’envoi", "Envoi…", "Vu", "Écouté", "Distribué" or "Envoyé".
[[nodiscard]] QString detailsEtatTexte(const chat::Msg &m);

using NameOf = std::function<QString(std::int64_t)>;
// The reply or forward sentence above a bubble, or the sender's name in a group; empty: none.
struct EnTete {
    QString text;
    bool forwarded = false;
    bool senderName = false;
};
[[nodiscard]] EnTete enTete(const chat::Msg &m, bool mine, bool debutGroupe, bool isGroup,
                            std::int64_t myId, const NameOf &name);

// Header subtitles.
[[nodiscard]] QString quand(const QDateTime &t, const QDateTime &now);
[[nodiscard]] QString sousTitreGeneral(const chat::ConvSummary &s);
[[nodiscard]] QString presenceLine(const chat::ConvSummary &s, const chat::ChatStore &store,
                                   const QDateTime &now);

}  // namespace brivo::conversation
