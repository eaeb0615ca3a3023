#include "design/components/brivo_painted_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "design/components/brivo_kit_glyphs.h"
#include "design/kit/texte_lignes.h"

namespace brivo {

namespace {

constexpr int kSide = 16;
constexpr int kChevron = 14;
constexpr int kTrailingTextMax = 120;

int ceilInt(double v) { return int(std::ceil(v)); }

}  // namespace

QString BrivoPaintedRow::accessibleText() const
{
    return subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle;
}

const BrivoRowPainter::Fonts &BrivoRowPainter::fonts(const BrivoTokens &tokens) const
{
    if (fonts_.valid && fonts_.gras == tokens.gras && fonts_.family == tokens.base.fontText)
        return fonts_;
    const BrivoType type(tokens);
    const BrivoTextStyle title = type.body(std::nullopt, 0.96, 600, 1.3);
    const BrivoTextStyle titleBold = type.body(std::nullopt, 0.96, 700, 1.3);
    const BrivoTextStyle trailing = type.body(std::nullopt, 0.75);
    const BrivoTextStyle subtitle = type.body(std::nullopt, 0.85, 400, 1.35);
    const BrivoTextStyle badge = type.body(std::nullopt, 0.72, 600, 1.5);
    fonts_ =
        Fonts{title.font(),       titleBold.font(),   trailing.font(),       subtitle.font(),
              badge.font(),       title.lineHeight(), trailing.lineHeight(), subtitle.lineHeight(),
              badge.lineHeight(), tokens.gras,        tokens.base.fontText,  true};
    lines_.clear();
    return fonts_;
}

QStringList BrivoRowPainter::lines(const QString &text, const QFont &font, int width,
                                   int maxLines) const
{
    const QString key = font.key() + QChar(0x1f) + QString::number(width) + QChar(0x1f)
                        + QString::number(maxLines) + QChar(0x1f) + text;
    if (const QStringList *hit = lines_.object(key))
        return *hit;
    QStringList out = lignesTexte(text, font, std::max(1, width), maxLines);
    if (out.isEmpty())
        out << QString();
    lines_.insert(key, new QStringList(out));
    return out;
}

BrivoRowPainter::Layout BrivoRowPainter::layout(const BrivoPaintedRow &row, int width,
                                                const BrivoTokens &tokens, double textScale) const
{
    const Fonts &f = fonts(tokens);
    const bool large = brivoGrandeTaille(textScale);
    Layout l;
    if (!row.glyph.isEmpty())
        l.leading = (row.glyphTile ? kTileSize : kGlyphSize) + 12;
    int badgeHeight = 0;
    if (!row.badge.isEmpty()) {
        l.trailing += 10 + ceilInt(18 + QFontMetricsF(f.badge).horizontalAdvance(row.badge)) + 1;
        badgeHeight = ceilInt(f.badgeLine + 4);
    }
    if (row.chevron)
        l.trailing += 6 + kChevron;
    if (!row.trailingText.isEmpty())
        l.trailingText =
            8
            + std::min(kTrailingTextMax,
                       ceilInt(QFontMetricsF(f.trailing).horizontalAdvance(row.trailingText)) + 1);
    l.textWidth = std::max(1, width - 2 * kSide - l.leading - l.trailing);
    const QFont &titleFont = row.bold ? f.titleBold : f.title;
    l.title = lines(row.title, titleFont, l.textWidth - l.trailingText,
                    large ? 0 : std::max(1, row.titleMaxLines));
    int text = ceilInt(f.titleLine * l.title.size());
    if (!row.trailingText.isEmpty())
        text = std::max(text, ceilInt(f.trailingLine));
    if (!row.subtitle.isEmpty()) {
        l.subtitle = lines(row.subtitle, f.subtitle, l.textWidth,
                           large ? 0 : std::max(1, row.subtitleMaxLines));
        text += 2 + ceilInt(f.subtitleLine * l.subtitle.size());
    }
    const int leading = row.glyph.isEmpty() ? 0 : (row.glyphTile ? kTileSize : kGlyphSize);
    const int pad = row.dense ? 9 : 12;
    l.height = 2 * pad + std::max({text, leading, badgeHeight, row.chevron ? kChevron : 0});
    return l;
}

int BrivoRowPainter::height(const BrivoPaintedRow &row, int width, const BrivoTokens &tokens,
                            double textScale) const
{
    return layout(row, width, tokens, textScale).height;
}

void BrivoRowPainter::paint(QPainter &p, const BrivoPaintedRow &row, const QRect &rect,
                            const BrivoTokens &tokens, double textScale) const
{
    const Layout l = layout(row, rect.width(), tokens, textScale);
    const Fonts &f = fonts(tokens);
    const int pad = row.dense ? 9 : 12;
    const double midY = rect.top() + rect.height() / 2.0;
    double x = rect.left() + kSide;

    if (!row.glyph.isEmpty()) {
        if (row.glyphTile) {
            const QRectF tile(x, midY - kTileSize / 2.0, kTileSize, kTileSize);
            p.setPen(Qt::NoPen);
            p.setBrush(row.glyphTile->qcolor());
            p.drawRoundedRect(tile, 0.23 * kTileSize, 0.23 * kTileSize);
            glyphe::dessiner(p, tile.adjusted(7, 7, -7, -7), row.glyph, kWhite);
        } else {
            glyphe::dessiner(p, QRectF(x, midY - kGlyphSize / 2.0, kGlyphSize, kGlyphSize),
                             row.glyph, tokens.brandText);
        }
        x += l.leading;
    }

    // The text column is centred in the row, as a layout would place it.
    const double titleBlock = std::max(
        f.titleLine * l.title.size(), row.trailingText.isEmpty() ? 0.0 : std::ceil(f.trailingLine));
    const double textHeight =
        std::ceil(titleBlock)
        + (l.subtitle.isEmpty() ? 0 : 2 + std::ceil(f.subtitleLine * l.subtitle.size()));
    double y = std::max(double(rect.top() + pad), midY - textHeight / 2.0);

    const QFont &titleFont = row.bold ? f.titleBold : f.title;
    const QFontMetricsF tm(titleFont);
    p.setFont(titleFont);
    p.setPen(row.titleColor.value_or(tokens.text).qcolor());
    double ty = y;
    for (const QString &line : l.title) {
        p.drawText(QPointF(x, ty + (f.titleLine - tm.height()) / 2 + tm.ascent()), line);
        ty += f.titleLine;
    }
    if (!row.trailingText.isEmpty()) {
        const QFontMetricsF fm(f.trailing);
        const double right = x + l.textWidth;
        const QString shown = fm.elidedText(row.trailingText, Qt::ElideRight, l.trailingText - 8);
        const double top = y + (std::ceil(titleBlock) - f.trailingLine) / 2;
        p.setFont(f.trailing);
        p.setPen(tokens.text3.qcolor());
        p.drawText(QPointF(right - fm.horizontalAdvance(shown),
                           top + (f.trailingLine - fm.height()) / 2 + fm.ascent()),
                   shown);
    }
    if (!l.subtitle.isEmpty()) {
        const QFontMetricsF sm(f.subtitle);
        double sy = y + std::ceil(titleBlock) + 2;
        p.setFont(f.subtitle);
        p.setPen(tokens.text3.qcolor());
        for (const QString &line : l.subtitle) {
            p.drawText(QPointF(x, sy + (f.subtitleLine - sm.height()) / 2 + sm.ascent()), line);
            sy += f.subtitleLine;
        }
    }

    double right = x + l.textWidth;
    if (!row.badge.isEmpty()) {
        const BrivoToneColors c = tokens.tone(row.badgeTone);
        const QFontMetricsF bm(f.badge);
        const double w = std::ceil(18 + bm.horizontalAdvance(row.badge)) + 1;
        const double h = std::ceil(f.badgeLine + 4);
        const QRectF box(right + 10, midY - h / 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(c.background.qcolor());
        p.drawRoundedRect(box, h / 2, h / 2);
        p.setFont(f.badge);
        p.setPen(c.text.qcolor());
        p.drawText(QPointF(box.left() + 9, box.center().y() - bm.height() / 2 + bm.ascent()),
                   row.badge);
        right = box.right();
    }
    if (row.chevron)
        glyphe::dessiner(p, QRectF(right + 6, midY - kChevron / 2.0, kChevron, kChevron),
                         glyphe::chevronDroite(), tokens.text3);
}

}  // namespace brivo
