#include "features/editors/natif/sheets/modele/classeur.h"

#include <QRegularExpression>

#include <algorithm>

namespace brivo::editors::sheets {

QString lettresColonne(int colonne) {
    QString s;
    long long n = static_cast<long long>(colonne) + 1;
    while (n > 0) {
        const int d = int((n - 1) % 26);
        s.prepend(QChar(65 + d));
        n = (n - 1) / 26;
    }
    return s;
}

int indexColonne(const QString &lettres) {
    long long v = 0;
    for (QChar c : lettres.toUpper()) v = v * 26 + (c.unicode() - 64);
    return int(v - 1);
}

QString adresse(int ligne, int colonne) {
    return lettresColonne(colonne) + QString::number(ligne + 1);
}

std::optional<std::pair<int, int>> lireAdresse(const QString &texte) {
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d+)$"));
    const auto m = re.match(texte.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    const int ligne = m.captured(2).toInt(&ok);
    if (!ok || ligne < 1) return std::nullopt;
    return std::make_pair(ligne - 1, indexColonne(m.captured(1)));
}

QString cleCellule(const QString &feuille, int ligne, int colonne) {
    return QStringLiteral("c:") + feuille + ':' + QString::number(ligne) + ':' + QString::number(colonne);
}

std::optional<std::tuple<QString, int, int>> lireCleCellule(const QString &cle) {
    if (!cle.startsWith(QLatin1String("c:"))) return std::nullopt;
    const QStringList parts = cle.mid(2).split(':');
    if (parts.size() < 3) return std::nullopt;
    bool okL = false, okC = false;
    const int ligne = parts[parts.size() - 2].toInt(&okL);
    const int col = parts.last().toInt(&okC);
    if (!okL || !okC) return std::nullopt;
    return std::make_tuple(parts.mid(0, parts.size() - 2).join(':'), ligne, col);
}

Zone Zone::de(int ra, int ca, int rb, int cb) {
    return Zone{std::min(ra, rb), std::min(ca, cb), std::max(ra, rb), std::max(ca, cb)};
}

QString Zone::libelle() const {
    if (r1 == r2 && c1 == c2) return adresse(r1, c1);
    return adresse(r1, c1) + ':' + adresse(r2, c2);
}

}  // namespace brivo::editors::sheets
