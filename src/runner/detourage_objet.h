#pragma once

// Finding the object a photo shows and lifting it off its background. The mechanism here is a
// classical segmentation (OpenCV's GrabCut, started from the photo less a thin border, on a
// reduced copy): it keeps one compact subject and refuses text, scattered shapes and photos
// without a distinct subject. Where it finds none, a saliency map may still frame what stands
// out, without a cut-out.

#include <QImage>
#include <QRectF>

#include <optional>

namespace brivo::runner {

class DetourageObjet {
public:
    struct Resultat {
        QRectF cadre;   // fractions of the width and height, origin at the top left
        QImage masque;  // Grayscale8 at the photo's size: 255 on the object, 0 elsewhere
    };
    virtual ~DetourageObjet() = default;
    // Nothing when no object stands out.
    [[nodiscard]] virtual std::optional<Resultat> trouver(const QImage &photo) const = 0;

    // The one in use: the segmentation below.
    [[nodiscard]] static const DetourageObjet &actuel();
};

class DetourageGrabCut final : public DetourageObjet {
public:
    // The side of the reduced copy segmented, and the rounds of the segmentation.
    static constexpr int kCote = 320;
    static constexpr int kTours = 5;
    [[nodiscard]] std::optional<Resultat> trouver(const QImage &photo) const override;
};

// The frame of what stands out of a photo when no single object was lifted: the union of the
// salient regions of a spectral-residual saliency map (a classical estimate, computed on a
// 64 × 64 copy); nothing on a photo where nothing stands out.
[[nodiscard]] std::optional<QRectF> cadreParSaillance(const QImage &photo);
// The frame of a mask's object, read at every second row and column; nothing when empty.
[[nodiscard]] std::optional<QRectF> cadreDuMasque(const QImage &masque);
// The photo with everything but the mask's object turned white.
[[nodiscard]] QImage surFondBlanc(const QImage &photo, const QImage &masque);

}  // namespace brivo::runner
