// The encrypted drive's transfers: resumable chunked uploads ("/drive/envois/"), chunks and
// finished objects kept on disk, space reservations and 507 reports when a user's quota is
// short, and objects served whole or by byte range ("/drive/files/{id}/blob/").

#include "core/json/brivo_json.h"
#include "local_module_context.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

namespace brivo::local {

namespace {

const QString kEnvois = QStringLiteral("drive/envois");
const QString kObjets = QStringLiteral("drive/objets");
const QString kReservations = QStringLiteral("drive/reservations");
const QString kQuotas = QStringLiteral("drive/quotas");
const QString kCounters = QStringLiteral("drive/counters");  // shared file id counter
const QString kDossiers = QStringLiteral("drive/arborescence");
constexpr std::int64_t kQuotaDefaut = 20LL * 1024 * 1024 * 1024;
constexpr std::int64_t kTailleMax = 1LL << 40;
constexpr std::int64_t kMorceauMax = 16LL * 1024 * 1024;
constexpr std::int64_t kUnite = 1048576;
constexpr qsizetype kTexteMax = 4096;

struct Disque {
    std::unique_ptr<QTemporaryDir> temporaire;
    QString racine;
    [[nodiscard]] QString morceau(const QString &envoi, std::int64_t n) const
    {
        return racine + QStringLiteral("/envois/") + envoi + u'/' + QString::number(n);
    }
    [[nodiscard]] QString objet(std::int64_t id) const
    {
        return racine + QStringLiteral("/objets/") + QString::number(id);
    }
};

std::int64_t moi(const Call &call) { return call.caller.account.id(); }

std::int64_t tailleChiffree(std::int64_t p)
{
    const std::int64_t n = std::max<std::int64_t>(1, (p + kUnite - 1) / kUnite);
    return p + 16 * n;
}

std::int64_t tailleMorceau(const Json &e, std::int64_t n)
{
    const std::int64_t taille = e["taille"].get<std::int64_t>();
    const std::int64_t tm = e["taille_morceau"].get<std::int64_t>();
    return std::clamp<std::int64_t>(taille - n * tm, 0, tm);
}

std::int64_t quotaDe(const Store &store, std::int64_t user)
{
    return store.document(kQuotas, QString::number(user))
        .value_or(Json(kQuotaDefaut))
        .get<std::int64_t>();
}

// Bytes held or promised by a user: finished objects, open uploads, reservations.
std::int64_t occupe(const Store &store, std::int64_t user, const QString &sauf = {})
{
    std::int64_t total = 0;
    for (const auto &[key, o] : store.documents(kObjets)) {
        if (o.value("owner", 0) == user)
            total += o.value("taille", std::int64_t(0));
    }
    for (const auto &[key, e] : store.documents(kEnvois)) {
        if (e.value("owner", 0) == user && key != sauf)
            total += e.value("taille", std::int64_t(0));
    }
    for (const auto &[key, r] : store.documents(kReservations)) {
        if (r.value("owner", 0) == user)
            total += r.value("octets", std::int64_t(0));
    }
    return total;
}

HttpResponse placeManquante(std::int64_t manque, std::int64_t libre, std::int64_t quota)
{
    return HttpResponse::json(507, {{"error", "Le stockage de ton espace est plein."},
                                    {"code", "stockage_plein"},
                                    {"manque", manque},
                                    {"libre", libre},
                                    {"quota", quota},
                                    {"corbeille_octets", 0}});
}

std::optional<Json> envoiDe(const ModuleContext &ctx, const Call &c)
{
    const auto e = ctx.store.document(kEnvois, c.param(QStringLiteral("id")));
    if (!e || e->value("owner", 0) != moi(c))
        return std::nullopt;
    return e;
}

std::vector<std::int64_t> recus(const Json &e)
{
    std::vector<std::int64_t> out;
    for (const Json &n : e.value("recus", Json::array()))
        out.push_back(n.get<std::int64_t>());
    std::sort(out.begin(), out.end());
    return out;
}

HttpResponse ouvrir(ModuleContext &ctx, const Disque &disque, const Call &c)
{
    const auto body = jsonObjectBody(c.request);
    if (!body)
        return detailError(400, "Objet JSON attendu.");
    const QString destination = textOf(*body, "destination").value_or(QString());
    const bool chiffre = destination == u"drive" || destination == u"remplacement";
    if (!chiffre && destination != u"publication" && destination != u"kanban")
        return detailError(400, "Destination inconnue.", "destination");
    const auto taille = intOf(*body, "taille");
    const auto tm = intOf(*body, "taille_morceau");
    if (!taille || *taille < 0 || *taille > kTailleMax || !tm || *tm < 1 || *tm > kMorceauMax)
        return detailError(400, "Taille invalide.", "taille");
    Json e = {{"owner", moi(c)},
              {"destination", ss(destination)},
              {"taille", *taille},
              {"taille_morceau", *tm},
              {"recus", Json::array()}};
    if (chiffre) {
        const auto p = intOf(*body, "file_size");
        const auto iv = textOf(*body, "file_iv");
        if (!p || *p < 0 || tailleChiffree(*p) != *taille || intOf(*body, "taille_unite") != kUnite)
            return detailError(400, "Tailles chiffrées incohérentes.", "taille");
        if (!iv || QByteArray::fromBase64(iv->toLatin1()).size() != 12)
            return detailError(400, "IV invalide.", "file_iv");
        e["file_size"] = *p;
        e["file_iv"] = ss(*iv);
    }
    for (const char *k : {"mime_type", "encrypted_name", "name_nonce", "owner_encrypted_key",
                          "owner_key_nonce", "visibility", "public_name", "nom"}) {
        if (const auto v = textOf(*body, k)) {
            if (v->size() > kTexteMax)
                return detailError(400, "Champ trop long.", k);
            e[k] = ss(*v);
        }
    }
    if (destination == u"drive"
        && (!e.contains("encrypted_name") || !e.contains("owner_encrypted_key")))
        return detailError(400, "Nom ou clé scellés manquants.", "encrypted_name");
    for (const char *k : {"folder_id", "fichier", "remplace", "carte"}) {
        if (const auto v = intOf(*body, k))
            e[k] = *v;
    }
    if (destination == u"remplacement") {
        const auto f = e.contains("fichier") ? ctx.store.document(
                           kObjets, QString::number(e["fichier"].get<std::int64_t>()))
                                             : std::nullopt;
        if (!f || f->value("owner", 0) != moi(c))
            return detailError(404, "Fichier introuvable.");
        if (const auto attendu = textOf(*body, "expected_file_iv");
            attendu && qs(f->value("file_iv", "")) != *attendu)
            return detailError(409, "Le fichier a été modifié entre-temps.", "expected_file_iv");
    }
    // A reservation made for this batch covers the upload.
    std::int64_t reserve = 0;
    if (const auto r = textOf(*body, "reservation")) {
        const auto doc = ctx.store.document(kReservations, *r);
        if (!doc || doc->value("owner", 0) != moi(c))
            return detailError(400, "Réservation inconnue.", "reservation");
        reserve = std::min<std::int64_t>(doc->value("octets", std::int64_t(0)), *taille);
        e["reservation"] = ss(*r);
    }
    const std::int64_t quota = quotaDe(ctx.store, moi(c));
    const std::int64_t apres = occupe(ctx.store, moi(c)) - reserve + *taille;
    if (apres > quota)
        return placeManquante(apres - quota, std::max<std::int64_t>(0, quota - (apres - *taille)),
                              quota);
    const std::int64_t nb = std::max<std::int64_t>(1, (*taille + *tm - 1) / *tm);
    e["nb_morceaux"] = nb;
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    if (!QDir().mkpath(disque.racine + QStringLiteral("/envois/") + id))
        return detailError(500, "Stockage indisponible.");
    ctx.store.putDocument(kEnvois, id, e);
    return HttpResponse::json(201, {{"id", ss(id)}, {"nb_morceaux", nb}, {"taille_morceau", *tm}});
}

HttpResponse deposerMorceau(ModuleContext &ctx, const Disque &disque, const Call &c)
{
    auto e = envoiDe(ctx, c);
    if (!e)
        return detailError(404, "Envoi introuvable.");
    const std::int64_t n = c.intParam(QStringLiteral("n"));
    if (n >= (*e)["nb_morceaux"].get<std::int64_t>())
        return detailError(404, "Morceau hors de l’envoi.");
    if (c.request.body.size() != tailleMorceau(*e, n))
        return detailError(400, "Taille du morceau incorrecte.", "taille");
    const QString id = c.param(QStringLiteral("id"));
    QSaveFile f(disque.morceau(id, n));
    if (!f.open(QIODevice::WriteOnly) || f.write(c.request.body) != c.request.body.size()
        || !f.commit())
        return detailError(500, "Stockage indisponible.");
    std::vector<std::int64_t> r = recus(*e);
    if (std::find(r.begin(), r.end(), n) == r.end())
        (*e)["recus"].push_back(n);
    ctx.store.putDocument(kEnvois, id, *e);
    return HttpResponse::json(200, {{"recu", n}});
}

HttpResponse terminer(ModuleContext &ctx, const Disque &disque, const Call &c)
{
    auto e = envoiDe(ctx, c);
    if (!e)
        return detailError(404, "Envoi introuvable.");
    const QString envoi = c.param(QStringLiteral("id"));
    const std::int64_t nb = (*e)["nb_morceaux"].get<std::int64_t>();
    if (std::int64_t(recus(*e).size()) != nb)
        return detailError(409, "Morceaux manquants.", "morceaux");
    const bool remplacement = (*e)["destination"] == "remplacement";
    std::int64_t id = 0;
    if (remplacement) {
        id = (*e)["fichier"].get<std::int64_t>();
    } else {
        id = ctx.store.document(kCounters, QStringLiteral("file"))
                 .value_or(Json(0))
                 .get<std::int64_t>()
             + 1;
        ctx.store.putDocument(kCounters, QStringLiteral("file"), id);
    }
    QDir().mkpath(disque.racine + QStringLiteral("/objets"));
    QSaveFile out(disque.objet(id));
    if (!out.open(QIODevice::WriteOnly))
        return detailError(500, "Stockage indisponible.");
    for (std::int64_t n = 0; n < nb; ++n) {
        QFile part(disque.morceau(envoi, n));
        if (!part.open(QIODevice::ReadOnly) || part.size() != tailleMorceau(*e, n))
            return detailError(409, "Morceau illisible.", "morceaux");
        while (!part.atEnd()) {
            const QByteArray bloc = part.read(1 << 20);
            if (out.write(bloc) != bloc.size())
                return detailError(500, "Stockage indisponible.");
        }
    }
    if (!out.commit())
        return detailError(500, "Stockage indisponible.");
    Json o = remplacement
                 ? ctx.store.document(kObjets, QString::number(id)).value_or(Json::object())
                 : Json{{"owner", moi(c)}};
    for (const char *k :
         {"taille", "file_size", "file_iv", "mime_type", "encrypted_name", "name_nonce",
          "owner_encrypted_key", "owner_key_nonce", "folder_id", "visibility", "destination"}) {
        if (e->contains(k)
            && !(remplacement
                 && (std::string_view(k) == "encrypted_name" || std::string_view(k) == "name_nonce"
                     || std::string_view(k) == "destination")))
            o[k] = (*e)[k];
    }
    o["format_chiffre"] = 2;
    o["taille_unite"] = kUnite;
    o["uploaded_at"] = ss(ctx.clock().now().toUTC().toString(Qt::ISODateWithMs));
    ctx.store.putDocument(kObjets, QString::number(id), o);
    if (const auto r = textOf(*e, "reservation")) {
        if (auto doc = ctx.store.document(kReservations, *r)) {
            (*doc)["octets"] = std::max<std::int64_t>(
                0, doc->value("octets", std::int64_t(0)) - o["taille"].get<std::int64_t>());
            ctx.store.putDocument(kReservations, *r, *doc);
        }
    }
    ctx.store.removeDocument(kEnvois, envoi);
    QDir(disque.racine + QStringLiteral("/envois/") + envoi).removeRecursively();
    return HttpResponse::json(200, {{"resultat", {{"id", id}}}});
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" over a length; nullopt when unsatisfiable, a pair
// (start, end exclusive) else. `valide` is false for a header this server does not read.
std::optional<std::pair<std::int64_t, std::int64_t>> plage(const QByteArray &header,
                                                           std::int64_t longueur, bool &valide)
{
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(header).trimmed());
    valide = m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())
             && m.captured(1).size() < 19 && m.captured(2).size() < 19;
    if (!valide)
        return std::nullopt;
    if (m.captured(1).isEmpty()) {
        const std::int64_t n = m.captured(2).toLongLong();
        if (n == 0 || longueur == 0)
            return std::nullopt;
        return std::make_pair(std::max<std::int64_t>(0, longueur - n), longueur);
    }
    const std::int64_t a = m.captured(1).toLongLong();
    std::int64_t b = m.captured(2).isEmpty() ? longueur - 1 : m.captured(2).toLongLong();
    if (a >= longueur || b < a)
        return std::nullopt;
    b = std::min(b, longueur - 1);
    return std::make_pair(a, b + 1);
}

HttpResponse blob(ModuleContext &ctx, const Disque &disque, const Call &c)
{
    const std::int64_t id = c.intParam(QStringLiteral("id"));
    const auto o = ctx.store.document(kObjets, QString::number(id));
    if (!o || o->value("owner", 0) != moi(c))
        return detailError(404, "Fichier introuvable.");
    QFile f(disque.objet(id));
    if (!f.open(QIODevice::ReadOnly))
        return detailError(404, "Fichier introuvable.");
    const std::int64_t longueur = f.size();
    HttpResponse r;
    r.addHeader("Content-Type", "application/octet-stream");
    r.addHeader("Accept-Ranges", "bytes");
    const QByteArray range = c.request.header("range");
    if (range.isEmpty()) {
        if (longueur > (512LL << 20))
            return detailError(413, "Objet trop grand pour une lecture entière.");
        r.body = f.readAll();
        return r;
    }
    bool valide = false;
    const auto p = plage(range, longueur, valide);
    if (!p) {
        r.status = valide ? 416 : 400;
        r.addHeader("Content-Range", "bytes */" + QByteArray::number(longueur));
        return r;
    }
    const std::int64_t fin = std::min(p->second, p->first + kMorceauMax * 2);
    f.seek(p->first);
    r.status = 206;
    r.body = f.read(fin - p->first);
    r.addHeader("Content-Range", "bytes " + QByteArray::number(p->first) + '-'
                                     + QByteArray::number(fin - 1) + '/'
                                     + QByteArray::number(longueur));
    return r;
}

}  // namespace

BRIVO_STAND_IN_MODULE(drive)
{
    ModuleContext *ctx = &context;
    auto disque = std::make_shared<Disque>();
    if (context.config.dbPath.isEmpty()) {
        disque->temporaire = std::make_unique<QTemporaryDir>();
        disque->racine = disque->temporaire->path();
    } else {
        disque->racine = context.config.dbPath + QStringLiteral("-drive");
    }
    RouteRegistry &r = context.routes;
    const Access in = Access::SignedIn;
    r.add("POST", QStringLiteral("/drive/envois/"), in,
          [ctx, disque](const Call &c) { return ouvrir(*ctx, *disque, c); });
    r.add("GET", QStringLiteral("/drive/envois/"), in, [ctx](const Call &c) {
        Json out = Json::array();
        for (const auto &[key, e] : ctx->store.documents(kEnvois)) {
            if (e.value("owner", 0) != moi(c))
                continue;
            Json item = e;
            item.erase("owner");
            item["id"] = ss(key);
            out.push_back(item);
        }
        return HttpResponse::json(200, {{"envois", out}});
    });
    r.add("GET", QStringLiteral("/drive/envois/{id:slug}/"), in, [ctx](const Call &c) {
        const auto e = envoiDe(*ctx, c);
        if (!e)
            return detailError(404, "Envoi introuvable.");
        std::int64_t octets = 0;
        for (const std::int64_t n : recus(*e))
            octets += tailleMorceau(*e, n);
        return HttpResponse::json(200, {{"recus", recus(*e)}, {"octets_recus", octets}});
    });
    r.add("DELETE", QStringLiteral("/drive/envois/{id:slug}/"), in, [ctx, disque](const Call &c) {
        if (!envoiDe(*ctx, c))
            return detailError(404, "Envoi introuvable.");
        const QString id = c.param(QStringLiteral("id"));
        ctx->store.removeDocument(kEnvois, id);
        QDir(disque->racine + QStringLiteral("/envois/") + id).removeRecursively();
        return HttpResponse::noContent();
    });
    r.add("PUT", QStringLiteral("/drive/envois/{id:slug}/morceaux/{n:int}/"), in,
          [ctx, disque](const Call &c) { return deposerMorceau(*ctx, *disque, c); });
    r.add("POST", QStringLiteral("/drive/envois/{id:slug}/terminer/"), in,
          [ctx, disque](const Call &c) { return terminer(*ctx, *disque, c); });
    r.add("POST", QStringLiteral("/drive/envois/reservation/"), in, [ctx](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        const auto n = body ? intOf(*body, "octets") : std::nullopt;
        if (!n || *n < 0 || *n > kTailleMax)
            return detailError(400, "Octets attendus.", "octets");
        const std::int64_t quota = quotaDe(ctx->store, moi(c));
        const std::int64_t apres = occupe(ctx->store, moi(c)) + *n;
        if (apres > quota)
            return placeManquante(apres - quota, std::max<std::int64_t>(0, quota - (apres - *n)),
                                  quota);
        const QString id = QUuid::createUuid().toString(QUuid::Id128);
        ctx->store.putDocument(kReservations, id, Json{{"owner", moi(c)}, {"octets", *n}});
        return HttpResponse::json(201, {{"reservation", ss(id)}});
    });
    r.add("DELETE", QStringLiteral("/drive/envois/reservation/{id:slug}/"), in,
          [ctx](const Call &c) {
              const QString id = c.param(QStringLiteral("id"));
              const auto doc = ctx->store.document(kReservations, id);
              if (!doc || doc->value("owner", 0) != moi(c))
                  return detailError(404, "Réservation introuvable.");
              ctx->store.removeDocument(kReservations, id);
              return HttpResponse::noContent();
          });
    r.add("GET", QStringLiteral("/drive/files/"), in, [ctx](const Call &c) {
        const QString folder = c.request.query.queryItemValue(QStringLiteral("folder"));
        const bool tout = c.request.query.hasQueryItem(QStringLiteral("tout"));
        auto dans = [&](const Json &doc, const char *cle) {
            if (tout)
                return true;
            const Json *p = member(doc, cle);
            return folder.isEmpty() ? (!p || p->is_null())
                                    : (p && p->is_number_integer()
                                       && QString::number(p->get<std::int64_t>()) == folder);
        };
        Json folders = Json::array();
        for (const auto &[key, d] : ctx->store.documents(kDossiers)) {
            if (d.value("owner", 0) == moi(c) && dans(d, "parent_id")) {
                Json item = d;
                item.erase("owner");
                item["id"] = key.toLongLong();
                folders.push_back(item);
            }
        }
        Json files = Json::array();
        for (const auto &[key, o] : ctx->store.documents(kObjets)) {
            if (o.value("owner", 0) == moi(c) && dans(o, "folder_id")) {
                Json item = o;
                item.erase("owner");
                item["id"] = key.toLongLong();
                files.push_back(item);
            }
        }
        return HttpResponse::json(200, {{"folders", folders}, {"files", files}});
    });
    r.add("POST", QStringLiteral("/drive/folders/"), in, [ctx](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        const auto nom = body ? textOf(*body, "encrypted_name") : std::nullopt;
        const auto nonce = body ? textOf(*body, "name_nonce") : std::nullopt;
        if (!nom || !nonce || nom->isEmpty() || nom->size() > kTexteMax
            || nonce->size() > kTexteMax)
            return detailError(400, "Nom scellé attendu.", "encrypted_name");
        Json d = {{"owner", moi(c)},
                  {"encrypted_name", ss(*nom)},
                  {"name_nonce", ss(*nonce)},
                  {"created_at", ss(ctx->clock().now().toUTC().toString(Qt::ISODateWithMs))}};
        if (const auto parent = intOf(*body, "parent_id")) {
            const auto p = ctx->store.document(kDossiers, QString::number(*parent));
            if (!p || p->value("owner", 0) != moi(c))
                return detailError(400, "Dossier parent inconnu.", "parent_id");
            d["parent_id"] = *parent;
        }
        const std::int64_t id = ctx->store.document(kCounters, QStringLiteral("folder"))
                                    .value_or(Json(0))
                                    .get<std::int64_t>()
                                + 1;
        ctx->store.putDocument(kCounters, QStringLiteral("folder"), id);
        ctx->store.putDocument(kDossiers, QString::number(id), d);
        return HttpResponse::json(201, {{"id", id}});
    });
    r.add("GET", QStringLiteral("/drive/files/{id:int}/blob/"), in,
          [ctx, disque](const Call &c) { return blob(*ctx, *disque, c); });
    if (context.config.control) {
        // Test control: a user's drive quota in bytes.
        context.addControl(QStringLiteral("drive-quota"), [ctx](const Json &body) {
            const auto user = intOf(body, "user");
            const auto n = intOf(body, "bytes");
            if (!user || !n || *n < 0)
                return detailError(400, "Quota attendu.");
            ctx->store.putDocument(kQuotas, QString::number(*user), *n);
            return HttpResponse::json(200, {{"bytes", *n}});
        });
    }
}

}  // namespace brivo::local
