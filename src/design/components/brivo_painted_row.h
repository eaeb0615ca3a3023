#pragma once

#include <QCache>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

class QPainter;

namespace brivo {

// One row of a painted list in the look of BrivoListRow: a leading glyph, a title with a short
// trailing value, a subtitle, a status badge and a chevron. A plain value: rows are made when
// they are measured or painted, never kept per record.
struct BrivoPaintedRow {
    QString title;
    QString subtitle;
    QString trailingText;  // short value at the end of the title line
    std::optional<BrivoColor> titleColor;
    QString glyph;                        // 24-unit path data of a leading glyph
    std::optional<BrivoColor> glyphTile;  // the glyph then drawn white on a tile of this colour
    QString badge;
    BrivoTone badgeTone = BrivoTone::Neutral;
    bool chevron = false;
    bool dense = false;
    bool bold = false;
    int titleMaxLines = 1;
    int subtitleMaxLines = 1;

    // What assistive technologies read: the title, then the subtitle.
    [[nodiscard]] QString accessibleText() const;
};

// Measures and paints BrivoPaintedRow: fonts resolved once per theme, wrapped text lines kept
// in a small cache, so that painting a row does no text layout it has done before.
class BrivoRowPainter final {
public:
    static constexpr int kTileSize = 32;
    static constexpr int kGlyphSize = 20;

    // textScale: the screen's text scale (large text lifts the line limits).
    [[nodiscard]] int height(const BrivoPaintedRow &row, int width, const BrivoTokens &tokens,
                             double textScale = 1.0) const;
    void paint(QPainter &p, const BrivoPaintedRow &row, const QRect &rect,
               const BrivoTokens &tokens, double textScale = 1.0) const;

private:
    struct Fonts {
        QFont title, titleBold, trailing, subtitle, badge;
        double titleLine = 0, trailingLine = 0, subtitleLine = 0, badgeLine = 0;
        bool gras = false;
        QString family;
        bool valid = false;
    };
    struct Layout {
        int leading = 0;       // width of the leading part, gap included
        int trailing = 0;      // width of the badge and chevron, gaps included
        int trailingText = 0;  // width of the trailing value, gap included
        int textWidth = 0;
        QStringList title, subtitle;
        int height = 0;
    };
    const Fonts &fonts(const BrivoTokens &tokens) const;
    [[nodiscard]] Layout layout(const BrivoPaintedRow &row, int width, const BrivoTokens &tokens,
                                double textScale) const;
    [[nodiscard]] QStringList lines(const QString &text, const QFont &font, int width,
                                    int maxLines) const;

    mutable Fonts fonts_;
    mutable QCache<QString, QStringList> lines_{1024};
};

}  // namespace brivo
