#include "core/storage/fichiers_prives.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace brivo {

namespace {

constexpr QFile::Permissions kDossierPrive = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kFichierPrive = QFile::ReadOwner | QFile::WriteOwner;

bool rendrePrive(const QString &dossier)
{
    const QFileInfo info(dossier);
    if (info.isSymLink() || !info.isDir())
        return false;
    constexpr QFile::Permissions kAutres = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                           | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return !(info.permissions() & kAutres) || QFile::setPermissions(dossier, kDossierPrive);
}

}  // namespace

bool creerDossierPrive(const QString &racine, const QString &dossier)
{
    const QString base = QDir::cleanPath(racine);
    const QString cible = QDir::cleanPath(dossier);
    if (base.isEmpty() || (cible != base && !cible.startsWith(base + QLatin1Char('/'))))
        return false;
    const QFileInfo baseInfo(base);
    if (!baseInfo.exists() && !QDir().mkpath(baseInfo.absolutePath()))
        return false;
    // From the root down, one folder at a time, each made private as it is made.
    QString courant = base;
    const QStringList parties = cible.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = -1; i < parties.size(); ++i) {
        if (i >= 0)
            courant += QLatin1Char('/') + parties[i];
        if (!QFileInfo::exists(courant) && !QDir().mkdir(courant, kDossierPrive))
            return false;
        if (!rendrePrive(courant))
            return false;
    }
    return true;
}

bool ecrireFichierPrive(const QString &chemin, const QByteArray &octets, QString *erreur)
{
    // QSaveFile writes through a symbolic link to its target: a link planted under the name
    // goes first, so the bytes land in a file of our own and nowhere else.
    if (QFileInfo(chemin).isSymLink() && !QFile::remove(chemin)) {
        if (erreur)
            *erreur = QStringLiteral("lien symbolique impossible à retirer : ") + chemin;
        return false;
    }
    QSaveFile fichier(chemin);
    const bool ok = fichier.open(QIODevice::WriteOnly) && fichier.setPermissions(kFichierPrive)
                    && fichier.write(octets) == octets.size() && fichier.commit();
    if (!ok && erreur)
        *erreur = fichier.errorString();
    return ok;
}

}  // namespace brivo
