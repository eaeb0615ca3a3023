#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace brivo {

// The lines a text takes at a width, wrapped at word boundaries (anywhere when a word is too
// long); with maxLines > 0 the last kept line ends in an ellipsis when text remains.
[[nodiscard]] QStringList lignesTexte(const QString &text, const QFont &font, double width,
                                      int maxLines = 0);

// The font shrunk (never grown) so that text fits on one line of width.
[[nodiscard]] QFont policeAjustee(const QString &text, QFont font, double width);

}  // namespace brivo
