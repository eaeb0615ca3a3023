#pragma once

#include <QString>

namespace brivo {

// Makes any text safe to hand to the Markdown renderer: "<", "&" and ">" (except a quotation
// marker at the start of a line) are escaped, and so is a heading "#" at the start of a line
// when titres is false; inline code spans and fenced blocks are copied unchanged.
[[nodiscard]] QString markdownInerte(const QString &text, bool titres = true);

}  // namespace brivo
