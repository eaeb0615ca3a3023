#pragma once

// Rows of the vault's lists (folders, entries), painted: a tile with the glyph, a title and a
// subtitle; no widget per row, so that a folder of thousands of entries opens at once.

#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_painted_row.h"

#include <vector>

class QLayout;

namespace brivo::vault {

class LignesCoffre final : public BrivoPaintedListModel {
    Q_OBJECT
public:
    using BrivoPaintedListModel::BrivoPaintedListModel;
    void setLignes(std::vector<BrivoPaintedRow> lignes);
    [[nodiscard]] const std::vector<BrivoPaintedRow> &lignes() const { return lignes_; }

    [[nodiscard]] int count() const override { return int(lignes_.size()); }
    [[nodiscard]] int heightFor(int row, int width) const override;
    void paint(QPainter &p, const BrivoPaintedRowState &state,
               const BrivoTokens &tokens) const override;
    [[nodiscard]] QString accessibleText(int row) const override;

private:
    std::vector<BrivoPaintedRow> lignes_;
    BrivoRowPainter peintre_;
};

// Placeholder rows with avatars while a list loads.
[[nodiscard]] QWidget *squelettesCoffre(int n);
// A line of small muted text after a padlock.
[[nodiscard]] QWidget *ligneCadenas(const QString &texte);

// Empties a screen's layout (the widgets go after the current event).
void viderCoffre(QLayout *layout);
// A page body whose column of widgets is centred at most 720 wide.
[[nodiscard]] QWidget *corpsCoffre(const std::vector<QWidget *> &widgets);

// The list of rows on a card, the way the vault's screens show them.
[[nodiscard]] BrivoPaintedList *listeCoffre(LignesCoffre *modele, QWidget *parent = nullptr);

}  // namespace brivo::vault
