#pragma once

// REST resources served under "/api/v1/": a collection of rows in the store, its fields (the
// OPTIONS schema and the rules of the field validator), record actions and demo rows. A
// module declares one with ModuleContext::addResource.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "local_http_server.h"

namespace brivo::local {

struct Call;
struct StoredRow;
struct ResourceSpec;
class ModuleContext;

struct FieldChoice {
    Json value;
    QString displayName;
};

struct FieldSpec {
    QString name;
    // string, email, url, integer, decimal, float, boolean, choice, date, datetime
    QString type = QStringLiteral("string");
    QString label;
    bool required = false;
    bool readOnly = false;
    int maxLength = 0;  // 0: the general bound of texts
    std::vector<FieldChoice> choices;
    QString helpText;
    QString uniqueMessage;  // set: no two rows share a value, this is the refusal
};

struct DemoRow {
    QString workspace;  // workspace id as text
    Json data;
};

// An action on one record: "/api/v1/<resource>/<id>/<name>/".
struct RecordAction {
    QByteArray method;
    QString name;
    std::function<HttpResponse(const Call &, const StoredRow &, const ResourceSpec &)> handler;
};

struct ResourceSpec {
    QString name;                   // "crm/contacts"
    QString displayName;            // the OPTIONS "name"
    QString module;                 // module key of data-changed frames
    std::vector<FieldSpec> fields;  // declaration order; "id" is added in front
    QStringList searchable;
    QStringList filters;       // fields that "?field=value" matches exactly
    bool perWorkspace = true;  // false: every workspace sees every row
    std::vector<RecordAction> actions;
    // Fills the read-only fields of a row created by a client (codes drawn from the id...).
    std::function<void(std::int64_t id, Json &row)> onCreate;
    std::function<std::vector<DemoRow>()> demoRows;  // complete rows, read-only fields included
};

// The OPTIONS schema of one field, as the client reads it.
[[nodiscard]] Json fieldSchema(const FieldSpec &field);

// A stored row as the client sees it: "id", then the fields in declaration order.
[[nodiscard]] Json presentRow(const ResourceSpec &spec, std::int64_t id, const Json &data);

// Adds the list, record, OPTIONS and action routes of a resource.
void addResourceRoutes(ModuleContext &context, const ResourceSpec &spec);

}  // namespace brivo::local
