#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringView>

#include <optional>

namespace brivo {

// Parses SVG path data (every command, absolute and relative, implicit repeats, compact
// number runs such as "1.5.5", exponents, arcs with packed flags) into a painter path with
// the given fill rule. Malformed data gives nullopt: nothing is drawn from half a path.
[[nodiscard]] std::optional<QPainterPath> parseSvgPath(QStringView data,
                                                       Qt::FillRule rule = Qt::WindingFill);

// The parse of data, cached for the life of the process under the fill rule and the text;
// malformed data gives an empty path (cached as well).
[[nodiscard]] QPainterPath svgPathCached(const QString &data, bool pairImpair = false);

}  // namespace brivo
