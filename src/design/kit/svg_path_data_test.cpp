#include "design/kit/svg_path_data.h"

#include "design/components/brivo_icon.h"
#include "design/generated/tuiles_table.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

constexpr int kPx = 96;  // a 24-unit box drawn four times larger

QImage blank()
{
    QImage img(kPx, kPx, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage drawOurs(const QString &d, bool evenOdd)
{
    QImage img = blank();
    const std::optional<QPainterPath> path =
        parseSvgPath(d, evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    if (!path)
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kPx / 24.0, kPx / 24.0);
    p.fillPath(*path, Qt::black);
    return img;
}

QImage drawQtSvg(const QString &d, bool evenOdd)
{
    const QString doc =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 "
            "24\">"
            "<path fill=\"#000\" fill-rule=\"%1\" d=\"%2\"/></svg>")
            .arg(evenOdd ? QStringLiteral("evenodd") : QStringLiteral("nonzero"), d);
    QSvgRenderer renderer(doc.toUtf8());
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, kPx, kPx));
    return img;
}

struct Diff {
    int differing = 0;  // pixels whose coverage differs by more than a quarter
    int inked = 0;      // pixels covered in either image
};

Diff compare(const QImage &a, const QImage &b)
{
    Diff d;
    for (int y = 0; y < kPx; ++y) {
        for (int x = 0; x < kPx; ++x) {
            const int aa = qAlpha(a.pixel(x, y));
            const int ab = qAlpha(b.pixel(x, y));
            if (aa > 0 || ab > 0)
                ++d.inked;
            if (std::abs(aa - ab) > 64)
                ++d.differing;
        }
    }
    return d;
}

}  // namespace

// Our parse and Qt's own SVG renderer draw the same pixels for every construct of the grammar.
TEST(SvgPathData, DrawsLikeQtSvgRenderer)
{
    struct Row {
        const char *name;
        const char *ours;
        const char *peer;  // the same shape in a spelling the peer reads; null: same text
        bool evenOdd;
    };
    const Row rows[] = {
        {"absolute lines", "M2 2L22 2L22 22L2 22Z", nullptr, false},
        {"implicit lines after a move", "M2 2 22 2 22 22 2 22z", nullptr, false},
        {"relative implicit repeats", "m2 2l20 0 0 20-20 0z", nullptr, false},
        {"horizontal and vertical", "M3 3H21V21H3ZM7 7h10v10H7z", nullptr, true},
        {"compact number runs", "M1.5.5L22.5.5 12 23.5z", "M1.5 0.5L22.5 0.5 12 23.5z", false},
        {"exponents", "M2e0 20E-1L2.2e1 2 1.2e+1 2.2e1z", "M2 2L22 2 12 22z", false},
        {"signs as separators", "M12 2l10 10-10 10-10-10z", nullptr, false},
        {"cubic and smooth cubic", "M2 12C2 4 10 4 12 12S22 20 22 12L22 22 2 22z", nullptr, false},
        {"relative smooth cubic", "M2 12c0-8 8-8 10 0s10 8 10 0v10H2z", nullptr, false},
        {"quadratic and smooth quadratic", "M2 12Q7 2 12 12T22 12V22H2Z", nullptr, false},
        {"relative quadratics", "M2 12q5-10 10 0t10 0v10h-20z", nullptr, false},
        {"circle from two arcs", "M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0z", nullptr, false},
        {"ring even-odd",
         "M2 12a10 10 0 1 0 20 0a10 10 0 1 0-20 0zM6 12a6 6 0 1 0 12 0a6 6 0 1 0-12 0z", nullptr,
         true},
        {"packed arc flags", "M4 12a8 8 0 1012 0z", "M4 12a8 8 0 1 0 12 0z", false},
        {"rotated elliptical arc", "M4 8A9 5 30 0 1 20 16L12 20Z", nullptr, false},
        {"arc radius too small is scaled", "M2 12A2 2 0 0 0 22 12Z", nullptr, false},
        // Qt's renderer drops an arc with a zero radius; the path grammar makes it a line.
        {"zero radius arc is a line", "M2 2A0 5 0 0 1 22 22L2 22z", "M2 2L22 22L2 22z", false},
        {"drawing on after a close", "M4 4h8v8h-8zl8 8h8v-8z", nullptr, false},
        {"commas and newlines", "M 2,2\nL 22,2 ,22,22\tL2,22 Z", nullptr, false},
        {"speech bubble",
         "M12 3.4c-5.1 0-9.2 3.5-9.2 7.8 0 2.4 1.3 4.5 3.3 5.9l-.9 3.6 4.4-2.1c.8.2 1.6.3 "
         "2.4.3 5.1 0 9.2-3.5 9.2-7.7S17.1 3.4 12 3.4z",
         nullptr, true},
        {"envelope",
         "M2.8 7A2.8 2.8 0 0 1 5.6 4.2h12.8A2.8 2.8 0 0 1 21.2 7v10a2.8 2.8 0 0 1-2.8 2.8H5.6A2.8 "
         "2.8 0 0 1 2.8 17z",
         nullptr, true},
        {"sparkles",
         "M11 4 8.6 9.4 3 12l5.6 2.6L11 20l2.4-5.4L19 12l-5.6-2.6L11 4zM18.5 3 17.6 5.1 15.5 "
         "6l2.1.9.9 2.1.9-2.1 2.1-.9-2.1-.9L18.5 3z",
         nullptr, true},
    };
    for (const Row &row : rows) {
        const QString ours = QString::fromUtf8(row.ours);
        const QString peer = QString::fromUtf8(row.peer ? row.peer : row.ours);
        ASSERT_TRUE(parseSvgPath(ours).has_value()) << row.name;
        const Diff d = compare(drawOurs(ours, row.evenOdd), drawQtSvg(peer, row.evenOdd));
        EXPECT_GT(d.inked, 200) << row.name;
        EXPECT_LE(d.differing, kPx / 2) << row.name << ": " << d.differing << " of " << d.inked;
    }
}

// Every path of the icon set and of the tiles' own glyphs, against the same renderer.
TEST(SvgPathData, ArtworkDrawsLikeQtSvgRenderer)
{
    QStringList all;
    for (const QString &key : BrivoIcon::keys())
        all << *BrivoIcon::find(key);
    for (const auto &entry : tuilesTable()) {
        if (!entry.second.glyphe)
            continue;
        all << entry.second.glyphe->trace;
        for (const QString &r : entry.second.glyphe->retraits)
            all << r;
        for (const QString &a : entry.second.glyphe->ajouts)
            all << a;
    }
    ASSERT_GT(all.size(), 80);
    for (const QString &d : all) {
        ASSERT_TRUE(parseSvgPath(d).has_value()) << d.toStdString();
        const Diff diff = compare(drawOurs(d, true), drawQtSvg(d, true));
        EXPECT_LE(diff.differing, kPx / 2) << d.toStdString() << ": " << diff.differing;
    }
}

TEST(SvgPathData, MalformedDataGivesNothing)
{
    const char *bad[] = {
        "L2 2",                // no initial move
        "M2",                  // half a coordinate pair
        "M2 2 L",              // command without arguments
        "M2 2 X4 4",           // unknown command
        "M2 2A5 5 0 2 1 8 8",  // a flag other than 0 or 1
        "M2 2Z 4 4",           // numbers after a close
        "M2 2L.",              // a lone point is no number
        "M2 2L1e",             // exponent without digits leaves "e" as a command
    };
    for (const char *d : bad)
        EXPECT_FALSE(parseSvgPath(QString::fromUtf8(d)).has_value()) << d;
    EXPECT_TRUE(parseSvgPath(u"").has_value());
    EXPECT_TRUE(parseSvgPath(u"")->isEmpty());
    EXPECT_TRUE(svgPathCached(QStringLiteral("M2"), true).isEmpty());
}

TEST(SvgPathData, CachePerFillRule)
{
    const QString d = QStringLiteral("M2 2h20v20H2zM6 6h12v12H6z");
    const QPainterPath evenOdd = svgPathCached(d, true);
    const QPainterPath nonZero = svgPathCached(d, false);
    EXPECT_EQ(evenOdd.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(nonZero.fillRule(), Qt::WindingFill);
    EXPECT_FALSE(evenOdd.contains(QPointF(12, 12)));  // the hole
    EXPECT_TRUE(nonZero.contains(QPointF(12, 12)));
    EXPECT_EQ(svgPathCached(d, true), evenOdd);
}
