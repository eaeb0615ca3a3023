#pragma once
// Cell addresses of the workbook model and the interface through which a workbook feeds
// its cells to the formula engine.

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace brivo::editors::sheets {

using Json = nlohmann::ordered_json;

// 0 -> "A", 25 -> "Z", 26 -> "AA"; "" for a negative column.
[[nodiscard]] QString lettresColonne(int colonne);
// "A" -> 0, "aa" -> 26; validates nothing.
[[nodiscard]] int indexColonne(const QString &lettres);
// (9, 2) -> "C10".
[[nodiscard]] QString adresse(int ligne, int colonne);
// " $B$3 " -> (2, 1); nothing for "B" or "A0".
[[nodiscard]] std::optional<std::pair<int, int>> lireAdresse(const QString &texte);
// "c:" + sheet id + ":" + row + ":" + column.
[[nodiscard]] QString cleCellule(const QString &feuille, int ligne, int colonne);
[[nodiscard]] std::optional<std::tuple<QString, int, int>> lireCleCellule(const QString &cle);

// A rectangle of cells, inclusive and 0-based.
struct Zone {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    static Zone de(int ra, int ca, int rb, int cb);
    [[nodiscard]] QString libelle() const;
    bool operator==(const Zone &) const = default;
};

// What the engine reads of a workbook: its sheets (id and name, in order) and its stored
// cell maps. The workbook over the collaborative document implements it.
class SourceClasseur {
public:
    struct FeuilleSource {
        QString id;
        QString nom;
    };
    virtual ~SourceClasseur() = default;
    [[nodiscard]] virtual std::vector<FeuilleSource> feuilles() const = 0;
    // Calls fn for every stored cell map, in the workbook's order.
    virtual void pourChaqueCellule(
        const std::function<void(const QString &feuille, int ligne, int col, const Json &cellule)> &fn)
        const = 0;
};

}  // namespace brivo::editors::sheets
