#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace brivo {

class BrivoInterpolation;

// The theme change animation: the window as it looked before the change fades out over the
// new theme in 200 ms on the application clock; under reduced motion the change is
// immediate.
class TransitionTheme final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDureeMs = 200;

    // Applies the change under a fade of the window's previous look (none when the window is
    // hidden or motion is reduced).
    static void appliquer(QWidget *fenetre, const std::function<void()> &changer);

    // The opacity of the previous look, 1 at the start and 0 at the end.
    [[nodiscard]] double opacite() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TransitionTheme(QWidget *fenetre, QPixmap avant);
    QPixmap avant_;
    BrivoInterpolation *progression_;
};

}  // namespace brivo
