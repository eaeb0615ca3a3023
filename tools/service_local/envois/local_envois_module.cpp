// Chunked uploads ("envois"): each chunk is checked against its SHA-256 and recorded in the
// store under its upload id; a GET lists the chunks received.

#include <QCryptographicHash>

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kUploads = QStringLiteral("envois");
constexpr std::int64_t kMaxChunkNumber = 9999999;

HttpResponse received(const ModuleContext &ctx, const Call &call)
{
    const Json upload =
        ctx.store.document(kUploads, call.param(QStringLiteral("envoi"))).value_or(Json::object());
    Json numbers = Json::array();
    Json digests = Json::object();
    std::vector<std::pair<std::int64_t, std::string>> chunks;
    if (const Json *recus = member(upload, "recus"); recus && recus->is_object())
        for (auto it = recus->begin(); it != recus->end(); ++it)
            if (it.value().is_string())
                chunks.emplace_back(QString::fromStdString(it.key()).toLongLong(),
                                    it.value().get<std::string>());
    std::sort(chunks.begin(), chunks.end());
    for (const auto &[number, digest] : chunks) {
        numbers.push_back(number);
        digests[std::to_string(number)] = digest;
    }
    return HttpResponse::json(200, {{"recus", numbers},
                                    {"sha256", digests},
                                    {"receptions", intOf(upload, "receptions").value_or(0)}});
}

HttpResponse putChunk(ModuleContext &ctx, const Call &call)
{
    const std::int64_t number = call.intParam(QStringLiteral("numero"));
    if (number > kMaxChunkNumber)
        return detailError(404, "Introuvable.");
    const QByteArray digest =
        QCryptographicHash::hash(call.request.body, QCryptographicHash::Sha256).toHex();
    if (call.request.header("x-sha256") != digest)
        return detailError(400, "Empreinte du morceau incorrecte.", "empreinte");
    const QString id = call.param(QStringLiteral("envoi"));
    Json upload = ctx.store.document(kUploads, id).value_or(Json::object());
    if (!upload.is_object() || !upload.contains("recus") || !upload["recus"].is_object())
        upload = {{"recus", Json::object()}, {"receptions", 0}};
    upload["recus"][std::to_string(number)] = digest.toStdString();
    upload["receptions"] = intOf(upload, "receptions").value_or(0) + 1;  // duplicates included
    ctx.store.putDocument(kUploads, id, upload);
    return HttpResponse::json(201, {{"numero", number}, {"sha256", digest.toStdString()}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(envois)
{
    ModuleContext &ctx = context;
    ctx.routes.add("GET", QStringLiteral("/api/v1/envois-morceaux/{envoi:slug}/"), Access::SignedIn,
                   [&ctx](const Call &call) { return received(ctx, call); });
    ctx.routes.add("PUT", QStringLiteral("/api/v1/envois-morceaux/{envoi:slug}/{numero:int}/"),
                   Access::SignedIn, [&ctx](const Call &call) { return putChunk(ctx, call); });
}

}  // namespace brivo::local
