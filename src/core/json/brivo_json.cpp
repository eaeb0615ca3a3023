#include "core/json/brivo_json.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace brivo {

bool jsonDepthWithin(const QByteArray &bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<Json> parseJson(const QByteArray &bytes)
{
    if (!jsonDepthWithin(bytes))
        return std::nullopt;
    Json out = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                           /*allow_exceptions=*/false);
    if (out.is_discarded())
        return std::nullopt;
    return out;
}

QByteArray toBytes(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

static QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", d);
        return QString::fromLatin1(buf);
    }
    // Shortest representation that reads back to the same double.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString asText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return qs(value.get_ref<const std::string &>());
    case Json::value_t::number_integer: return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float: return doubleText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null: return QStringLiteral("null");
    default: return QString::fromUtf8(toBytes(value));
    }
}

const Json *member(const Json &obj, std::string_view key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const Json *firstMember(const Json &obj, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const Json *v = member(obj, key); v && !v->is_null())
            return v;
    return nullptr;
}

std::optional<QString> textOf(const Json &obj, std::string_view key)
{
    const Json *v = member(obj, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return qs(v->get_ref<const std::string &>());
}

std::optional<QString> textOrNumberOf(const Json &obj, std::string_view key)
{
    const Json *v = member(obj, key);
    if (!v || v->is_null() || v->is_object() || v->is_array())
        return std::nullopt;
    return asText(*v);
}

std::optional<std::int64_t> truncated(const Json &value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return std::int64_t(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return std::int64_t(std::trunc(d));
    }
    return std::nullopt;
}

std::optional<std::int64_t> intOf(const Json &obj, std::string_view key)
{
    const Json *v = member(obj, key);
    return v ? truncated(*v) : std::nullopt;
}

std::optional<double> doubleOf(const Json &obj, std::string_view key)
{
    const Json *v = member(obj, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<bool> boolOf(const Json &obj, std::string_view key)
{
    const Json *v = member(obj, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

}  // namespace brivo
