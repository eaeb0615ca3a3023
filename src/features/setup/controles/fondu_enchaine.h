#pragma once

// The cross-fade of the set-up screens: a picture of what a widget showed fades out above its
// new content. One animation drives it, so that tests can step it; none under reduced motion.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace brivo::setup {

class FonduEnchaine final : public QObject {
    Q_OBJECT
public:
    FonduEnchaine(QWidget *cible, int dureeMs, QObject *parent = nullptr);

    // Before the change: takes the picture of what the widget shows (nothing when hidden).
    void capturer();
    // After the change: the picture fades out.
    void lancer();
    // Both, around a change made by the given function.
    template <typename F>
    void changer(F &&changement)
    {
        capturer();
        changement();
        lancer();
    }

    void setCible(QWidget *cible) { cible_ = cible; }
    [[nodiscard]] int duree() const { return dureeMs_; }
    [[nodiscard]] QVariantAnimation &animation() { return animation_; }
    // The fading picture while it is shown, else nullptr.
    [[nodiscard]] QWidget *voile() const { return voile_; }
    // How opaque the old picture is now (0 when none).
    [[nodiscard]] double opaciteVoile() const;

private:
    void finir();

    QPointer<QWidget> cible_;
    int dureeMs_;
    QPointer<QWidget> voile_;
    QVariantAnimation animation_;
};

}  // namespace brivo::setup
