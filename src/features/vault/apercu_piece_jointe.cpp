#include "features/vault/apercu_piece_jointe.h"

#include "core/storage/fichiers_prives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace brivo::vault {

namespace {

QString &racine()
{
    static QString r;
    return r;
}

QString base()
{
    return racine().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                              : racine();
}

}  // namespace

void ApercuPieceJointe::setRacine(QString r) { racine() = std::move(r); }

QString ApercuPieceJointe::nomSur(const QString &nom)
{
    QString dernier = nom;
    const qsizetype coupe =
        std::max(dernier.lastIndexOf(QLatin1Char('/')), dernier.lastIndexOf(QLatin1Char('\\')));
    if (coupe >= 0)
        dernier = dernier.mid(coupe + 1);
    QString propre;
    for (const QChar c : dernier)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
            && c != QChar(0x2028) && c != QChar(0x2029))
            propre.append(c);
    propre = propre.trimmed();
    if (propre.isEmpty() || propre == QLatin1String(".") || propre == QLatin1String(".."))
        return QStringLiteral("fichier");
    if (propre.size() > 120) {
        const qsizetype point = propre.lastIndexOf(QLatin1Char('.'));
        const QString extension =
            point > 0 && propre.size() - point <= 10 ? propre.mid(point) : QString();
        propre = propre.left(120 - extension.size()) + extension;
    }
    return propre;
}

QString ApercuPieceJointe::dossier()
{
    return base() + QStringLiteral("/brivo-apercus-") + QString::number(::getuid());
}

std::optional<QString> ApercuPieceJointe::ecrire(const QByteArray &octets, const QString &nom)
{
    const QString d = dossier();
    if (!creerDossierPrive(d, d))
        return std::nullopt;
    const QString chemin = d + QLatin1Char('/') + nomSur(nom);
    // The file write follows links: a link under the name goes first, its target untouched.
    if (QFileInfo(chemin).isSymLink() && !QFile::remove(chemin))
        return std::nullopt;
    if (!ecrireFichierPrive(chemin, octets))
        return std::nullopt;
    return chemin;
}

void ApercuPieceJointe::nettoyer() { QDir(dossier()).removeRecursively(); }

}  // namespace brivo::vault
