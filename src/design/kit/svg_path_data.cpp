#include "design/kit/svg_path_data.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <cmath>
#include <numbers>

namespace brivo {

namespace {

class Reader final {
public:
    explicit Reader(QStringView s) : s_(s) {}

    [[nodiscard]] bool atEnd() const { return i_ >= s_.size(); }
    [[nodiscard]] QChar peek() const { return atEnd() ? QChar() : s_[i_]; }
    void advance() { ++i_; }

    void skipWsp()
    {
        while (!atEnd() && isWsp(s_[i_]))
            ++i_;
    }
    void skipCommaWsp()
    {
        skipWsp();
        if (peek() == u',') {
            ++i_;
            skipWsp();
        }
    }
    [[nodiscard]] bool numberAhead() const
    {
        const QChar c = peek();
        return c.isDigit() || c == u'.' || c == u'-' || c == u'+';
    }

    // One number of the grammar: sign, digits, fraction, exponent. A second "." ends it, so
    // "1.5.5" reads as 1.5 then .5.
    [[nodiscard]] std::optional<double> number()
    {
        const qsizetype start = i_;
        if (peek() == u'+' || peek() == u'-')
            ++i_;
        qsizetype digits = 0;
        while (!atEnd() && isAsciiDigit(s_[i_])) {
            ++i_;
            ++digits;
        }
        if (peek() == u'.') {
            ++i_;
            while (!atEnd() && isAsciiDigit(s_[i_])) {
                ++i_;
                ++digits;
            }
        }
        if (digits == 0) {
            i_ = start;
            return std::nullopt;
        }
        if (peek() == u'e' || peek() == u'E') {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_[j] == u'+' || s_[j] == u'-'))
                ++j;
            if (j < s_.size() && isAsciiDigit(s_[j])) {
                i_ = j;
                while (!atEnd() && isAsciiDigit(s_[i_]))
                    ++i_;
            }
        }
        bool ok = false;
        const double v = s_.mid(start, i_ - start).toString().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            i_ = start;
            return std::nullopt;
        }
        return v;
    }

    // An arc flag is one character, so "011" is three arguments.
    [[nodiscard]] std::optional<bool> flag()
    {
        const QChar c = peek();
        if (c != u'0' && c != u'1')
            return std::nullopt;
        ++i_;
        return c == u'1';
    }

private:
    static bool isWsp(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }
    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    QStringView s_;
    qsizetype i_ = 0;
};

double angleBetween(double ux, double uy, double vx, double vy)
{
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Endpoint arc to cubic segments of at most a quarter turn each.
void arcTo(QPainterPath &path, QPointF from, double rx, double ry, double phiDeg, bool large,
           bool sweep, QPointF to)
{
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0.0 || ry == 0.0) {
        path.lineTo(to);
        return;
    }
    const double phi = phiDeg * std::numbers::pi / 180.0;
    const double cosP = std::cos(phi);
    const double sinP = std::sin(phi);
    const double dx2 = (from.x() - to.x()) / 2.0;
    const double dy2 = (from.y() - to.y()) / 2.0;
    const double x1p = cosP * dx2 + sinP * dy2;
    const double y1p = -sinP * dx2 + cosP * dy2;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosP * cxp - sinP * cyp + (from.x() + to.x()) / 2.0;
    const double cy = sinP * cxp + cosP * cyp + (from.y() + to.y()) / 2.0;
    const double ux = (x1p - cxp) / rx;
    const double uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx;
    const double vy = (-y1p - cyp) / ry;
    const double theta1 = angleBetween(1.0, 0.0, ux, uy);
    double dtheta = angleBetween(ux, uy, vx, vy);
    if (!sweep && dtheta > 0)
        dtheta -= 2 * std::numbers::pi;
    else if (sweep && dtheta < 0)
        dtheta += 2 * std::numbers::pi;

    const int segments =
        std::max(1, int(std::ceil(std::abs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
    const double delta = dtheta / segments;
    const double t = 4.0 / 3.0 * std::tan(delta / 4.0);
    auto map = [cx, cy, rx, ry, cosP, sinP](double u, double v) {
        return QPointF(cx + rx * cosP * u - ry * sinP * v, cy + rx * sinP * u + ry * cosP * v);
    };
    for (int k = 0; k < segments; ++k) {
        const double a1 = theta1 + k * delta;
        const double a2 = a1 + delta;
        const QPointF c1 = map(std::cos(a1) - t * std::sin(a1), std::sin(a1) + t * std::cos(a1));
        const QPointF c2 = map(std::cos(a2) + t * std::sin(a2), std::sin(a2) - t * std::cos(a2));
        const QPointF end = k == segments - 1 ? to : map(std::cos(a2), std::sin(a2));
        path.cubicTo(c1, c2, end);
    }
}

int argCount(QChar cmd)
{
    switch (cmd.toUpper().unicode()) {
    case u'M':
    case u'L':
    case u'T': return 2;
    case u'H':
    case u'V': return 1;
    case u'C': return 6;
    case u'S':
    case u'Q': return 4;
    case u'A': return 7;
    case u'Z': return 0;
    default: return -1;
    }
}

}  // namespace

std::optional<QPainterPath> parseSvgPath(QStringView data, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    Reader r(data);
    QPointF cur, start, lastCtrl;
    QChar lastCmd;
    bool subpathClosed = false;

    r.skipWsp();
    while (!r.atEnd()) {
        const QChar cmd = r.peek();
        const int n = argCount(cmd);
        if (n < 0)
            return std::nullopt;
        if (lastCmd.isNull() && cmd.toUpper() != u'M')
            return std::nullopt;  // data must start with a move
        r.advance();
        r.skipWsp();
        if (n == 0) {
            path.closeSubpath();
            cur = start;
            subpathClosed = true;
            lastCmd = cmd;
            lastCtrl = cur;
            r.skipWsp();
            continue;
        }
        QChar act = cmd;  // implicit repeats of a move are lines
        bool first = true;
        do {
            std::array<double, 7> a{};
            for (int k = 0; k < n; ++k) {
                if (k > 0)
                    r.skipCommaWsp();
                std::optional<double> v;
                if (act.toUpper() == u'A' && (k == 3 || k == 4)) {
                    const std::optional<bool> f = r.flag();
                    if (f)
                        v = *f ? 1.0 : 0.0;
                } else {
                    v = r.number();
                }
                if (!v)
                    return std::nullopt;
                a[std::size_t(k)] = *v;
            }
            const bool rel = act.isLower();
            const QPointF base = rel ? cur : QPointF();
            const QChar up = act.toUpper();
            if (subpathClosed && up != u'M') {
                path.moveTo(cur);  // drawing on after a close starts at the subpath's start
            }
            subpathClosed = false;
            QPointF ctrl = cur;
            switch (up.unicode()) {
            case u'M':
                cur = base + QPointF(a[0], a[1]);
                path.moveTo(cur);
                start = cur;
                break;
            case u'L':
                cur = base + QPointF(a[0], a[1]);
                path.lineTo(cur);
                break;
            case u'H':
                cur = QPointF(rel ? cur.x() + a[0] : a[0], cur.y());
                path.lineTo(cur);
                break;
            case u'V':
                cur = QPointF(cur.x(), rel ? cur.y() + a[0] : a[0]);
                path.lineTo(cur);
                break;
            case u'C': {
                const QPointF c1 = base + QPointF(a[0], a[1]);
                ctrl = base + QPointF(a[2], a[3]);
                cur = base + QPointF(a[4], a[5]);
                path.cubicTo(c1, ctrl, cur);
                break;
            }
            case u'S': {
                const QChar prev = lastCmd.toUpper();
                const QPointF c1 = (prev == u'C' || prev == u'S') ? 2 * cur - lastCtrl : cur;
                ctrl = base + QPointF(a[0], a[1]);
                cur = base + QPointF(a[2], a[3]);
                path.cubicTo(c1, ctrl, cur);
                break;
            }
            case u'Q':
                ctrl = base + QPointF(a[0], a[1]);
                cur = base + QPointF(a[2], a[3]);
                path.quadTo(ctrl, cur);
                break;
            case u'T': {
                const QChar prev = lastCmd.toUpper();
                ctrl = (prev == u'Q' || prev == u'T') ? 2 * cur - lastCtrl : cur;
                cur = base + QPointF(a[0], a[1]);
                path.quadTo(ctrl, cur);
                break;
            }
            case u'A': {
                const QPointF to = base + QPointF(a[5], a[6]);
                arcTo(path, cur, a[0], a[1], a[2], a[3] != 0.0, a[4] != 0.0, to);
                cur = to;
                break;
            }
            default: return std::nullopt;
            }
            if (up != u'C' && up != u'S' && up != u'Q' && up != u'T')
                ctrl = cur;
            lastCtrl = ctrl;
            lastCmd = act;
            if (first && up == u'M')
                act = rel ? QChar(u'l') : QChar(u'L');
            first = false;
            r.skipCommaWsp();
        } while (r.numberAhead());
    }
    return path;
}

QPainterPath svgPathCached(const QString &data, bool pairImpair)
{
    static QMutex mutex;
    static QHash<QString, QPainterPath> cache;
    const QString key = (pairImpair ? QStringLiteral("e") : QStringLiteral("n")) + data;
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    QPainterPath path =
        parseSvgPath(data, pairImpair ? Qt::OddEvenFill : Qt::WindingFill).value_or(QPainterPath());
    path.setFillRule(pairImpair ? Qt::OddEvenFill : Qt::WindingFill);
    cache.insert(key, path);
    return path;
}

}  // namespace brivo
