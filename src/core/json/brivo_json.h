#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace brivo {

// The project's JSON type: member order is kept (error bodies, field schemas), integers and
// doubles stay apart.
using Json = nlohmann::ordered_json;

inline QString qs(const std::string &s) { return QString::fromStdString(s); }
inline std::string ss(const QString &s) { return s.toStdString(); }

// Deepest nesting of arrays and objects accepted from outside: deeper values would overflow the
// stack of every recursive copy, comparison or dump later on.
inline constexpr int kMaxJsonDepth = 256;

// Parses bytes; nullopt when they are not valid JSON or nest deeper than kMaxJsonDepth
// (never throws).
std::optional<Json> parseJson(const QByteArray &bytes);
// True when the arrays and objects of `bytes` nest at most `maxDepth` deep (strings skipped).
bool jsonDepthWithin(const QByteArray &bytes, int maxDepth = kMaxJsonDepth);
// Compact UTF-8 encoding; invalid UTF-8 inside strings is replaced, never thrown.
QByteArray toBytes(const Json &value);

// A value "as text": a string as is; an integer in decimal; a double in its shortest form
// keeping a ".0" on whole values (42.0 -> "42.0"); booleans "true"/"false"; null "null";
// arrays and objects as compact JSON.
QString asText(const Json &value);

// The member `key` of an object, or nullptr when `obj` is not an object or has no such member.
const Json *member(const Json &obj, std::string_view key);

// The first member among `keys` that is present and not null; nullptr when none is.
const Json *firstMember(const Json &obj, std::initializer_list<std::string_view> keys);

// Member readers that never throw. "Absent" covers a missing member, null, and a value of
// another kind.
std::optional<QString> textOf(const Json &obj, std::string_view key);          // strings only
std::optional<QString> textOrNumberOf(const Json &obj, std::string_view key);  // asText of scalars
std::optional<std::int64_t> intOf(const Json &obj, std::string_view key);      // numbers, truncated
std::optional<double> doubleOf(const Json &obj, std::string_view key);         // numbers
std::optional<bool> boolOf(const Json &obj, std::string_view key);             // exactly true/false

// A number truncated toward zero to an integer; nullopt for non-numbers and non-finite values.
std::optional<std::int64_t> truncated(const Json &value);

// Converts a Qt string to a JSON string value.
inline Json js(const QString &s) { return Json(s.toStdString()); }

}  // namespace brivo
