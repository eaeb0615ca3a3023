#pragma once

#include "core/services/clock.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace brivo {

// The opening overlay played over the first screen when the splash leaves: a dark veil that
// opens from the centre while the orb zooms out and fades. Ignores input; removes itself.
class OuvertureSplash final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kDureeMs = 1050;
    static inline const QColor kFond = QColor(0x0D, 0x10, 0x20);

    // Lays an overlay over the whole of racine (above its overlay layer), starting from the
    // orb's phase. Input goes through it to the screens below.
    static OuvertureSplash *inserer(QWidget *racine, double secondes);

    OuvertureSplash(double secondes, QWidget *parent = nullptr);

    // Progress 0..1.
    [[nodiscard]] double valeur() const;

    // The veil: the area minus a disc growing with ouverture (0 full veil, 1 nothing), with
    // a soft coloured ring at the disc's edge while it opens.
    static void peindreVoile(QPainter &p, const QRectF &zone, double ouverture,
                             const QColor &couleur);

signals:
    void fini();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double secondes_;
    std::int64_t debutMs_;
    Timer tick_;
};

}  // namespace brivo
