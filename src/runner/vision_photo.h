#pragma once

// Runner's side of "brivo/vision_photo": reads the texts (Tesseract, French then English) and
// the barcodes (ZXing) on a photo, finds its object and cuts it out on white (a classical
// segmentation, see detourage_objet.h), and renders the framed square product image. The work
// runs on a thread of its own, one call at a time; JPEG files go to a private folder (0700) of
// the temporary folder, each written 0600. When the segmentation singles out no object, a
// saliency map may still give "cadre", without "detoure".

#include "core/channels/method_channel.h"

#include <QImage>
#include <QThread>

#include <optional>

namespace brivo::runner {

struct ErreurPhoto {
    QString message;
};

class BrivoVisionPhoto final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/vision_photo");
    static constexpr int kCoteAnalyse = 2048;
    static constexpr int kCoteRendu = 4096;
    static constexpr int kTextesMax = 40;

    static BrivoVisionPhoto &partage();
    static void enregistrer(BinaryMessenger *messagerie);
    BrivoVisionPhoto();
    ~BrivoVisionPhoto();

    // Queues the call on the worker; the reply comes on the main thread.
    void traiter(MethodCall appel, MethodReply reponse);

    // The operations, run on the worker (throw ErreurPhoto).
    [[nodiscard]] static ChannelMap analyser(const QString &chemin);
    [[nodiscard]] static QString rendre(const ChannelMap &arguments);
    [[nodiscard]] static QImage charger(const QString &chemin, int cote);
    [[nodiscard]] static QString ecrireJpeg(const QImage &image, double qualite,
                                            const QString &prefixe);
    // The private folder of the photos, made 0700 and checked to be this user's.
    [[nodiscard]] static QString dossier();

private:
    QThread fil_;
    QObject *travail_ = nullptr;
};

}  // namespace brivo::runner
