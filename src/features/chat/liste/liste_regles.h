#pragma once

// The rules of the conversation list, apart from any widget: which rows show in which order
// for a filter and a search, the list time format, the unread marker, the column width and
// when the list sits beside the open conversation.

#include "features/chat/core/conv_summary.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace brivo::chat::liste {

enum class Filtre { tous, nonLus, groupes, favoris, travail };

struct OngletFiltre {
    Filtre filtre;
    QString libelle;
};
// The filter tabs in order; "Au travail" only when shown (agents at work or filter chosen).
[[nodiscard]] std::vector<OngletFiltre> ongletsFiltres(bool avecTravail);

[[nodiscard]] bool nonLu(const ConvSummary &s);

struct Lignes {
    std::vector<SummaryPtr> lignes;    // pinned first, then newest first
    std::vector<SummaryPtr> visibles;  // candidates, in the keyboard stepping order
};
// The rows for the current conversations and the archived ones (main list: archived rows
// join only a search). Général channels are left out.
[[nodiscard]] Lignes lignesListe(const std::vector<SummaryPtr> &courantes,
                                 const std::vector<SummaryPtr> &archivees, Filtre filtre,
                                 const QString &recherche);

// The list time: hours and minutes today, "Hier", the weekday within six days (and for a
// time in the future), else dd/MM/yy. Days are calendar days in local time.
[[nodiscard]] QString heureListe(const QDateTime &t, const QDateTime &maintenant);
// The unread pill's text: the count, "99+" from 100.
[[nodiscard]] QString texteBadge(std::int64_t nonLus);
// The column header's subtitle: "1 non lue", "2 non lues", empty for none.
[[nodiscard]] QString sousTitreNonLues(int n);
[[nodiscard]] int nonLuesHorsArchives(const std::vector<SummaryPtr> &conversations);

inline constexpr int kLargeurFenetreLarge = 1100;
inline constexpr int kLargeurVueLarge = 700;
inline constexpr int kLargeurPageMax = 720;
// The list beside the conversation: a window over 1100 points and a view of 700 or more.
[[nodiscard]] bool estLarge(int largeurFenetre, int largeurVue, bool archivees);
// The column: 38 % of the view, clamped to 320..420.
[[nodiscard]] int largeurColonne(int largeurVue);

// The conversations the arrow keys step through (groups, and direct ones with a key), and the
// next one from the current key; none when the step changes nothing.
[[nodiscard]] std::optional<ConvKey> pas(const std::vector<SummaryPtr> &visibles,
                                         std::optional<ConvKey> courante, int sens);

// The one-line preview of a row: typing, draft, no message yet, or the last message.
struct Apercu {
    enum class Sorte { saisie, brouillon, vide, message };
    Sorte sorte = Sorte::vide;
    QString texte;
    bool coches = false;  // my own message: ticks before the text
    bool italique = false;
};
[[nodiscard]] Apercu apercu(const ConvSummary &s, std::int64_t moi,
                            const std::function<QString(std::int64_t)> &nomDe);

// The quick actions of a row, with their labels for its state; and the state each one sends.
struct ActionLigne {
    QString code;
    QString libelle;
};
[[nodiscard]] std::vector<ActionLigne> actionsLigne(const ConvSummary &s);
[[nodiscard]] std::optional<Json> etatPour(const ConvSummary &s, const QString &code);

}  // namespace brivo::chat::liste
