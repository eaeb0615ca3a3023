#pragma once

// One field of a server schema, read from an OPTIONS answer ("actions" -> method -> field).

#include "core/json/brivo_json.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brivo {

struct BrivoChoice {
    Json value;  // any JSON scalar, kind kept
    QString displayName;
    bool operator==(const BrivoChoice &) const = default;
};

struct BrivoFieldSpec {
    QString key;
    QString kind = QStringLiteral("string");
    bool required = false;
    bool readOnly = false;
    QString label;
    std::optional<QString> helpText;
    std::optional<std::int64_t> maxLength;
    std::vector<BrivoChoice> choices;

    // Throws std::invalid_argument when "help_text" is not a text or "max_length" not a number.
    [[nodiscard]] static BrivoFieldSpec fromJson(const QString &key, const Json &entry);
};

using FieldSchema = std::vector<std::pair<QString, BrivoFieldSpec>>;  // in the server's order

}  // namespace brivo
