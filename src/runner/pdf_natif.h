#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brivo::runner {

// The text of a PDF document, pages joined by new lines; nothing for an unreadable document
// or one without text.
[[nodiscard]] std::optional<QString> textePdf(const QByteArray &octets);
// PNG of the first page fitted in a taille x taille square; nothing on any failure.
[[nodiscard]] std::optional<QByteArray> vignettePdf(const QByteArray &octets, double taille);

}  // namespace brivo::runner
