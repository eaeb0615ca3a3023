#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace brivo::setup {

// The check mark that confirms a connection: a success disc that springs in (elastic, over
// 700 ms) and a check stroke drawn along its path from 25 % of the run; shown complete at once
// under reduced motion. The run starts when the widget is first shown.
class CocheAnimee final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDureeMs = 700;

    explicit CocheAnimee(int taille = 104, QWidget *parent = nullptr);

    // The disc's scale and the drawn share of the check at a progress t of the run (0..1).
    [[nodiscard]] static double echelle(double t);
    [[nodiscard]] static double trace(double t);
    [[nodiscard]] double progression() const { return t_; }
    // The check's path in a box of that size, as three points.
    [[nodiscard]] static QPolygonF chemin(const QSizeF &size);

    [[nodiscard]] QSize sizeHint() const override { return {taille_, taille_}; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int taille_;
    double t_ = 0.0;
    bool lancee_ = false;
    QVariantAnimation animation_;
};

}  // namespace brivo::setup
