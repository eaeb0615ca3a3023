#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brivo {

// The glyph a tile carries itself: 24-unit path data, filled even-odd, with cut-outs removed
// and additions united.
struct DonneesGlyphe {
    QString trace;
    std::vector<QString> retraits;
    std::vector<QString> ajouts;
};

// The look of one module tile: its gradient (32-bit ARGB), its own glyph and its kind
// ("" glyph tile, "calendrier" date tile, "orbe" AI orb tile).
struct DonneesTuile {
    unsigned int haut = 0xFFB4B4BC;
    unsigned int bas = 0xFF6E6E78;
    std::optional<DonneesGlyphe> glyphe;
    QString genre;
};

// The tile table, in its order (58 keys).
[[nodiscard]] const std::vector<std::pair<QString, DonneesTuile>> &tuilesTable();
// Module key → glyph key of the icon table, for tiles whose glyph is named differently.
[[nodiscard]] const std::vector<std::pair<QString, QString>> &aliasTuiles();

}  // namespace brivo
