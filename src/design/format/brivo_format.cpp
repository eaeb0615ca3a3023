#include "design/format/brivo_format.h"

#include "core/services/clock.h"

#include <cmath>

namespace brivo {

namespace {

const QString kDash = QStringLiteral("—");
constexpr QChar kGroup(0x202F);  // narrow no-break space between thousands
constexpr QChar kNbsp(0x00A0);   // before the currency symbol

const char16_t *const kMoisCourts[] = {u"janv.", u"févr.", u"mars",  u"avr.", u"mai",  u"juin",
                                       u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};
const char16_t *const kMois[] = {u"janvier",   u"février", u"mars",     u"avril",
                                 u"mai",       u"juin",    u"juillet",  u"août",
                                 u"septembre", u"octobre", u"novembre", u"décembre"};
const char16_t *const kJours[] = {u"lundi",    u"mardi",  u"mercredi", u"jeudi",
                                  u"vendredi", u"samedi", u"dimanche"};

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short: return true;
    default: return false;
    }
}

// Reads an integer or a decimal with a point; nothing else.
std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}  // namespace

QString BrivoFormat::decimal(double v, int minDecimals, int maxDecimals, bool grouping)
{
    if (!std::isfinite(v))
        return kDash;
    const double scale = std::pow(10.0, maxDecimals);
    // Half away from zero, as the locale data's formatters do for display.
    const double rounded = std::round(std::fabs(v) * scale) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (grouping)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, kGroup);
    QString out = (v < 0 && rounded != 0) ? QStringLiteral("-") + intPart : intPart;
    if (!frac.isEmpty())
        out += QLatin1Char(',') + frac;
    return out;
}

QString BrivoFormat::accord(double n, const QString &singulier, const QString &plur)
{
    return std::fabs(n) >= 2 ? plur : singulier;
}

QString BrivoFormat::pluriel(std::optional<double> n, const QString &singulier, const QString &plur,
                             const std::optional<QString> &aucun)
{
    const double v = n.value_or(0);
    if (v == 0 && aucun)
        return *aucun;
    return number(v) + QLatin1Char(' ') + accord(v, singulier, plur);
}

QString BrivoFormat::number(const QVariant &value)
{
    std::optional<double> v;
    if (isNumber(value))
        v = value.toDouble();
    else if (value.isValid() && !value.isNull())
        v = readNumber(value.toString());
    return v ? decimal(*v, 0, 3) : kDash;
}

QString BrivoFormat::euros(const QVariant &value, bool cents, bool round)
{
    std::optional<double> v;
    if (isNumber(value))
        v = value.toDouble();
    else if (value.isValid() && !value.isNull())
        v = readNumber(value.toString().replace(QLatin1Char(','), QLatin1Char('.')));
    if (!v)
        return kDash;
    const double amount = cents ? *v / 100 : *v;
    const int decimals = round ? 0 : 2;
    return decimal(amount, decimals, decimals) + kNbsp + QStringLiteral("€");
}

std::optional<QDateTime> BrivoFormat::parse(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

QString BrivoFormat::formatPattern(const QDateTime &t, const QString &pattern)
{
    const QDate d = t.date();
    const QTime h = t.time();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        auto pad = [n](int v) {
            return QStringLiteral("%1").arg(v, int(std::min<qsizetype>(n, 2)), 10,
                                            QLatin1Char('0'));
        };
        switch (c.unicode()) {
        case 'd': out += pad(d.day()); break;
        case 'M':
            out += n >= 4   ? QString::fromUtf16(kMois[d.month() - 1])
                   : n == 3 ? QString::fromUtf16(kMoisCourts[d.month() - 1])
                            : pad(d.month());
            break;
        case 'y': out += n == 2 ? pad(d.year() % 100) : QString::number(d.year()); break;
        case 'E': out += QString::fromUtf16(kJours[d.dayOfWeek() - 1]); break;
        case 'H': out += pad(h.hour()); break;
        case 'm': out += pad(h.minute()); break;
        case 's': out += pad(h.second()); break;
        default: out += QString(n, c); break;
        }
        i += n;
    }
    return out;
}

QString BrivoFormat::date(const QVariant &value, const QString &pattern)
{
    std::optional<QDateTime> t;
    if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime();
    else
        t = parse(value);
    if (!t || !t->isValid())
        return kDash;
    return formatPattern(*t, pattern);
}

QString BrivoFormat::dateTime(const QVariant &value)
{
    return date(value, QStringLiteral("d MMM y · HH:mm"));
}

namespace {

std::optional<QDateTime> localOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime t = value.toDateTime();
        return t.isValid() ? std::optional(t.toLocalTime()) : std::nullopt;
    }
    return BrivoFormat::parse(value);
}

}  // namespace

QString BrivoFormat::relative(const QVariant &value)
{
    const std::optional<QDateTime> t = localOf(value);
    if (!t)
        return {};
    const QDateTime now = Clock::instance().now().toLocalTime();
    const qint64 d = t->msecsTo(now);
    // Calendar days: two local midnights can be 23 or 25 hours apart.
    const qint64 days = t->date().daysTo(now.date());
    const QString hm = formatPattern(*t, QStringLiteral("HH:mm"));
    if (d < 0) {
        if (days == 0)
            return QStringLiteral("aujourd’hui à ") + hm;
        if (days == -1)
            return QStringLiteral("demain à ") + hm;
        if (days >= -6 && days <= -2)
            return QStringLiteral("dans %1 j").arg(-days);
    } else {
        if (d < 45000)
            return QStringLiteral("à l’instant");
        if (d < 3600000)
            return QStringLiteral("il y a %1 min").arg(std::max<qint64>(1, d / 60000));
        if (days == 0)
            return QStringLiteral("il y a %1 h").arg(d / 3600000);
        if (days == 1)
            return QStringLiteral("hier à ") + hm;
    }
    QString out = QString::number(t->date().day()) + QLatin1Char(' ')
                  + QString::fromUtf16(kMoisCourts[t->date().month() - 1]);
    if (t->date().year() != now.date().year())
        out += QLatin1Char(' ') + QString::number(t->date().year());
    return out;
}

QString BrivoFormat::exacte(const QVariant &value)
{
    const std::optional<QDateTime> t = localOf(value);
    if (!t)
        return {};
    return formatPattern(*t, QStringLiteral("EEEE d MMMM yyyy 'à' HH:mm"));
}

QString BrivoFormat::bytes(const QVariant &value)
{
    double v = 0;
    if (isNumber(value))
        v = value.toDouble();
    else if (value.isValid())
        v = readNumber(value.toString()).value_or(0);
    if (!std::isfinite(v))
        v = 0;
    static const char *const units[] = {"o", "Ko", "Mo", "Go", "To"};
    int i = 0;
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    QString n;
    if (i == 0)
        n = QString::number(qint64(v));
    else
        n = v < 10 ? decimal(v, 1, 1, false) : decimal(v, 0, 0, false);
    return n + QLatin1Char(' ') + QLatin1String(units[i]);
}

}  // namespace brivo
