#include "runner/pdf_natif.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>

namespace brivo::runner {

namespace {
// A thumbnail larger than this is refused rather than allocated.
constexpr double kTailleMax = 4096;

bool charger(QPdfDocument &document, QBuffer &tampon)
{
    tampon.open(QIODevice::ReadOnly);
    document.load(&tampon);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}
}  // namespace

std::optional<QString> textePdf(const QByteArray &octets)
{
    QBuffer tampon;
    tampon.setData(octets);
    QPdfDocument document;
    if (octets.isEmpty() || !charger(document, tampon))
        return std::nullopt;
    QStringList pages;
    for (int i = 0; i < document.pageCount(); ++i)
        pages << document.getAllText(i).text();
    const QString texte = pages.join(QLatin1Char('\n'));
    if (texte.trimmed().isEmpty())
        return std::nullopt;
    return texte;
}

std::optional<QByteArray> vignettePdf(const QByteArray &octets, double taille)
{
    if (!(taille >= 1 && taille <= kTailleMax))
        return std::nullopt;
    QBuffer tampon;
    tampon.setData(octets);
    QPdfDocument document;
    if (octets.isEmpty() || !charger(document, tampon))
        return std::nullopt;
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return std::nullopt;
    const QSize cible =
        page.scaled(taille, taille, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    const QImage image = document.render(0, cible);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer sortie(&png);
    sortie.open(QIODevice::WriteOnly);
    if (!image.save(&sortie, "PNG"))
        return std::nullopt;
    return png;
}

}  // namespace brivo::runner
