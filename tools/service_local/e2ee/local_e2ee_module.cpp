// End-to-end keys: the user's key record, the published signing key, the adoption of
// received shares, and the server check ("/health/", "/branding/"). The service only stores
// what it is given: it never sees a private key or a password.

#include <QByteArray>

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kRecords = QStringLiteral("e2ee/records");
const QString kSignatures = QStringLiteral("e2ee/signatures");
const QString kAdoptions = QStringLiteral("e2ee/adoptions");
const QString kBranding = QStringLiteral("branding");

constexpr const char *kRecordKeys[] = {"public_key", "encrypted_private_key", "salt",
                                       "recovery_encrypted_private_key", "recovery_salt"};

// A standard, padded base64 text (empty allowed).
bool isBase64(const QString &text)
{
    const QByteArray raw = text.toLatin1();
    if (raw.size() % 4 != 0 || text.size() != raw.size())
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
    return bool(decoded);
}

// The base64 text under `key`; nullopt when it is absent or not a base64 text.
std::optional<QString> base64Of(const Json &obj, const char *key)
{
    const auto text = textOf(obj, key);
    if (!text || !isBase64(*text))
        return std::nullopt;
    return text;
}

QString who(const Call &call) { return QString::number(call.caller.account.id()); }

Json defaultBranding()
{
    return {{"name", "Brivo Démo"}, {"logo_url", nullptr}, {"primary_color", "#24B4B1"}};
}

HttpResponse branding(const ModuleContext &ctx)
{
    return HttpResponse::json(
        200, ctx.store.document(kBranding, QStringLiteral("instance")).value_or(defaultBranding()));
}

// Changed by the space's administrators, read by anyone.
HttpResponse putBranding(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    ctx.store.putDocument(kBranding, QStringLiteral("instance"), *body);
    return HttpResponse::json(200, *body);
}

HttpResponse getRecord(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> record = ctx.store.document(kRecords, who(call));
    if (!record)
        return detailError(404, "Aucune clé pour ce compte.", "sans_cles");
    return HttpResponse::json(200, *record);
}

HttpResponse putRecord(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    Json record = Json::object();
    for (const char *key : kRecordKeys) {
        const bool recovery = std::string_view(key).starts_with("recovery_");
        if (!body->contains(key) && recovery)
            continue;
        const auto value = base64Of(*body, key);
        if (!value || (!recovery && value->isEmpty()))
            return HttpResponse::json(400, {{key, Json::array({"Texte base64 attendu."})}});
        record[key] = ss(*value);
    }
    ctx.store.putDocument(kRecords, who(call), record);
    return HttpResponse::json(200, record);
}

HttpResponse getSignature(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> key = ctx.store.document(kSignatures, who(call));
    return HttpResponse::json(200, {{"verify_key", key ? *key : Json()}});
}

HttpResponse postSignature(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonBody(call.request);
    const auto key = body ? base64Of(*body, "verify_key") : std::nullopt;
    if (!key || QByteArray::fromBase64(key->toLatin1()).size() != 32)
        return HttpResponse::json(400,
                                  {{"verify_key", Json::array({"Clé Ed25519 base64 attendue."})}});
    ctx.store.putDocument(kSignatures, who(call), ss(*key));
    return HttpResponse::json(200, {{"verify_key", ss(*key)}});
}

// Adoption of received shares: every entry must carry a share id and a sealed key.
HttpResponse adopt(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || !body->contains("adoptions") || !body->at("adoptions").is_array())
        return HttpResponse::json(400, {{"adoptions", Json::array({"Liste attendue."})}});
    const Json &entries = body->at("adoptions");
    int count = 0;
    for (const Json &entry : entries) {
        const auto id = entry.is_object() ? textOf(entry, "share_id") : std::nullopt;
        const auto key =
            entry.is_object() ? base64Of(entry, "recipient_encrypted_key") : std::nullopt;
        const auto nonce =
            entry.is_object() ? base64Of(entry, "recipient_key_nonce") : std::nullopt;
        if (!id || id->isEmpty() || !key || key->isEmpty() || !nonce || nonce->isEmpty())
            return HttpResponse::json(
                400, {{"adoptions", Json::array({"Entrée d’adoption invalide."})}});
        ++count;
    }
    Json mine = ctx.store.document(kAdoptions, who(call)).value_or(Json::object());
    if (!mine.is_object())
        mine = Json::object();
    for (const Json &entry : entries)
        mine[entry.at("share_id").get<std::string>()] = entry;
    ctx.store.putDocument(kAdoptions, who(call), mine);
    return HttpResponse::json(200, {{"adopted", count}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(e2ee)
{
    ModuleContext &ctx = context;
    RouteRegistry &r = ctx.routes;
    r.add("GET", QStringLiteral("/health/"), Access::Public, [](const Call &) {
        return HttpResponse::json(200, {{"status", "healthy"}});
    });
    r.add("GET", QStringLiteral("/branding/"), Access::Public,
          [&ctx](const Call &) { return branding(ctx); });
    r.add("PUT", QStringLiteral("/branding/"), Access::SignedIn,
          [&ctx](const Call &call) { return putBranding(ctx, call); });
    r.add("GET", QStringLiteral("/chat/crypto/"), Access::SignedIn,
          [&ctx](const Call &call) { return getRecord(ctx, call); });
    r.add("PUT", QStringLiteral("/chat/crypto/"), Access::SignedIn,
          [&ctx](const Call &call) { return putRecord(ctx, call); });
    r.add("GET", QStringLiteral("/drive/crypto/signature/"), Access::SignedIn,
          [&ctx](const Call &call) { return getSignature(ctx, call); });
    r.add("POST", QStringLiteral("/drive/crypto/signature/"), Access::SignedIn,
          [&ctx](const Call &call) { return postSignature(ctx, call); });
    r.add("POST", QStringLiteral("/drive/files/shared/adopt/"), Access::SignedIn,
          [&ctx](const Call &call) { return adopt(ctx, call); });
}

}  // namespace brivo::local
