#pragma once
// The workbook model: cell addresses, the read-only snapshot of a workbook kept in a
// collaborative document ("meta" → "__meta__" and one "cells" entry per stored cell), and
// the interface through which a workbook feeds its cells to the formula engine.

#include <nlohmann/json.hpp>

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace brivo {
class YDoc;
}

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

// An independent deep copy; integers stay integers and reals stay reals.
[[nodiscard]] Json copie(const Json &valeur);
// The two sheet entries of a new workbook, fresh on every call.
[[nodiscard]] Json feuillesParDefaut();

// A rectangle of cells, inclusive and 0-based.
struct Zone {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;

    // The (row, column) pairs of a zone, row by row, produced on demand.
    class Cases final {
    public:
        class iterator {
        public:
            using value_type = std::pair<int, int>;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(int ligne, int col, int c1, int c2)
                : ligne_(ligne), col_(col), c1_(c1), c2_(c2)
            {
            }
            value_type operator*() const { return {ligne_, col_}; }
            iterator &operator++();
            iterator operator++(int)
            {
                iterator avant = *this;
                ++*this;
                return avant;
            }
            bool operator==(const iterator &) const = default;

        private:
            int ligne_ = 0, col_ = 0, c1_ = 0, c2_ = 0;
        };
        Cases(int r1, int c1, int r2, int c2) : r1_(r1), c1_(c1), r2_(r2), c2_(c2) {}
        [[nodiscard]] iterator begin() const;
        [[nodiscard]] iterator end() const;

    private:
        int r1_, c1_, r2_, c2_;
    };

    static Zone de(int ra, int ca, int rb, int cb);
    [[nodiscard]] QString libelle() const;
    [[nodiscard]] Cases cases() const { return Cases(r1, c1, r2, c2); }
    [[nodiscard]] std::size_t hashCode() const;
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
        const std::function<void(const QString &feuille, int ligne, int col, const Json &cellule)>
            &fn) const = 0;
};

// One sheet entry of the workbook meta. Getters read the entry each time and hand out
// copies; values of the wrong JSON type read as the default.
class Feuille final {
public:
    explicit Feuille(Json json) : json_(std::move(json)) {}

    [[nodiscard]] const Json &json() const { return json_; }
    [[nodiscard]] QString id() const;
    [[nodiscard]] QString nom() const;
    [[nodiscard]] int ordre() const;
    [[nodiscard]] int lignes() const;
    [[nodiscard]] int colonnes() const;
    [[nodiscard]] Json config() const;
    [[nodiscard]] Json _sous(const char *cle) const;
    [[nodiscard]] Json lignesCachees() const { return _sous("rowhidden"); }
    [[nodiscard]] Json colonnesCachees() const { return _sous("colhidden"); }
    [[nodiscard]] bool ligneCachee(int ligne) const;
    [[nodiscard]] bool colonneCachee(int colonne) const;
    [[nodiscard]] Json hauteurs() const { return _sous("rowlen"); }
    [[nodiscard]] Json largeurs() const { return _sous("columnlen"); }
    [[nodiscard]] double hauteurLigne(int ligne) const;
    [[nodiscard]] double largeurColonne(int colonne) const;
    [[nodiscard]] Json fusions() const { return _sous("merge"); }
    [[nodiscard]] Json bordures() const;
    [[nodiscard]] Json validations() const;
    [[nodiscard]] Json miseEnFormeConditionnelle() const;
    [[nodiscard]] std::optional<Json> filtre() const;
    [[nodiscard]] Json graphiques() const;
    // (frozen rows, frozen columns).
    [[nodiscard]] std::pair<int, int> fige() const;

private:
    Json json_;
};

// A read-only snapshot of the workbook in a document. A change of the document gives a new
// snapshot through lire().
class Classeur final : public SourceClasseur {
public:
    using CellulesFeuille = std::map<std::pair<int, int>, Json>;

    Classeur() = default;
    [[nodiscard]] static Classeur lire(YDoc &document);
    // The same from the JSON of the two roots, as the document reads them.
    [[nodiscard]] static Classeur depuisJson(const Json &racineMeta, const Json &racineCellules);

    [[nodiscard]] const Json &meta() const { return meta_; }
    [[nodiscard]] const std::vector<Feuille> &listeFeuilles() const { return feuilles_; }
    [[nodiscard]] const std::map<QString, CellulesFeuille> &cellules() const { return cellules_; }

    // The snapshot's own map: copy it before changing it.
    [[nodiscard]] const Json *cellule(const QString &feuille, int ligne, int colonne) const;
    [[nodiscard]] const Feuille *feuille(const QString &id) const;
    [[nodiscard]] const Feuille *feuilleNommee(const QString &nom) const;
    [[nodiscard]] QString feuilleActive() const;
    // (1 + largest row, 1 + largest column) of the stored cells; (0, 0) without any.
    [[nodiscard]] std::pair<int, int> etendue(const QString &feuille) const;

    [[nodiscard]] std::vector<FeuilleSource> feuilles() const override;
    // Listed sheets first, in tab order, then sheets missing from the meta; row by row.
    void pourChaqueCellule(const std::function<void(const QString &feuille, int ligne, int col,
                                                    const Json &cellule)> &fn) const override;

private:
    Json meta_ = Json::object();
    std::vector<Feuille> feuilles_;
    std::map<QString, CellulesFeuille> cellules_;
};

}  // namespace brivo::editors::sheets

template <>
struct std::hash<brivo::editors::sheets::Zone> {
    std::size_t operator()(const brivo::editors::sheets::Zone &zone) const noexcept
    {
        return zone.hashCode();
    }
};
