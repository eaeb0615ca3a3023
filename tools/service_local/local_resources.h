#pragma once

// The registry of REST resources served under "/api/v1/". Adding a resource is one entry
// of the table in local_resource_table.cpp (and, for demo rows, a list in the demo data).

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brivo::local {

using Json = nlohmann::ordered_json;

struct FieldChoice {
    Json value;
    QString displayName;
};

struct FieldSpec {
    QString name;
    QString type = QStringLiteral("string");  // string, email, url, integer, decimal, boolean, choice, date...
    QString label;
    bool required = false;
    bool readOnly = false;
    int maxLength = 0;  // 0: no limit
    std::vector<FieldChoice> choices;
    QString helpText;
};

struct DemoRow {
    QString workspace;  // workspace id as text
    Json data;
};

struct ResourceSpec {
    QString name;         // "crm/contacts"
    QString displayName;  // the OPTIONS "name"
    QString module;       // module key of data-changed frames
    std::vector<FieldSpec> fields;  // declaration order; "id" is added in front
    QStringList searchable;
    std::function<std::vector<DemoRow>()> demoRows;
};

[[nodiscard]] const std::vector<ResourceSpec> &resourceTable();

// Matches the path segments after "/api/v1/" to the longest registered resource name;
// `rest` receives the segments left after it (id, action).
[[nodiscard]] const ResourceSpec *findResource(const QStringList &segments, QStringList &rest);

// The OPTIONS schema of one field, as the client reads it.
[[nodiscard]] Json fieldSchema(const FieldSpec &field);

// Checks a POST/PUT (partial = false) or PATCH body against the fields. Returns the field
// errors ({"field": ["message"]}, empty when valid) and fills `clean` with the writable
// fields that were given.
[[nodiscard]] Json validateInput(const ResourceSpec &spec, const Json &input, bool partial, Json &clean);

// A stored row as the client sees it: "id", then the fields in declaration order.
[[nodiscard]] Json presentRow(const ResourceSpec &spec, std::int64_t id, const Json &data);

}  // namespace brivo::local
