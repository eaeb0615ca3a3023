#include "core/crypto/recovery_phrase.h"

#include <sodium.h>

#include <QRegularExpression>

namespace brivo {

namespace detail {
extern const char8_t *const kReserveEmojisText;
}

const QStringList &reserveEmojis()
{
    static const QStringList table =
        QString::fromUtf8(detail::kReserveEmojisText)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return table;
}

QStringList tirerSequence()
{
    if (sodium_init() < 0)
        qFatal("libsodium indisponible");
    const QStringList &table = reserveEmojis();
    QStringList out;
    out.reserve(kSequenceLength);
    // Rejection sampling: every entry of the table is equally likely (no modulo bias).
    for (int i = 0; i < kSequenceLength; ++i)
        out << table.at(int(randombytes_uniform(std::uint32_t(table.size()))));
    return out;
}

QString phraseDeSequence(const QStringList &sequence) { return sequence.join(QString()); }

QString sequenceLisible(const QStringList &sequence) { return sequence.join(QLatin1Char(' ')); }

namespace {

// The white-space class of regular expressions, plus the invisible separators people paste.
bool isDropped(char16_t c)
{
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
    case 0x200B:
    case 0x200C:
    case 0x2060: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

QString normaliserSaisie(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        if (!isDropped(c.unicode()))
            out.append(c);
    }
    return out;
}

}  // namespace brivo
