#include "runner/dossier_prive.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace brivo::runner {

bool rendrePrive(const QString &chemin)
{
    if (chemin.isEmpty() || !QDir().mkpath(chemin))
        return false;
    const QByteArray natif = QFile::encodeName(chemin);
    struct stat info {};
    if (::lstat(natif.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(natif.constData(), 0700) != 0)
        return false;
    return true;
}

QString dossierPrive(const QString &nom)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return {};
    const QString chemin = QDir(base).filePath(nom);
    return rendrePrive(chemin) ? chemin : QString();
}

}  // namespace brivo::runner
