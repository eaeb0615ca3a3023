#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace brivo {

// The one place where numbers, amounts, sizes and dates become French text for display.
// Missing or unreadable values give "—" (or "" for the relative and full-date forms).
class BrivoFormat final {
public:
    [[nodiscard]] static QString pluriel(std::optional<double> n, const QString &singulier,
                                         const QString &pluriel,
                                         const std::optional<QString> &aucun = {});
    [[nodiscard]] static QString accord(double n, const QString &singulier, const QString &pluriel);
    [[nodiscard]] static QString number(const QVariant &value);
    [[nodiscard]] static QString euros(const QVariant &value, bool cents = false,
                                       bool round = false);
    // A QDateTime is formatted in its own time spec; anything else goes through parse().
    [[nodiscard]] static QString date(const QVariant &value,
                                      const QString &pattern = QStringLiteral("d MMM y"));
    [[nodiscard]] static QString dateTime(const QVariant &value);
    // Relative to Clock::instance().now(), days counted in calendar days.
    [[nodiscard]] static QString relative(const QVariant &value);
    [[nodiscard]] static QString exacte(const QVariant &value);
    [[nodiscard]] static QString bytes(const QVariant &value);
    [[nodiscard]] static std::optional<QDateTime> parse(const QVariant &value);

    // ICU-style date pattern (d dd M MM MMM MMMM y yyyy E EEEE H HH m mm s ss, 'quoted').
    [[nodiscard]] static QString formatPattern(const QDateTime &t, const QString &pattern);
    // Grouped fr-FR digits with at least minDecimals and at most maxDecimals decimals.
    [[nodiscard]] static QString decimal(double v, int minDecimals, int maxDecimals,
                                         bool grouping = true);
};

}  // namespace brivo
