// Generic handlers of the registered REST resources: paged lists with search and ordering,
// records, creation with idempotency keys, OPTIONS field schemas.

#include "local_paging.h"
#include "local_service.h"

#include "core/json/brivo_json.h"

#include <algorithm>

namespace brivo::local {

namespace {

constexpr int kMaxIdempotencyKey = 255;

HttpResponse notFound() { return detailError(404, "Introuvable."); }

HttpResponse methodNotAllowed(const QByteArray &method)
{
    const std::string detail = "Méthode « " + method.toStdString() + " » non autorisée.";
    return HttpResponse::json(405, {{"detail", detail}});
}

HttpResponse invalid(const Json &champs)
{
    return HttpResponse::json(400, {{"brivo_erreur",
                                     {{"code", "donnees_invalides"},
                                      {"message", "Données invalides."},
                                      {"champs", champs}}}});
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

}  // namespace

HttpResponse Service::rest(const HttpRequest &req, const QStringList &segments, const DemoUser &user)
{
    QStringList rest;
    const ResourceSpec *spec = findResource(segments, rest);
    if (!spec || rest.size() > 1)  // no actions are registered yet
        return notFound();
    Caller caller;
    caller.user = &user;
    if (std::optional<HttpResponse> refusal = resolveWorkspace(req, caller))
        return *refusal;

    if (!rest.isEmpty())
        return restRecord(req, *spec, caller, rest.first());
    if (req.method == "GET")
        return restList(req, *spec, caller);
    if (req.method == "OPTIONS")
        return restOptions(*spec);
    if (req.method != "POST")
        return methodNotAllowed(req.method);

    const QString key = QString::fromUtf8(req.header("idempotency-key")).trimmed();
    if (key.isEmpty())
        return restCreate(req, *spec, caller);
    if (key.size() > kMaxIdempotencyKey)
        return detailError(400, "Clé d’idempotence trop longue.");
    if (const std::optional<StoredAnswer> stored = store_->answer(user.id(), req.path, key)) {
        HttpResponse replay;
        replay.status = stored->status;
        replay.addHeader("Content-Type", "application/json");
        replay.addHeader("Idempotent-Replayed", "true");
        replay.body = stored->body;
        return replay;
    }
    HttpResponse created = restCreate(req, *spec, caller);
    if (created.status < 500)
        store_->saveAnswer(user.id(), req.path, key, {created.status, created.body});
    return created;
}

HttpResponse Service::restList(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller)
{
    const std::vector<StoredRow> stored = store_->rows(spec.name, caller.filter);
    std::vector<Json> rows;
    rows.reserve(stored.size());
    const QString search = req.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    for (const StoredRow &r : stored) {
        if (!search.isEmpty()) {
            bool hit = false;
            for (const QString &field : spec.searchable) {
                const Json *v = member(r.data, field.toStdString());
                if (v && !v->is_null() && asText(*v).contains(search, Qt::CaseInsensitive)) {
                    hit = true;
                    break;
                }
            }
            if (!hit)
                continue;
        }
        rows.push_back(presentRow(spec, r.id, r.data));
    }

    QString ordering = req.query.queryItemValue(QStringLiteral("ordering"), QUrl::FullyDecoded).trimmed();
    const bool descending = ordering.startsWith(QLatin1Char('-'));
    if (descending)
        ordering.remove(0, 1);
    const bool known = ordering == QLatin1String("id")
                       || std::any_of(spec.fields.begin(), spec.fields.end(),
                                      [&ordering](const FieldSpec &f) { return f.name == ordering; });
    if (known) {  // unknown fields are ignored, rows stay in id order
        const std::string key = ordering.toStdString();
        std::stable_sort(rows.begin(), rows.end(), [&key, descending](const Json &a, const Json &b) {
            const Json *x = member(a, key);
            const Json *y = member(b, key);
            const int c = compareValues(x ? *x : Json(), y ? *y : Json());
            return descending ? c > 0 : c < 0;
        });
    }
    return pagedAnswer(req, baseUrl(req), rows);
}

HttpResponse Service::restOptions(const ResourceSpec &spec)
{
    Json fields = Json::object();
    fields["id"] = fieldSchema({.name = "id", .type = "integer", .label = "ID", .readOnly = true});
    for (const FieldSpec &f : spec.fields)
        fields[f.name.toStdString()] = fieldSchema(f);
    return HttpResponse::json(200, {{"name", ss(spec.displayName)},
                                    {"description", ""},
                                    {"renders", Json::array({"application/json"})},
                                    {"parses", Json::array({"application/json"})},
                                    {"actions", {{"POST", fields}, {"PUT", fields}}}});
}

HttpResponse Service::restCreate(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller)
{
    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return detailError(400, "Le corps de la requête doit être un objet JSON.");
    Json clean;
    const Json errors = validateInput(spec, *body, false, clean);
    if (!errors.empty())
        return invalid(errors);
    const StoredRow row = store_->insert(spec.name, caller.stored, clean);
    broadcast({{"type", "donnees.modifiees"}, {"modules", Json::array({ss(spec.module)})}});
    return HttpResponse::json(201, presentRow(spec, row.id, row.data));
}

HttpResponse Service::restRecord(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller,
                                 const QString &idText)
{
    bool ok = false;
    const std::int64_t id = idText.toLongLong(&ok);
    if (!ok)
        return notFound();
    const std::optional<StoredRow> row = store_->row(spec.name, id);
    if (!row || (!caller.filter.isEmpty() && row->workspace != caller.filter))
        return notFound();

    const QByteArray &m = req.method;
    if (m == "GET")
        return HttpResponse::json(200, presentRow(spec, row->id, row->data));
    if (m == "DELETE") {
        store_->remove(spec.name, id);
        broadcast({{"type", "donnees.modifiees"}, {"modules", Json::array({ss(spec.module)})}});
        return HttpResponse::noContent();
    }
    if (m != "PATCH" && m != "PUT")
        return methodNotAllowed(m);

    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return detailError(400, "Le corps de la requête doit être un objet JSON.");
    Json clean;
    const bool partial = m == "PATCH";
    const Json errors = validateInput(spec, *body, partial, clean);
    if (!errors.empty())
        return invalid(errors);
    Json data = partial ? row->data : Json::object();
    for (auto it = clean.begin(); it != clean.end(); ++it)
        data[it.key()] = it.value();
    store_->update(spec.name, id, data);
    broadcast({{"type", "donnees.modifiees"}, {"modules", Json::array({ss(spec.module)})}});
    return HttpResponse::json(200, presentRow(spec, id, data));
}

}  // namespace brivo::local
