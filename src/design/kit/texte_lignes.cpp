#include "design/kit/texte_lignes.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace brivo {

QStringList lignesTexte(const QString &text, const QFont &font, double width, int maxLines)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double w = std::max(1.0, width);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(w);
        const bool last = maxLines > 0 && out.size() == maxLines - 1;
        if (last && line.textStart() + line.textLength() < text.size()) {
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, w);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
        if (last)
            break;
    }
    layout.endLayout();
    return out;
}

QFont policeAjustee(const QString &text, QFont font, double width)
{
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || advance <= 0)
        return font;
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const double shrunk = std::max(6.0, size * width / advance);
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(6, int(shrunk)));
    else
        font.setPointSizeF(shrunk);
    return font;
}

}  // namespace brivo
