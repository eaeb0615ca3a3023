// Endpoints of the stand-in for end-to-end keys and device sessions: the user's key record,
// the published signing key, the adoption of received shares, the server check ("/health/",
// "/branding/"), device registration and revocation, and sign-out. The service only stores
// what it is given: it never sees a private key or a password.

#include "local_service.h"

#include "core/json/brivo_json.h"

#include <QByteArray>

namespace brivo::local {

namespace {

const QString kRecordPath = QStringLiteral("/chat/crypto/");
const QString kSignaturePath = QStringLiteral("/drive/crypto/signature/");
const QString kAdoptPath = QStringLiteral("/drive/files/shared/adopt/");
const QString kHealthPath = QStringLiteral("/health/");
const QString kBrandingPath = QStringLiteral("/branding/");
const QString kEnregistrerPath = QStringLiteral("/accounts/appareil/enregistrer/");
const QString kDeconnexionPath = QStringLiteral("/accounts/appareil/deconnexion/");
const QString kLogoutPath = QStringLiteral("/accounts/logout/");

constexpr const char *kRecordKeys[] = {"public_key", "encrypted_private_key", "salt",
                                       "recovery_encrypted_private_key", "recovery_salt"};

// A standard, padded base64 text (empty allowed).
bool isBase64(const QString &text)
{
    const QByteArray raw = text.toLatin1();
    if (raw.size() % 4 != 0 || text.size() != raw.size())
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors);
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

std::string userKey(const DemoUser &user) { return std::to_string(user.id()); }

HttpResponse methodNotAllowed() { return detailError(405, "Méthode non autorisée."); }

}  // namespace

bool isE2eePath(const QString &path)
{
    return path == kRecordPath || path == kSignaturePath || path == kAdoptPath ||
           path == kBrandingPath || path == kEnregistrerPath || path == kDeconnexionPath;
}

std::optional<HttpResponse> Service::e2eePublic(const HttpRequest &req)
{
    if (req.path == kHealthPath)
        return req.method == "GET" ? HttpResponse::json(200, {{"status", "healthy"}}) : methodNotAllowed();
    if (req.path == kBrandingPath && req.method == "GET") {
        if (!e2ee_["branding"].is_object())
            e2ee_["branding"] = {{"name", "Brivo Démo"}, {"logo_url", nullptr}, {"primary_color", "#24B4B1"}};
        return HttpResponse::json(200, e2ee_["branding"]);
    }
    if (req.path == kLogoutPath) {
        if (req.method != "POST")
            return methodNotAllowed();
        const std::optional<Json> body = jsonBody(req);
        const auto refresh = body && body->is_object() ? textOf(*body, "refresh") : std::nullopt;
        if (!refresh || refresh->isEmpty())
            return HttpResponse::json(400, {{"refresh", Json::array({"Ce champ est obligatoire."})}});
        tokens_.revoke(*refresh, QStringLiteral("deconnecte"));
        return HttpResponse::noContent();
    }
    return std::nullopt;
}

HttpResponse Service::e2ee(const HttpRequest &req, const DemoUser &user)
{
    if (req.path == kBrandingPath) {
        // Changed by the space's administrators (PUT), read by anyone (GET, above).
        const std::optional<Json> body = jsonBody(req);
        if (req.method != "PUT")
            return methodNotAllowed();
        if (!body || !body->is_object())
            return detailError(400, "Corps JSON attendu.");
        e2ee_["branding"] = *body;
        return HttpResponse::json(200, *body);
    }
    if (req.path == kEnregistrerPath) {
        if (req.method != "POST")
            return methodNotAllowed();
        const std::optional<Json> body = jsonBody(req);
        if (!body || !body->is_object() || !textOf(*body, "plateforme"))
            return HttpResponse::json(400, {{"plateforme", Json::array({"Ce champ est obligatoire."})}});
        const TokenPair pair = tokens_.issue(user.id(), TokenService::kAccessTtlS, true);
        return HttpResponse::json(201, {{"access", ss(pair.access)}, {"refresh", ss(pair.refresh)}});
    }
    if (req.path == kDeconnexionPath)
        return req.method == "POST" ? HttpResponse::noContent() : methodNotAllowed();

    // Every table exists before references are taken: inserting a key into an ordered
    // object moves its members.
    for (const char *table : {"records", "signatures", "adoptions"})
        if (!e2ee_[table].is_object())
            e2ee_[table] = Json::object();
    Json &records = e2ee_["records"];
    Json &signatures = e2ee_["signatures"];
    Json &adoptions = e2ee_["adoptions"];
    const std::string who = userKey(user);

    if (req.path == kRecordPath) {
        if (req.method == "GET") {
            if (!records.contains(who))
                return detailError(404, "Aucune clé pour ce compte.", "sans_cles");
            return HttpResponse::json(200, records[who]);
        }
        if (req.method != "PUT")
            return methodNotAllowed();
        const std::optional<Json> body = jsonBody(req);
        if (!body || !body->is_object())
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
        records[who] = record;
        return HttpResponse::json(200, record);
    }

    if (req.path == kSignaturePath) {
        if (req.method == "GET") {
            const Json key = signatures.contains(who) ? signatures[who] : Json();
            return HttpResponse::json(200, {{"verify_key", key}});
        }
        if (req.method != "POST")
            return methodNotAllowed();
        const std::optional<Json> body = jsonBody(req);
        const auto key = body ? base64Of(*body, "verify_key") : std::nullopt;
        if (!key || QByteArray::fromBase64(key->toLatin1()).size() != 32)
            return HttpResponse::json(400, {{"verify_key", Json::array({"Clé Ed25519 base64 attendue."})}});
        signatures[who] = ss(*key);
        return HttpResponse::json(200, {{"verify_key", ss(*key)}});
    }

    // Adoption of received shares: every entry must carry a share id and a sealed key.
    if (req.method != "POST")
        return methodNotAllowed();
    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object() || !body->contains("adoptions") || !body->at("adoptions").is_array())
        return HttpResponse::json(400, {{"adoptions", Json::array({"Liste attendue."})}});
    const Json &entries = body->at("adoptions");
    Json &mine = adoptions[who];
    if (!mine.is_object())
        mine = Json::object();
    int count = 0;
    for (const Json &entry : entries) {
        const auto id = entry.is_object() ? textOf(entry, "share_id") : std::nullopt;
        const auto key = entry.is_object() ? base64Of(entry, "recipient_encrypted_key") : std::nullopt;
        const auto nonce = entry.is_object() ? base64Of(entry, "recipient_key_nonce") : std::nullopt;
        if (!id || id->isEmpty() || !key || key->isEmpty() || !nonce || nonce->isEmpty())
            return HttpResponse::json(400, {{"adoptions", Json::array({"Entrée d’adoption invalide."})}});
        ++count;
    }
    for (const Json &entry : entries)
        mine[entry.at("share_id").get<std::string>()] = entry;
    return HttpResponse::json(200, {{"adopted", count}});
}

}  // namespace brivo::local
