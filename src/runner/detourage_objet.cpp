#include "runner/detourage_objet.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QLoggingCategory>

#include <algorithm>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcDetourage, "brivo.runner.detourage")

// The subject must hold at least this share of the photo and at most that one, and its
// largest connected part most of what the segmentation kept.
constexpr double kPartMin = 0.01;
constexpr double kPartMax = 0.85;
constexpr double kUniteMin = 0.6;
// The border left out of the starting rectangle, as a share of each side.
constexpr double kBord = 0.04;
}  // namespace

const DetourageObjet &DetourageObjet::actuel()
{
    static const DetourageGrabCut grabCut;
    return grabCut;
}

std::optional<DetourageObjet::Resultat> DetourageGrabCut::trouver(const QImage &photo) const
{
    if (photo.isNull() || photo.width() < 16 || photo.height() < 16)
        return std::nullopt;
    const QImage petite = photo.scaled(kCote, kCote, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    const int w = petite.width(), h = petite.height();
    // OpenCV reads the rows in place; the copy keeps them alive.
    const cv::Mat rgb(h, w, CV_8UC3, const_cast<uchar *>(petite.constBits()),
                      std::size_t(petite.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    const int bx = std::max(1, int(w * kBord)), by = std::max(1, int(h * kBord));
    const cv::Rect depart(bx, by, w - 2 * bx, h - 2 * by);
    cv::Mat etiquettes(h, w, CV_8UC1, cv::Scalar(cv::GC_BGD));
    cv::Mat fond, objet;
    try {
        cv::grabCut(bgr, etiquettes, depart, fond, objet, kTours, cv::GC_INIT_WITH_RECT);
    } catch (const cv::Exception &e) {
        qCInfo(lcDetourage) << "segmentation impossible:" << e.what();
        return std::nullopt;
    }
    cv::Mat garde = (etiquettes == cv::GC_FGD) | (etiquettes == cv::GC_PR_FGD);
    const int total = cv::countNonZero(garde);
    if (total < kPartMin * w * h || total > kPartMax * w * h)
        return std::nullopt;
    // One subject: the largest connected part, holding most of what was kept.
    cv::Mat parts, stats, centres;
    const int n = cv::connectedComponentsWithStats(garde, parts, stats, centres, 8);
    int meilleure = 0, aire = 0;
    for (int i = 1; i < n; ++i)
        if (const int a = stats.at<int>(i, cv::CC_STAT_AREA); a > aire) {
            aire = a;
            meilleure = i;
        }
    if (meilleure == 0 || aire < kUniteMin * total || aire < kPartMin * w * h)
        return std::nullopt;
    const cv::Mat sujet = parts == meilleure;
    QImage masque(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        std::copy_n(sujet.ptr<uchar>(y), w, masque.scanLine(y));
    // Back to the photo's size, smoothly, then cut at half.
    masque = masque.scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < masque.height(); ++y) {
        uchar *ligne = masque.scanLine(y);
        for (int x = 0; x < masque.width(); ++x)
            ligne[x] = ligne[x] > 127 ? 255 : 0;
    }
    const std::optional<QRectF> cadre = cadreDuMasque(masque);
    if (!cadre)
        return std::nullopt;
    return Resultat{*cadre, masque};
}

namespace {
std::optional<QRectF> saillance(const QImage &photo)
{
    constexpr int n = 64;
    const QImage gris = photo.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cv::Mat image(n, n, CV_32F);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.at<float>(y, x) = float(gris.constScanLine(y)[x]) / 255.0f;
    // The log amplitude less its local mean, with the phase kept, back to the image plane.
    cv::Mat plans[] = {image, cv::Mat::zeros(n, n, CV_32F)};
    cv::Mat complexe;
    cv::merge(plans, 2, complexe);
    cv::dft(complexe, complexe);
    cv::split(complexe, plans);
    cv::Mat amplitude, phase;
    cv::cartToPolar(plans[0], plans[1], amplitude, phase);
    cv::Mat logA;
    cv::log(amplitude + 1e-9f, logA);
    cv::Mat moyenne;
    cv::blur(logA, moyenne, cv::Size(3, 3));
    cv::Mat residu;
    cv::exp(logA - moyenne, residu);
    cv::polarToCart(residu, phase, plans[0], plans[1]);
    cv::merge(plans, 2, complexe);
    cv::idft(complexe, complexe, cv::DFT_SCALE);
    cv::split(complexe, plans);
    cv::Mat carte;
    cv::magnitude(plans[0], plans[1], carte);
    carte = carte.mul(carte);
    cv::GaussianBlur(carte, carte, cv::Size(0, 0), 2.5);
    double bas = 0, haut = 0;
    cv::minMaxLoc(carte, &bas, &haut);
    // A flat photo gives only rounding noise.
    if (!(haut > 1e-6))
        return std::nullopt;
    const double seuil = 3 * cv::mean(carte)[0];
    cv::Mat saillant = carte > seuil;
    cv::Mat parts, stats, centres;
    const int k = cv::connectedComponentsWithStats(saillant, parts, stats, centres, 8);
    int x0 = n, y0 = n, x1 = -1, y1 = -1;
    for (int i = 1; i < k; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) < n * n / 100)
            continue;
        x0 = std::min(x0, stats.at<int>(i, cv::CC_STAT_LEFT));
        y0 = std::min(y0, stats.at<int>(i, cv::CC_STAT_TOP));
        x1 = std::max(x1, stats.at<int>(i, cv::CC_STAT_LEFT) + stats.at<int>(i, cv::CC_STAT_WIDTH));
        y1 = std::max(y1, stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT));
    }
    if (x1 < 0)
        return std::nullopt;
    return QRectF(double(x0) / n, double(y0) / n, double(x1 - x0) / n, double(y1 - y0) / n);
}
}  // namespace

std::optional<QRectF> cadreParSaillance(const QImage &photo)
{
    if (photo.isNull())
        return std::nullopt;
    // Not finding what stands out is no failure of the analysis.
    try {
        return saillance(photo);
    } catch (const cv::Exception &e) {
        qCInfo(lcDetourage) << "saillance impossible:" << e.what();
        return std::nullopt;
    }
}

std::optional<QRectF> cadreDuMasque(const QImage &masque)
{
    if (masque.isNull() || masque.format() != QImage::Format_Grayscale8)
        return std::nullopt;
    const int W = masque.width(), H = masque.height();
    int x0 = W, x1 = -1, y0 = H, y1 = -1;
    for (int y = 0; y < H; y += 2) {
        const uchar *ligne = masque.constScanLine(y);
        for (int x = 0; x < W; x += 2)
            if (ligne[x] > 127) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return std::nullopt;
    return QRectF(double(x0) / W, double(y0) / H, double(x1 - x0 + 1) / W, double(y1 - y0 + 1) / H);
}

QImage surFondBlanc(const QImage &photo, const QImage &masque)
{
    QImage sortie = photo.convertToFormat(QImage::Format_RGB32);
    const QImage m =
        masque.size() == photo.size()
            ? masque
            : masque.scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m.format() != QImage::Format_Grayscale8)
        return {};
    for (int y = 0; y < sortie.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(sortie.scanLine(y));
        const uchar *garde = m.constScanLine(y);
        for (int x = 0; x < sortie.width(); ++x) {
            // The mask's edge blends the photo into the white.
            const int a = garde[x];
            const QRgb p = ligne[x];
            ligne[x] =
                qRgb((qRed(p) * a + 255 * (255 - a)) / 255, (qGreen(p) * a + 255 * (255 - a)) / 255,
                     (qBlue(p) * a + 255 * (255 - a)) / 255);
        }
    }
    return sortie;
}

}  // namespace brivo::runner
