#include "design/kit/brivo_flou.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brivo {

namespace {

// Widths of three boxes whose succession approximates a Gaussian of sigma.
std::array<int, 3> boxes(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[std::size_t(i)] = i < m ? wl : wu;
    return out;
}

// One horizontal box pass over a row of n pixels (4 channels), from src into dst; outside the
// image counts as transparent.
void boxRow(const quint8 *src, quint8 *dst, int n, int r)
{
    const int w = 2 * r + 1;
    const std::uint32_t inv = (1u << 16) / std::uint32_t(w) + 1;
    std::array<std::uint32_t, 4> sum{};
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        for (int c = 0; c < 4; ++c)
            sum[std::size_t(c)] += src[i * 4 + c];
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 4; ++c)
            dst[i * 4 + c] =
                quint8(std::min<std::uint32_t>(255, (sum[std::size_t(c)] * inv) >> 16));
        const int add = i + r + 1;
        const int rem = i - r;
        for (int c = 0; c < 4; ++c) {
            if (add < n)
                sum[std::size_t(c)] += src[add * 4 + c];
            if (rem >= 0)
                sum[std::size_t(c)] -= src[rem * 4 + c];
        }
    }
}

// One vertical box pass over the whole image, all columns at once (row by row, cache-friendly).
void boxColumns(QImage &image, int r, std::vector<quint8> &copy, std::vector<std::uint32_t> &sums)
{
    const int w = image.width();
    const int h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    const qsizetype rowBytes = qsizetype(w) * 4;
    copy.resize(std::size_t(rowBytes) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), rowBytes, copy.data() + y * rowBytes);
    sums.assign(std::size_t(rowBytes), 0);
    const std::uint32_t inv = (1u << 16) / std::uint32_t(2 * r + 1) + 1;
    for (int y = 0; y <= std::min(r, h - 1); ++y)
        for (qsizetype k = 0; k < rowBytes; ++k)
            sums[std::size_t(k)] += copy[std::size_t(y * rowBytes + k)];
    quint8 *bits = image.bits();
    for (int y = 0; y < h; ++y) {
        quint8 *out = bits + y * bpl;
        for (qsizetype k = 0; k < rowBytes; ++k)
            out[k] = quint8(std::min<std::uint32_t>(255, (sums[std::size_t(k)] * inv) >> 16));
        const int add = y + r + 1;
        const int rem = y - r;
        if (add < h) {
            const quint8 *a = copy.data() + add * rowBytes;
            for (qsizetype k = 0; k < rowBytes; ++k)
                sums[std::size_t(k)] += a[k];
        }
        if (rem >= 0) {
            const quint8 *d = copy.data() + rem * rowBytes;
            for (qsizetype k = 0; k < rowBytes; ++k)
                sums[std::size_t(k)] -= d[k];
        }
    }
}

}  // namespace

void flouGaussien(QImage &image, double sigma)
{
    if (image.isNull())
        return;
    sigma *= image.devicePixelRatio();
    if (sigma < 0.3)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const auto widths = boxes(sigma);
    std::vector<quint8> row(std::size_t(w) * 4);
    std::vector<quint8> copy;
    std::vector<std::uint32_t> sums;
    for (int pass = 0; pass < 3; ++pass) {
        const int r = (widths[std::size_t(pass)] - 1) / 2;
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            quint8 *line = image.scanLine(y);
            boxRow(line, row.data(), w, r);
            std::copy_n(row.data(), row.size(), line);
        }
        boxColumns(image, r, copy, sums);
    }
}

void seuilAlpha(QImage &image, double mul, double add)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *px = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(px[x]);
            if (a == 0)
                continue;
            const int na = std::clamp(int(std::lround(mul * a + add)), 0, 255);
            if (na == 0) {
                px[x] = 0;
                continue;
            }
            const double k = double(na) / double(a);
            px[x] = qRgba(std::min(255, int(qRed(px[x]) * k + 0.5)),
                          std::min(255, int(qGreen(px[x]) * k + 0.5)),
                          std::min(255, int(qBlue(px[x]) * k + 0.5)), na);
        }
    }
}

QImage calque(const QSizeF &size, double dpr)
{
    const QSize px(std::max(1, int(std::ceil(size.width() * dpr))),
                   std::max(1, int(std::ceil(size.height() * dpr))));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    return img;
}

}  // namespace brivo

#include <QPainter>
#include <QPainterPath>

namespace brivo {

void remplirFlou(QPainter &p, const QPainterPath &path, const QBrush &brush, double sigma)
{
    if (path.isEmpty())
        return;
    const QTransform dt = p.deviceTransform();
    const double scale = std::sqrt(std::abs(dt.determinant()));
    const double sd = sigma * scale;
    const QRect area = dt.mapRect(path.boundingRect())
                           .adjusted(-3 * sd - 1, -3 * sd - 1, 3 * sd + 1, 3 * sd + 1)
                           .toAlignedRect();
    if (area.isEmpty() || area.width() > 8192 || area.height() > 8192)
        return;
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.setTransform(dt * QTransform::fromTranslate(-area.x(), -area.y()));
        q.setPen(Qt::NoPen);
        q.setBrush(brush);
        q.drawPath(path);
    }
    flouGaussien(img, sd);
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    img.setDevicePixelRatio(dpr);
    // Without a world transform the painter still moves by the widget's place in its window
    // (and scales by the pixel ratio): the image goes where that lands on the area.
    const QPointF origine = dt.map(p.combinedTransform().inverted().map(QPointF(0, 0)));
    p.save();
    p.resetTransform();
    p.drawImage(QPointF((area.x() - origine.x()) / dpr, (area.y() - origine.y()) / dpr), img);
    p.restore();
}

}  // namespace brivo
