#pragma once

// The 20-emoji recovery phrase: its table, how it is drawn, shown and read back.

#include <QString>
#include <QStringList>

namespace brivo {

inline constexpr int kSequenceLength = 20;

// The process-wide table of entries a phrase is drawn from (783 entries).
const QStringList &reserveEmojis();
// 20 entries, each drawn uniformly from the secure generator.
QStringList tirerSequence();
// The entries joined with nothing between them: the password of the recovery envelope.
QString phraseDeSequence(const QStringList &sequence);
// The entries joined by one space: what is shown, copied and shared.
QString sequenceLisible(const QStringList &sequence);
// Removes white space and invisible separators (not U+200D, not U+FE0F) from a typed phrase.
QString normaliserSaisie(const QString &typed);

}  // namespace brivo
