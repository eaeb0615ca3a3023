#include "features/editors/natif/sheets/formules/dates.h"

#include <cmath>

namespace brivo::editors::sheets {

namespace {
// 1899-12-30 in days from 1970-01-01.
constexpr std::int64_t kOrigine = -25569;

std::int64_t divPlancher(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool chiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Reads min..max ASCII digits at i; -1 when absent.
int chiffres(const QString &t, int &i, int min, int max)
{
    int n = 0, v = 0;
    while (i < t.size() && n < max && chiffre(t[i]))
        v = v * 10 + (t[i].unicode() - '0'), ++i, ++n;
    return n >= min ? v : -1;
}

// "h:mm" or "h:mm:ss" from i to the end; seconds of the day, unchecked.
std::optional<double> heureSeule(const QString &t, int i)
{
    const int h = chiffres(t, i, 1, 2);
    if (h < 0 || i >= t.size() || t[i] != ':')
        return std::nullopt;
    ++i;
    const int mi = chiffres(t, i, 2, 2);
    if (mi < 0)
        return std::nullopt;
    int s = 0;
    if (i < t.size() && t[i] == ':') {
        ++i;
        s = chiffres(t, i, 2, 2);
        if (s < 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    return (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

std::optional<double> dateValide(int an, int mois, int jour)
{
    if (mois < 1 || mois > 12 || jour < 1 || jour > 31)
        return std::nullopt;
    if (jour > joursDansMois(an, mois))
        return std::nullopt;
    return serieDeDate(an, mois, jour);
}
}  // namespace

std::int64_t joursCivils(std::int64_t an, std::int64_t mois, std::int64_t jour)
{
    // Normalise the month, then count days (days may overflow the month freely).
    an += divPlancher(mois - 1, 12);
    mois = mois - 1 - divPlancher(mois - 1, 12) * 12 + 1;
    const std::int64_t y = an - (mois <= 2 ? 1 : 0);
    const std::int64_t era = divPlancher(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (mois + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (jour - 1);
}

DateUtc civilDeJours(std::int64_t joursOrigine)
{
    const std::int64_t z = joursOrigine + kOrigine + 719468;
    const std::int64_t era = divPlancher(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    DateUtc d;
    d.jour = int(doy - (153 * mp + 2) / 5 + 1);
    d.mois = int(mp < 10 ? mp + 3 : mp - 9);
    d.an = yoe + era * 400 + (d.mois <= 2 ? 1 : 0);
    return d;
}

int joursDansMois(std::int64_t an, int mois)
{
    return int(joursCivils(an, mois + 1, 1) - joursCivils(an, mois, 1));
}

std::int64_t DateUtc::jours() const { return joursCivils(an, mois, jour) - kOrigine; }

int DateUtc::jourSemaine() const
{
    // 1970-01-01 was a Thursday (4).
    const std::int64_t j = joursCivils(an, mois, jour);
    return int(((j % 7) + 7 + 4) % 7);
}

double serieDeDate(std::int64_t an, std::int64_t mois, std::int64_t jour)
{
    const std::int64_t d = joursCivils(an, mois, jour) - kOrigine;
    return double(d < 61 ? d - 1 : d);
}

DateUtc dateDeSerie(double serie)
{
    if (!serieDansPlage(serie))
        serie = 0;
    const double a = std::floor(serie);
    const double s = std::round((serie - a) * 86400.0);
    std::int64_t jours = std::int64_t(a) + (a < 61 ? 1 : 0);
    std::int64_t secondes = std::int64_t(s);
    jours += secondes / 86400;
    secondes %= 86400;
    DateUtc d = civilDeJours(jours);
    d.heure = int(secondes / 3600);
    d.minute = int(secondes / 60 % 60);
    d.seconde = int(secondes % 60);
    return d;
}

double serieDeDateTime(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return serieDeDate(d.year(), d.month(), d.day())
           + (h.hour() * 3600 + h.minute() * 60 + h.second()) / 86400.0;
}

std::optional<double> lireDate(const QString &texte)
{
    const QString t = texte.trimmed();
    // year-month-day
    {
        int i = 0;
        const int an = chiffres(t, i, 4, 4);
        if (an >= 0 && i < t.size() && (t[i] == '-' || t[i] == '/')
            && !(i + 1 < t.size() && !chiffre(t[i + 1]))) {
            ++i;
            const int mois = chiffres(t, i, 1, 2);
            if (mois >= 0 && i < t.size() && (t[i] == '-' || t[i] == '/')) {
                ++i;
                const int jour = chiffres(t, i, 1, 2);
                if (jour >= 0) {
                    std::optional<double> heure = 0.0;
                    if (i < t.size()) {
                        heure = (t[i] == ' ' || t[i] == 'T') ? heureSeule(t, i + 1) : std::nullopt;
                    }
                    if (heure) {
                        auto d = dateValide(an, mois, jour);
                        return d ? std::optional<double>(*d + *heure) : std::nullopt;
                    }
                }
            }
        }
    }
    // day/month/year
    {
        int i = 0;
        const int jour = chiffres(t, i, 1, 2);
        if (jour >= 0 && i < t.size() && t[i] == '/') {
            ++i;
            const int mois = chiffres(t, i, 1, 2);
            if (mois >= 0 && i < t.size() && t[i] == '/') {
                ++i;
                const int debut = i;
                const int an = chiffres(t, i, 4, 4);
                if (an >= 0 && !(i < t.size() && chiffre(t[i])) && i - debut == 4) {
                    std::optional<double> heure = 0.0;
                    if (i < t.size())
                        heure = t[i] == ' ' ? heureSeule(t, i + 1) : std::nullopt;
                    if (heure) {
                        auto d = dateValide(an, mois, jour);
                        return d ? std::optional<double>(*d + *heure) : std::nullopt;
                    }
                }
            }
        }
    }
    return heureSeule(t, 0);
}

}  // namespace brivo::editors::sheets
