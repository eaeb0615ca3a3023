// Generic handlers of the REST resources: paged lists with search, filters and ordering,
// records, creation with idempotency keys, OPTIONS field schemas and record actions.

#include <algorithm>

#include "core/json/brivo_json.h"
#include "local_field_validator.h"
#include "local_module_context.h"
#include "local_paging.h"

namespace brivo::local {

namespace {

constexpr int kMaxIdempotencyKey = 255;

HttpResponse notFound() { return detailError(404, "Introuvable."); }

HttpResponse invalid(const Json &champs)
{
    return HttpResponse::json(
        400,
        {{"brivo_erreur",
          {{"code", "donnees_invalides"}, {"message", "Données invalides."}, {"champs", champs}}}});
}

HttpResponse notAnObject()
{
    return detailError(400, "Le corps de la requête doit être un objet JSON.");
}

// Orders JSON values: numbers numerically, texts without regard to case, null first.
int compareValues(const Json &a, const Json &b)
{
    if (a.is_null() || b.is_null())
        return int(b.is_null()) - int(a.is_null());
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return asText(a).compare(asText(b), Qt::CaseInsensitive);
}

QString filterText(const Json &v)
{
    return v.is_boolean() ? QString::fromLatin1(v.get<bool>() ? "true" : "false") : asText(v);
}

class Resource final {
public:
    Resource(ModuleContext &context, const ResourceSpec &spec) : ctx_(context), spec_(spec) {}

    HttpResponse list(const Call &call) const;
    HttpResponse create(const Call &call) const;
    HttpResponse options() const;
    HttpResponse record(const Call &call) const;
    HttpResponse action(const Call &call, const RecordAction &action) const;

private:
    [[nodiscard]] QString workspaceFilter(const Call &call) const
    {
        return spec_.perWorkspace ? call.caller.filter : QString();
    }
    [[nodiscard]] std::optional<StoredRow> visibleRow(const Call &call) const;
    [[nodiscard]] Json validate(const Json &body, bool partial, std::int64_t selfId,
                                Json &clean) const;
    HttpResponse insert(const Call &call) const;

    ModuleContext &ctx_;
    const ResourceSpec &spec_;
};

std::optional<StoredRow> Resource::visibleRow(const Call &call) const
{
    std::optional<StoredRow> row = ctx_.store.row(spec_.name, call.intParam(QStringLiteral("id")));
    const QString filter = workspaceFilter(call);
    if (!row || (!filter.isEmpty() && row->workspace != filter))
        return std::nullopt;
    return row;
}

Json Resource::validate(const Json &body, bool partial, std::int64_t selfId, Json &clean) const
{
    const UniqueCheck taken = [this, selfId](const FieldSpec &field, const Json &value) {
        const std::string key = field.name.toStdString();
        for (const StoredRow &r : ctx_.store.allRows(spec_.name))
            if (r.id != selfId && r.data.contains(key) && r.data[key] == value)
                return true;
        return false;
    };
    return validateFields(spec_.fields, body, partial, taken, clean);
}

HttpResponse Resource::list(const Call &call) const
{
    const HttpRequest &req = call.request;
    const QString filter = workspaceFilter(call);
    const QString search =
        req.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    std::vector<std::pair<QString, std::string>> exact;
    for (const QString &field : spec_.filters) {
        const QString wanted = req.query.queryItemValue(field, QUrl::FullyDecoded);
        if (!wanted.isEmpty())
            exact.emplace_back(wanted, field.toStdString());
    }
    std::vector<const StoredRow *> rows;
    for (const StoredRow &r : ctx_.store.allRows(spec_.name)) {
        if (!filter.isEmpty() && r.workspace != filter)
            continue;
        const bool matches = std::all_of(exact.begin(), exact.end(), [&r](const auto &want) {
            const Json *v = member(r.data, want.second);
            return v && filterText(*v) == want.first;
        });
        if (!matches)
            continue;
        if (!search.isEmpty()) {
            const bool hit = std::any_of(
                spec_.searchable.begin(), spec_.searchable.end(), [&](const QString &f) {
                    const Json *v = member(r.data, f.toStdString());
                    return v && !v->is_null() && asText(*v).contains(search, Qt::CaseInsensitive);
                });
            if (!hit)
                continue;
        }
        rows.push_back(&r);
    }

    QString ordering =
        req.query.queryItemValue(QStringLiteral("ordering"), QUrl::FullyDecoded).trimmed();
    const bool descending = ordering.startsWith(QLatin1Char('-'));
    if (descending)
        ordering.remove(0, 1);
    if (ordering == QLatin1String("id")) {
        if (descending)
            std::reverse(rows.begin(), rows.end());
    } else if (std::any_of(spec_.fields.begin(), spec_.fields.end(),
                           [&ordering](const FieldSpec &f) { return f.name == ordering; })) {
        const std::string key = ordering.toStdString();  // unknown fields keep the id order
        std::stable_sort(rows.begin(), rows.end(),
                         [&key, descending](const StoredRow *a, const StoredRow *b) {
                             const Json *x = member(a->data, key);
                             const Json *y = member(b->data, key);
                             const int c = compareValues(x ? *x : Json(), y ? *y : Json());
                             return descending ? c > 0 : c < 0;
                         });
    }

    const qsizetype count = qsizetype(rows.size());
    const std::optional<PageSlice> slice = pageSlice(req, count);
    if (!slice)
        return invalidPage();
    Json results = Json::array();
    for (qsizetype i = slice->first; i < slice->end; ++i)
        results.push_back(presentRow(spec_, rows[size_t(i)]->id, rows[size_t(i)]->data));
    return pageAnswer(req, ctx_.baseUrl(req), count, *slice, std::move(results));
}

HttpResponse Resource::options() const
{
    Json fields = Json::object();
    fields["id"] = fieldSchema({.name = "id", .type = "integer", .label = "ID", .readOnly = true});
    for (const FieldSpec &f : spec_.fields)
        fields[f.name.toStdString()] = fieldSchema(f);
    return HttpResponse::json(200, {{"name", ss(spec_.displayName)},
                                    {"description", ""},
                                    {"renders", Json::array({"application/json"})},
                                    {"parses", Json::array({"application/json"})},
                                    {"actions", {{"POST", fields}, {"PUT", fields}}}});
}

HttpResponse Resource::insert(const Call &call) const
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return notAnObject();
    Json clean;
    const Json errors = validate(*body, false, 0, clean);
    if (!errors.empty())
        return invalid(errors);
    const QString workspace = spec_.perWorkspace ? call.caller.stored : QString();
    StoredRow row;
    ctx_.store.transaction([&]() {
        row = ctx_.store.insert(spec_.name, workspace, clean);
        if (spec_.onCreate) {
            spec_.onCreate(row.id, row.data);
            ctx_.store.update(spec_.name, row.id, row.data);
        }
    });
    ctx_.dataChanged(spec_.module);
    return HttpResponse::json(201, presentRow(spec_, row.id, row.data));
}

HttpResponse Resource::create(const Call &call) const
{
    const HttpRequest &req = call.request;
    const QString key = QString::fromUtf8(req.header("idempotency-key")).trimmed();
    if (key.isEmpty())
        return insert(call);
    if (key.size() > kMaxIdempotencyKey)
        return detailError(400, "Clé d’idempotence trop longue.");
    const std::int64_t user = call.caller.account.id();
    if (const std::optional<StoredAnswer> stored = ctx_.store.answer(user, req.path, key)) {
        HttpResponse replay;
        replay.status = stored->status;
        replay.addHeader("Content-Type", "application/json");
        replay.addHeader("Idempotent-Replayed", "true");
        replay.body = stored->body;
        return replay;
    }
    HttpResponse created = insert(call);
    if (created.status < 500)
        ctx_.store.saveAnswer(user, req.path, key, {created.status, created.body});
    return created;
}

HttpResponse Resource::record(const Call &call) const
{
    const std::optional<StoredRow> row = visibleRow(call);
    if (!row)
        return notFound();
    const QByteArray &m = call.method();
    if (m == "GET")
        return HttpResponse::json(200, presentRow(spec_, row->id, row->data));
    if (m == "DELETE") {
        ctx_.store.remove(spec_.name, row->id);
        ctx_.dataChanged(spec_.module);
        return HttpResponse::noContent();
    }
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return notAnObject();
    Json clean;
    const bool partial = m == "PATCH";
    const Json errors = validate(*body, partial, row->id, clean);
    if (!errors.empty())
        return invalid(errors);
    Json data = row->data;
    if (!partial) {  // a PUT replaces every writable field
        for (const FieldSpec &f : spec_.fields)
            if (!f.readOnly)
                data.erase(f.name.toStdString());
    }
    for (auto it = clean.begin(); it != clean.end(); ++it)
        data[it.key()] = it.value();
    ctx_.store.update(spec_.name, row->id, data);
    ctx_.dataChanged(spec_.module);
    return HttpResponse::json(200, presentRow(spec_, row->id, data));
}

HttpResponse Resource::action(const Call &call, const RecordAction &action) const
{
    const std::optional<StoredRow> row = visibleRow(call);
    if (!row)
        return notFound();
    return action.handler(call, *row, spec_);
}

}  // namespace

Json fieldSchema(const FieldSpec &field)
{
    Json j = {{"type", field.type.toStdString()},
              {"required", field.required},
              {"read_only", field.readOnly},
              {"label", field.label.toStdString()}};
    if (!field.helpText.isEmpty())
        j["help_text"] = field.helpText.toStdString();
    if (field.maxLength > 0)
        j["max_length"] = field.maxLength;
    if (!field.choices.empty()) {
        Json choices = Json::array();
        for (const FieldChoice &c : field.choices)
            choices.push_back({{"value", c.value}, {"display_name", c.displayName.toStdString()}});
        j["choices"] = choices;
    }
    return j;
}

Json presentRow(const ResourceSpec &spec, std::int64_t id, const Json &data)
{
    Json row = {{"id", id}};
    for (const FieldSpec &f : spec.fields) {
        const std::string key = f.name.toStdString();
        const auto it = data.find(key);
        row[key] = it == data.end() ? Json(nullptr) : *it;
    }
    return row;
}

void addResourceRoutes(ModuleContext &context, const ResourceSpec &spec)
{
    const auto resource = std::make_shared<Resource>(context, spec);
    const QString list = QStringLiteral("/api/v1/") + spec.name + QLatin1Char('/');
    const QString record = list + QStringLiteral("{id:int}/");
    RouteRegistry &routes = context.routes;
    routes.add("GET", list, Access::Workspace,
               [resource](const Call &c) { return resource->list(c); });
    routes.add("POST", list, Access::Workspace,
               [resource](const Call &c) { return resource->create(c); });
    routes.add("OPTIONS", list, Access::Workspace,
               [resource](const Call &) { return resource->options(); });
    for (const char *method : {"GET", "PATCH", "PUT", "DELETE"})
        routes.add(method, record, Access::Workspace,
                   [resource](const Call &c) { return resource->record(c); });
    for (const RecordAction &action : spec.actions) {
        routes.add(action.method, record + action.name + QLatin1Char('/'), Access::Workspace,
                   [resource, &action](const Call &c) { return resource->action(c, action); });
    }
}

}  // namespace brivo::local
