#include "design/format/markdown_inerte.h"

namespace brivo {

namespace {

// Only spaces and tabs between the previous line break (or the start) and position i.
bool startsLine(const QString &text, qsizetype i)
{
    for (qsizetype k = i - 1; k >= 0; --k) {
        const QChar c = text[k];
        if (c == QLatin1Char('\n'))
            return true;
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

}  // namespace

QString markdownInerte(const QString &text, bool titres)
{
    static const QString fence = QStringLiteral("```");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.mid(i, 3) == fence) {
            const qsizetype close = text.indexOf(fence, i + 3);
            const qsizetype end = close < 0 ? text.size() : close + 3;
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('`')) {
            const qsizetype close = text.indexOf(QLatin1Char('`'), i + 1);
            if (close >= 0) {
                out += text.mid(i, close + 1 - i);
                i = close + 1;
                continue;
            }
        }
        if (!titres && c == QLatin1Char('#') && startsLine(text, i)) {
            out += QLatin1Char('\\');
        } else if (c == QLatin1Char('<') || c == QLatin1Char('&')) {
            out += QLatin1Char('\\');
        } else if (c == QLatin1Char('>') && !startsLine(text, i)) {
            out += QLatin1Char('\\');
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace brivo
