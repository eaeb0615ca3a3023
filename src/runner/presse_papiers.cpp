#include "runner/presse_papiers.h"

#include "runner/dossier_prive.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSaveFile>
#include <QUuid>

namespace brivo::runner {

namespace {

QByteArray pngDe(const QMimeData *donnees)
{
    const QByteArray brut = donnees->data(QStringLiteral("image/png"));
    if (!brut.isEmpty() && !QImage::fromData(brut, "PNG").isNull())
        return brut;
    // Any other image format the clipboard offers (TIFF, BMP, ...) is re-encoded.
    const QImage image = qvariant_cast<QImage>(donnees->imageData());
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    return image.save(&tampon, "PNG") ? png : QByteArray();
}

}  // namespace

ChannelList fichiersDuPressePapiers(const QMimeData *donnees, const QString &dossier)
{
    ChannelList fichiers;
    if (!donnees)
        return fichiers;
    for (const QUrl &url : donnees->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.exists() || info.isDir())
            continue;
        fichiers.push_back(ChannelValue::map({{QStringLiteral("chemin"), info.absoluteFilePath()},
                                              {QStringLiteral("nom"), info.fileName()},
                                              {QStringLiteral("temporaire"), false}}));
    }
    if (!fichiers.empty() || donnees->hasText() || dossier.isEmpty())
        return fichiers;
    const QByteArray png = pngDe(donnees);
    if (png.isEmpty())
        return fichiers;
    const QString chemin = QDir(dossier).filePath(
        QStringLiteral("brivo-colle-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return fichiers;
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (fichier.write(png) != png.size() || !fichier.commit())
        return fichiers;
    fichiers.push_back(ChannelValue::map({{QStringLiteral("chemin"), chemin},
                                          {QStringLiteral("nom"), kNomImageCollee},
                                          {QStringLiteral("temporaire"), true}}));
    return fichiers;
}

ChannelList fichiersDuPressePapiers()
{
    return fichiersDuPressePapiers(QGuiApplication::clipboard()->mimeData(),
                                   dossierPrive(QStringLiteral("colles")));
}

}  // namespace brivo::runner
