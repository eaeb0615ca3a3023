#pragma once
// The date serial system: days since 1899-12-30 with the 1900 leap-day convention.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace brivo::editors::sheets {

// A UTC calendar date-time.
struct DateUtc {
    std::int64_t an = 1899;
    int mois = 12, jour = 30, heure = 0, minute = 0, seconde = 0;
    // Day of the week, Sunday 0 to Saturday 6.
    [[nodiscard]] int jourSemaine() const;
    // Whole days since 1899-12-30.
    [[nodiscard]] std::int64_t jours() const;
};

// Days from 1970-01-01 of a (normalised) civil date.
[[nodiscard]] std::int64_t joursCivils(std::int64_t an, std::int64_t mois, std::int64_t jour);
[[nodiscard]] DateUtc civilDeJours(std::int64_t joursOrigine);
[[nodiscard]] int joursDansMois(std::int64_t an, int mois);

// Serials the calendar covers: 100,000,000 days either side of 1970-01-01.
inline constexpr double kSerieMin = -100'000'000.0 + 25569.0;
inline constexpr double kSerieMax = 100'000'000.0 + 25569.0;
[[nodiscard]] inline bool serieDansPlage(double serie)
{
    return serie >= kSerieMin && serie <= kSerieMax;
}

[[nodiscard]] double serieDeDate(std::int64_t an, std::int64_t mois, std::int64_t jour);
// A serial outside the covered range (or not finite) reads as 0: callers check serieDansPlage.
[[nodiscard]] DateUtc dateDeSerie(double serie);
[[nodiscard]] double serieDeDateTime(const QDateTime &t);
[[nodiscard]] std::optional<double> lireDate(const QString &texte);

}  // namespace brivo::editors::sheets
