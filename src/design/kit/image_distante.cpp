#include "design/kit/image_distante.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "design/kit/brivo_image_cache.h"

namespace brivo {

void ImageDistante::demander(QWidget *widget, const QString &adresse)
{
    if (adresse.isEmpty())
        return;
    // The cache skips the callback once the widget is gone, and this object lives in it.
    BrivoImageCache::instance().charger(adresse, widget,
                                        [this, widget](const BrivoImageCache::Resultat &r) {
                                            if (!r.ok())
                                                return;
                                            image_ = r.image;
                                            widget->update();
                                        });
}

void peindreCouverture(QPainter &p, const QPainterPath &forme, const QImage &image)
{
    if (image.isNull())
        return;
    const QRectF cadre = forme.boundingRect();
    const QSizeF source = image.size();
    const double echelle =
        std::max(cadre.width() / source.width(), cadre.height() / source.height());
    const QSizeF vue(cadre.width() / echelle, cadre.height() / echelle);
    const QRectF decoupe((source.width() - vue.width()) / 2, (source.height() - vue.height()) / 2,
                         vue.width(), vue.height());
    // Filled through a brush rather than clipped, so the rounded edge stays antialiased.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize cible = (cadre.size() * dpr).toSize().expandedTo(QSize(1, 1));
    QImage vueImage = image.copy(decoupe.toAlignedRect())
                          .scaled(cible, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    vueImage.setDevicePixelRatio(dpr);
    QBrush brosse(vueImage);
    brosse.setTransform(QTransform::fromTranslate(cadre.left(), cadre.top()));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brosse);
    p.drawPath(forme);
    p.restore();
}

}  // namespace brivo
