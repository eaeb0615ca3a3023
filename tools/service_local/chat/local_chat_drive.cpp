// The part of the drive that the chat sends files through: encrypted uploads (the service keeps
// the ciphertext, the sealed name and the file key sealed for the owner), the file record as
// each reader sees it, sharing with a colleague, the colleagues and their public keys, and a
// per-user quota (507 with the missing amount when a file does not fit).

#include "local_chat_drive.h"

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"

namespace brivo::local {

namespace {

const QString kFiles = QStringLiteral("drive/files");
const QString kQuotas = QStringLiteral("drive/quotas");
const QString kCounters = QStringLiteral("drive/counters");
const QString kRecords = QStringLiteral("e2ee/records");
constexpr std::int64_t kDefaultQuota = 200LL * 1024 * 1024;
constexpr int kMaxSealed = 4096;

std::int64_t me(const Call &call) { return call.caller.account.id(); }

// The named parts of a multipart body; none when it is not one.
std::optional<std::map<QString, QByteArray>> formParts(const HttpRequest &req)
{
    const QByteArray type = req.header("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray sep = "--" + boundary;
    std::map<QString, QByteArray> parts;
    const QByteArray &body = req.body;
    qsizetype pos = body.indexOf(sep);
    while (pos >= 0) {
        qsizetype start = pos + sep.size();
        if (body.mid(start, 2) == "--")
            break;
        start += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
        const qsizetype nextSep = body.indexOf("\r\n" + sep, headersEnd);
        if (headersEnd < 0 || nextSep < 0)
            break;
        const QByteArray headers = body.mid(start, headersEnd - start);
        const int n = headers.indexOf("name=\"");
        if (n >= 0) {
            const int end = headers.indexOf('"', n + 6);
            parts[QString::fromUtf8(headers.mid(n + 6, end - n - 6))] =
                body.mid(headersEnd + 4, nextSep - headersEnd - 4);
        }
        pos = nextSep + 2;
    }
    return parts;
}

std::int64_t quotaOf(const Store &store, std::int64_t user)
{
    return store.document(kQuotas, QString::number(user))
        .value_or(Json(kDefaultQuota))
        .get<std::int64_t>();
}

std::int64_t usedBy(const Store &store, std::int64_t user)
{
    std::int64_t used = 0;
    for (const auto &[key, f] : store.documents(kFiles))
        if (f.value("owner", 0) == user)
            used += f.value("size", std::int64_t(0));
    return used;
}

bool sealedText(const QByteArray &value) { return !value.isEmpty() && value.size() <= kMaxSealed; }

}  // namespace

void addChatDriveRoutes(ModuleContext &context)
{
    ModuleContext *ctx = &context;
    RouteRegistry &r = context.routes;
    const Access in = Access::SignedIn;
    r.add("GET", QStringLiteral("/drive/users/"), in, [ctx](const Call &) {
        Json out = Json::array();
        for (const Account &a : allAccounts(ctx->store)) {
            const auto record = ctx->store.document(kRecords, QString::number(a.id()));
            const auto pk = record ? textOf(*record, "public_key") : std::nullopt;
            const QString name = (qs(a.profile.value("first_name", "")) + u' '
                                  + qs(a.profile.value("last_name", "")))
                                     .trimmed();
            out.push_back({{"id", a.id()},
                           {"email", a.profile.value("email", "")},
                           {"display_name", ss(name)},
                           {"public_key", pk ? Json(ss(*pk)) : Json(nullptr)},
                           {"has_crypto", pk.has_value()}});
        }
        return HttpResponse::json(200, out);
    });
    r.add("POST", QStringLiteral("/drive/files/"), in, [ctx](const Call &c) {
        const auto parts = formParts(c.request);
        if (!parts)
            return detailError(400, "Formulaire attendu.");
        const auto field = [&parts](const char *name) {
            const auto it = parts->find(QString::fromLatin1(name));
            return it == parts->end() ? QByteArray() : it->second;
        };
        const QByteArray data = field("file");
        for (const char *name :
             {"encrypted_name", "name_nonce", "encrypted_key", "file_key_nonce", "iv"})
            if (!sealedText(field(name)))
                return detailError(400, "Formulaire incomplet.");
        if (data.isEmpty())
            return detailError(400, "Fichier attendu.");
        const std::int64_t user = me(c);
        const std::int64_t quota = quotaOf(ctx->store, user);
        const std::int64_t used = usedBy(ctx->store, user);
        if (used + data.size() > quota)
            return HttpResponse::json(507, {{"detail", "Espace de stockage insuffisant."},
                                            {"code", "stockage_insuffisant"},
                                            {"manque", used + data.size() - quota},
                                            {"libre", std::max<std::int64_t>(0, quota - used)},
                                            {"quota", quota},
                                            {"corbeille", 0}});
        const std::int64_t id = ctx->store.document(kCounters, QStringLiteral("file"))
                                    .value_or(Json(0))
                                    .get<std::int64_t>()
                                + 1;
        ctx->store.putDocument(kCounters, QStringLiteral("file"), id);
        Json f = {{"owner", user},
                  {"size", std::int64_t(data.size())},
                  {"mime_type", field("mime_type").left(200).toStdString()},
                  {"encrypted_name", field("encrypted_name").toStdString()},
                  {"name_nonce", field("name_nonce").toStdString()},
                  {"encrypted_key", field("encrypted_key").toStdString()},
                  {"file_key_nonce", field("file_key_nonce").toStdString()},
                  {"iv", field("iv").toStdString()},
                  {"shares", Json::object()},
                  {"data", data.toBase64().toStdString()}};
        ctx->store.putDocument(kFiles, QString::number(id), f);
        return HttpResponse::json(201, {{"id", id}});
    });
    r.add("GET", QStringLiteral("/drive/files/{id:int}/"), in, [ctx](const Call &c) {
        const std::int64_t id = c.intParam(QStringLiteral("id"));
        const auto f = ctx->store.document(kFiles, QString::number(id));
        if (!f)
            return detailError(404, "Fichier introuvable.");
        const std::int64_t user = me(c);
        Json out = {{"id", id},
                    {"mime_type", (*f)["mime_type"]},
                    {"size", (*f)["size"]},
                    {"iv", (*f)["iv"]}};
        if ((*f)["owner"] == user) {
            for (const char *k :
                 {"encrypted_name", "name_nonce", "encrypted_key", "file_key_nonce"})
                out[k] = (*f)[k];
        } else if (const Json *share = member((*f)["shares"], std::to_string(user))) {
            for (auto it = share->begin(); it != share->end(); ++it)
                out[it.key()] = it.value();
            out["owner_id"] = (*f)["owner"];
        } else {
            return detailError(404, "Fichier introuvable.");
        }
        return HttpResponse::json(200, out);
    });
    r.add("GET", QStringLiteral("/drive/files/{id:int}/content/"), in, [ctx](const Call &c) {
        const auto f =
            ctx->store.document(kFiles, QString::number(c.intParam(QStringLiteral("id"))));
        const std::int64_t user = me(c);
        if (!f || ((*f)["owner"] != user && !member((*f)["shares"], std::to_string(user))))
            return detailError(404, "Fichier introuvable.");
        HttpResponse resp;
        resp.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        resp.body =
            QByteArray::fromBase64(QByteArray::fromStdString((*f)["data"].get<std::string>()));
        return resp;
    });
    r.add("POST", QStringLiteral("/drive/files/{id:int}/share/"), in, [ctx](const Call &c) {
        const QString key = QString::number(c.intParam(QStringLiteral("id")));
        auto f = ctx->store.document(kFiles, key);
        if (!f || (*f)["owner"] != me(c))
            return detailError(404, "Fichier introuvable.");
        const auto body = jsonObjectBody(c.request);
        const auto recipient = body ? intOf(*body, "recipient_id") : std::nullopt;
        if (!recipient || *recipient == me(c) || !findAccount(ctx->store, *recipient))
            return detailError(400, "Destinataire inconnu.");
        Json share = Json::object();
        for (const char *k : {"encrypted_key", "key_nonce", "encrypted_name", "name_nonce"}) {
            const auto v = textOf(*body, k);
            if (!v || v->isEmpty() || v->size() > kMaxSealed)
                return detailError(400, "Partage incomplet.");
            share[k] = ss(*v);
        }
        (*f)["shares"][std::to_string(*recipient)] = share;
        ctx->store.putDocument(kFiles, key, *f);
        return HttpResponse::json(201, {{"ok", true}});
    });
    if (context.config.control)
        // Test control: a user's drive quota in bytes.
        r.add("POST", QStringLiteral("/drive/quota/"), in, [ctx](const Call &c) {
            const auto body = jsonObjectBody(c.request);
            const auto n = body ? intOf(*body, "bytes") : std::nullopt;
            if (!n || *n < 0)
                return detailError(400, "Quota attendu.");
            ctx->store.putDocument(kQuotas, QString::number(me(c)), *n);
            return HttpResponse::json(200, {{"bytes", *n}});
        });
}

}  // namespace brivo::local
