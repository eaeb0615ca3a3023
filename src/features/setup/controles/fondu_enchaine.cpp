#include "features/setup/controles/fondu_enchaine.h"

#include "design/kit/brivo_motion.h"

#include <QPainter>

namespace brivo::setup {

namespace {

// The picture of the old content, drawn at the animation's opacity; clicks go through it.
class Voile final : public QWidget {
public:
    Voile(QPixmap image, QWidget *parent) : QWidget(parent), image_(std::move(image))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOpacite(double o)
    {
        opacite_ = o;
        update();
    }
    [[nodiscard]] double opacite() const { return opacite_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(opacite_);
        p.drawPixmap(0, 0, image_);
    }

private:
    QPixmap image_;
    double opacite_ = 1.0;
};

}  // namespace

FonduEnchaine::FonduEnchaine(QWidget *cible, int dureeMs, QObject *parent)
    : QObject(parent), cible_(cible), dureeMs_(dureeMs)
{
    animation_.setStartValue(1.0);
    animation_.setEndValue(0.0);
    animation_.setEasingCurve(BrivoMotion::fadeCurve());
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (auto *voile = static_cast<Voile *>(voile_.data()))
            voile->setOpacite(v.toDouble());
    });
    connect(&animation_, &QVariantAnimation::finished, this, &FonduEnchaine::finir);
}

void FonduEnchaine::capturer()
{
    animation_.stop();
    finir();
    if (!cible_ || !cible_->isVisible() || cible_->size().isEmpty()
        || BrivoMotion::of(dureeMs_) <= 0)
        return;
    auto *voile = new Voile(cible_->grab(), cible_);
    voile->setGeometry(cible_->rect());
    voile_ = voile;
}

void FonduEnchaine::lancer()
{
    if (!voile_)
        return;
    voile_->raise();
    voile_->show();
    animation_.setDuration(BrivoMotion::of(dureeMs_));
    animation_.start();
}

double FonduEnchaine::opaciteVoile() const
{
    const auto *voile = static_cast<const Voile *>(voile_.data());
    return voile ? voile->opacite() : 0.0;
}

void FonduEnchaine::finir()
{
    if (voile_) {
        voile_->hide();
        voile_->deleteLater();
    }
    voile_ = nullptr;
}

}  // namespace brivo::setup
