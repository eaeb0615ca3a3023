#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace brivo {

// A location split into its decoded path segments and its query (form decoding: "+" is a
// space). A text that does not parse as an address keeps the whole text as its path.
struct RouteLocation {
    QString text;  // as given
    QString path;  // the path as written (still percent-encoded), "/" when empty
    QList<QPair<QString, QString>> query;  // decoded, in order

    [[nodiscard]] static RouteLocation parse(const QString &location);
    // The path of a location: the path of its address, else the location itself.
    [[nodiscard]] static QString pathOf(const QString &location);
    // The first value of a query parameter, or none.
    [[nodiscard]] std::optional<QString> queryValue(const QString &name) const;
};

// Matches a path against a pattern ("/kanban/carte/:id"): literal segments compare exactly,
// ":name" takes one non-empty segment (percent-decoded) as a parameter. With prefixOnly, the
// pattern may match only the beginning of the path; `consumed` then tells how many segments.
struct RoutePattern {
    QStringList segments;

    [[nodiscard]] static RoutePattern parse(const QString &pattern);
    [[nodiscard]] std::optional<QHash<QString, QString>> match(const QStringList &pathSegments,
                                                               int from = 0) const;
    // The segments of a path, percent-decoded, empty ones dropped.
    [[nodiscard]] static QStringList split(const QString &path);
};

// What a routed page is built from: the matched location, its parameters and the extra value
// passed along with the navigation.
struct RouteContext {
    QString location;  // full text, path and query
    QString path;
    QHash<QString, QString> params;
    QList<QPair<QString, QString>> query;
    QVariant extra;

    // A path parameter, empty when absent.
    [[nodiscard]] QString param(const QString &name) const { return params.value(name); }
    // The path parameter "id" as a decimal integer; 0 when absent or not an integer.
    [[nodiscard]] std::int64_t intId() const;
    // A query parameter; empty text when absent.
    [[nodiscard]] QString queryText(const QString &name) const;
    [[nodiscard]] std::optional<QString> queryValue(const QString &name) const;
    // A query parameter as a decimal integer; none when absent or not an integer.
    [[nodiscard]] std::optional<std::int64_t> intQuery(const QString &name) const;
    // True when the query parameter equals "1".
    [[nodiscard]] bool flagQuery(const QString &name) const;
};

// A decimal integer with an optional sign, nothing else; none otherwise.
[[nodiscard]] std::optional<std::int64_t> entierDecimal(const QString &text);

}  // namespace brivo
