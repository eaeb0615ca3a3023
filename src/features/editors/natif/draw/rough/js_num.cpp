#include "features/editors/natif/draw/rough/js_num.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace brivo::draw {

void ajouterJsNum(std::string &out, double x)
{
    if (std::isnan(x)) {
        out += "NaN";
        return;
    }
    if (std::isinf(x)) {
        out += x > 0 ? "Infinity" : "-Infinity";
        return;
    }
    if (x == 0) {
        out += '0';
        return;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific);
    *res.ptr = '\0';
    const char *p = buf;
    const char *end = res.ptr;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    // d[.ddd]e[+-]XX
    char digits[32];
    int k = 0;
    const char *e = p;
    while (e < end && *e != 'e') {
        if (*e != '.')
            digits[k++] = *e;
        ++e;
    }
    int exposant = std::atoi(e + 1);
    while (k > 1 && digits[k - 1] == '0')
        --k;
    const int n = exposant + 1;  // position of the decimal point
    if (k <= n && n <= 21) {
        out.append(digits, k);
        out.append(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, n);
        out += '.';
        out.append(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(std::size_t(-n), '0');
        out.append(digits, k);
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, k - 1);
        }
        out += 'e';
        out += (n - 1) < 0 ? '-' : '+';
        out += std::to_string(std::abs(n - 1));
    }
}

std::string jsNum(double x)
{
    std::string s;
    ajouterJsNum(s, x);
    return s;
}

double jsHypot(const std::vector<double> &valeurs)
{
    bool nan = false;
    double m = 0;
    for (double v : valeurs) {
        const double a = std::fabs(v);
        if (std::isinf(a))
            return std::numeric_limits<double>::infinity();
        if (std::isnan(a))
            nan = true;
        else if (a > m)
            m = a;
    }
    if (nan)
        return std::numeric_limits<double>::quiet_NaN();
    if (m == 0)
        return 0;
    double sum = 0, c = 0;
    for (double v : valeurs) {
        const double r = std::fabs(v) / m;
        const double y = (r * r) - c;
        const double t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
    return std::sqrt(sum) * m;
}

double jsHypot2(double a, double b)
{
    const double aa = std::fabs(a), ab = std::fabs(b);
    if (std::isinf(aa) || std::isinf(ab))
        return std::numeric_limits<double>::infinity();
    if (std::isnan(aa) || std::isnan(ab))
        return std::numeric_limits<double>::quiet_NaN();
    const double m = aa > ab ? aa : ab;
    if (m == 0)
        return 0;
    double sum = 0, c = 0;
    for (double v : {aa, ab}) {
        const double r = v / m;
        const double y = (r * r) - c;
        const double t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
    return std::sqrt(sum) * m;
}

double jsRound(double v)
{
    const double f = std::floor(v);
    return (v - f) >= 0.5 ? f + 1 : f;
}

}  // namespace brivo::draw
