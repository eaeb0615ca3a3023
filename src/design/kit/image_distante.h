#pragma once

#include <QImage>
#include <QString>

class QPainter;
class QPainterPath;
class QWidget;

namespace brivo {

// The network image of a painted widget (photo, logo): asked once from the image cache; the
// widget repaints when it arrives and keeps its placeholder while it loads or when it fails.
class ImageDistante final {
public:
    // Asks for `adresse` on behalf of `widget` (a member of it); an empty address asks nothing.
    void demander(QWidget *widget, const QString &adresse);
    [[nodiscard]] const QImage &image() const { return image_; }
    [[nodiscard]] bool chargee() const { return !image_.isNull(); }

private:
    QImage image_;
};

// Draws `image` scaled to cover the bounds of `forme`, centred, clipped to the shape.
void peindreCouverture(QPainter &p, const QPainterPath &forme, const QImage &image);

}  // namespace brivo
