#pragma once

// The composer's text rules apart from any widget: mention tokens and names, the "@" being
// typed, the suggestion matching, the mentions sent, the blocking notice and what Enter does.

#include "core/json/brivo_json.h"
#include "features/chat/core/conv_summary.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace brivo::chat::composer {

using Noms = QHash<QString, std::int64_t>;  // display name -> user id

// "@Name" to "@[id]" for the names of the map, the longest names first.
[[nodiscard]] QString versJetons(const QString &texte, const Noms &noms);
// "@[id]" to "@Name" with the given display names, recording each name in the map.
[[nodiscard]] QString versNoms(const QString &texte,
                               const std::function<QString(std::int64_t)> &nomDe, Noms &noms);

// The characters typed after an "@" at the start or after white space, up to the caret; none
// when the text before the caret does not end with such a mention.
[[nodiscard]] std::optional<QString> mentionEnCours(const QString &avantCurseur);
// Lower case without French accents and ligatures, for comparing names.
[[nodiscard]] QString plier(const QString &texte);

// The member suggestions for a query: "tous" first in a group when it fits, then at most five
// members other than me whose name contains the query. Direct conversations have none.
inline constexpr std::int64_t kTous = -1;
[[nodiscard]] std::vector<Member> suggestions(const ConvSummary &s, const QString &requete,
                                              std::int64_t moi);

// The text with a mention of name put in place of the "@…" before the caret, and the new caret.
struct Insertion {
    QString texte;
    int curseur = 0;
};
[[nodiscard]] Insertion insererMention(const QString &texte, int curseur, const QString &nom);

// The mentions sent with a text: the user ids of its tokens, and "tous" in a group.
[[nodiscard]] std::vector<Json> mentionsAEnvoyer(const QString &texte, bool groupe);

// The notice that replaces the bar, none when the user may write.
[[nodiscard]] std::optional<QString> blocage(const ConvSummary &s, std::int64_t moi);

enum class Entree { sautDeLigne, laisserAuChamp, completerMention, envoyer, avaler };
// What Enter does: Ctrl/Meta inserts a line break, Shift/Alt or a composition is left to the
// field, open suggestions take it, else it sends; repeats send nothing.
[[nodiscard]] Entree toucheEntree(Qt::KeyboardModifiers mods, bool composition, bool repetition,
                                  bool suggestionsOuvertes, bool mentionComplete);

}  // namespace brivo::chat::composer
