// The four collaborative document resources ("docs/documents", "sheets/spreadsheets",
// "slides/presentations", "draw/boards") with their actions, the reminder to enable
// encryption, the drive folders and trash restore they use, and the collaboration websocket.

#include <QDateTime>
#include <QUrlQuery>
#include <memory>

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_editors.h"
#include "local_paging.h"

namespace brivo::local::editors {

namespace {

const QStringList kModules = {QStringLiteral("docs"), QStringLiteral("sheets"),
                              QStringLiteral("slides"), QStringLiteral("draw")};
constexpr const char *kEnveloppes[] = {"encrypted_key", "key_nonce", "encrypted_title",
                                       "title_nonce"};

QString nomDe(const Account &a)
{
    const QString propre = (qs(a.profile.value("first_name", std::string())) + QLatin1Char(' ')
                            + qs(a.profile.value("last_name", std::string())))
                               .trimmed();
    return propre.isEmpty() ? qs(a.profile.value("email", std::string())) : propre;
}

Json utilisateur(const Store &store, std::int64_t id)
{
    const std::optional<Account> a = findAccount(store, id);
    return {{"id", id},
            {"nom", a ? ss(nomDe(*a)) : std::string("?")},
            {"photo", a ? a->profile.value("profile_photo_url", Json()) : Json()}};
}

// The row as `userId` sees it; nullopt when it may not.
std::optional<Json> ligne(const Store &store, const Json &doc, std::int64_t userId)
{
    const std::int64_t owner = doc.value("owner", std::int64_t(0));
    const Json *partage = partageDe(doc, userId);
    if (owner != userId && !partage)
        return std::nullopt;
    const Json proprio = utilisateur(store, owner);
    Json row = {{"id", doc.at("id")},
                {"permission", owner == userId ? "edit" : partage->value("permission", "read")},
                {"created_at", doc.value("created_at", "")},
                {"updated_at", doc.value("updated_at", "")},
                {"proprietaire", {{"id", owner}, {"nom", proprio["nom"]}}},
                {"est_proprietaire", owner == userId},
                {"nb_partages", doc.value("partages", Json::array()).size()},
                {"dossier", owner == userId ? doc.value("dossier", Json()) : Json()},
                {"type_cle", owner == userId ? "owner" : "partage"}};
    const Json &source = owner == userId ? doc : *partage;
    for (const char *k : kEnveloppes)
        row[k] = source.value(k, "");
    if (owner != userId)
        row["owner_public_key"] = ss(clePublique(store, owner).value_or(QString()));
    return row;
}

std::int64_t prochainId(Store &store)
{
    const std::int64_t n =
        store.document(kReglages, QStringLiteral("compteur")).value_or(Json(0)).get<std::int64_t>()
        + 1;
    store.putDocument(kReglages, QStringLiteral("compteur"), n);
    return n;
}

HttpResponse champ(const char *key, const char *message)
{
    return HttpResponse::json(400, {{key, Json::array({message})}});
}

// The envelope fields of a body: base64 sealed values and 24-byte nonces.
std::optional<HttpResponse> verifierEnveloppes(const Json &body, bool avecCle)
{
    for (const char *k : kEnveloppes) {
        const bool nonce = std::string_view(k).ends_with("nonce");
        if (!avecCle && std::string_view(k).find("key") != std::string_view::npos)
            continue;
        if (!base64De(body, k, nonce ? 24 : 0))
            return champ(k, nonce ? "Nonce base64 de 24 octets attendu." : "Texte base64 attendu.");
    }
    return std::nullopt;
}

bool dossierExiste(const Store &store, const Json &dossier)
{
    if (dossier.is_null())
        return true;
    return store.document(kDossiers, asText(dossier)).has_value();
}

class Documents final {
public:
    Documents(ModuleContext &ctx, std::shared_ptr<Salles> salles, QString module)
        : ctx_(ctx), salles_(std::move(salles)), module_(std::move(module))
    {
    }

    void routes()
    {
        const QString base = QStringLiteral("/api/v1/") + resourceOf(module_);
        RouteRegistry &r = ctx_.routes;
        r.add("GET", base + "/", Access::SignedIn, [this](const Call &c) { return lister(c); });
        r.add("POST", base + "/", Access::SignedIn, [this](const Call &c) { return creer(c); });
        r.add("GET", base + "/destinataires/", Access::SignedIn,
              [this](const Call &c) { return destinataires(c); });
        r.add("GET", base + "/{id:int}/", Access::SignedIn, [this](const Call &c) {
            return avecDocument(
                c, false, [&](Json &, const Json &row) { return HttpResponse::json(200, row); });
        });
        r.add("DELETE", base + "/{id:int}/", Access::SignedIn,
              [this](const Call &c) { return supprimer(c); });
        r.add("POST", base + "/{id:int}/deplacer/", Access::SignedIn,
              [this](const Call &c) { return deplacer(c); });
        r.add("POST", base + "/{id:int}/renommer/", Access::SignedIn,
              [this](const Call &c) { return renommer(c); });
        r.add("GET", base + "/{id:int}/partages/", Access::SignedIn,
              [this](const Call &c) { return partages(c); });
        r.add("POST", base + "/{id:int}/partager/", Access::SignedIn,
              [this](const Call &c) { return partager(c); });
        r.add("POST", base + "/{id:int}/retirer-partage/", Access::SignedIn,
              [this](const Call &c) { return retirer(c); });
    }

private:
    using Suite = std::function<HttpResponse(Json &doc, const Json &row)>;

    static std::int64_t moi(const Call &c) { return c.caller.account.id(); }

    // Runs `suite` on the document when the caller may see it (and owns it when asked).
    HttpResponse avecDocument(const Call &c, bool proprietaire, const Suite &suite)
    {
        std::optional<Json> doc = document(ctx_.store, module_, c.intParam(QStringLiteral("id")));
        const std::optional<Json> row = doc ? ligne(ctx_.store, *doc, moi(c)) : std::nullopt;
        if (!row)
            return detailError(404, "Introuvable.");
        if (proprietaire && doc->value("owner", std::int64_t(0)) != moi(c))
            return detailError(403, "Seul le propriétaire peut faire cela.");
        return suite(*doc, *row);
    }

    void garder(const Json &doc)
    {
        ctx_.store.putDocument(kDocuments, cleDocument(module_, doc.at("id").get<std::int64_t>()),
                               doc);
    }

    HttpResponse lister(const Call &c)
    {
        std::vector<Json> rows;
        for (const auto &[cle, doc] : ctx_.store.documents(kDocuments)) {
            if (doc.value("module", "") != ss(module_) || doc.value("corbeille", false))
                continue;
            if (std::optional<Json> row = ligne(ctx_.store, doc, moi(c)))
                rows.push_back(std::move(*row));
        }
        const QString ordre = QUrlQuery(c.request.query).queryItemValue(QStringLiteral("ordering"));
        const bool croissant = ordre == QLatin1String("updated_at");
        std::stable_sort(rows.begin(), rows.end(), [croissant](const Json &a, const Json &b) {
            const std::string da = a.value("updated_at", ""), db = b.value("updated_at", "");
            return croissant ? da < db : da > db;
        });
        return pagedAnswer(c.request, ctx_.baseUrl(c.request) + c.request.path, rows);
    }

    HttpResponse creer(const Call &c)
    {
        const std::optional<Json> body = jsonObjectBody(c.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        if (std::optional<HttpResponse> refus = verifierEnveloppes(*body, true))
            return *refus;
        const Json dossier = body->value("drive_folder", Json());
        if (!dossier.is_null() && (!dossier.is_string() && !dossier.is_number_integer()))
            return champ("drive_folder", "Dossier invalide.");
        if (!dossierExiste(ctx_.store, dossier))
            return champ("drive_folder", "Ce dossier n’existe pas.");
        const QString now = horodatage(ctx_);
        Json doc = {{"id", prochainId(ctx_.store)},
                    {"module", ss(module_)},
                    {"owner", moi(c)},
                    {"dossier", dossier.is_null() ? Json() : Json(ss(asText(dossier)))},
                    {"created_at", ss(now)},
                    {"updated_at", ss(now)},
                    {"partages", Json::array()}};
        for (const char *k : kEnveloppes)
            doc[k] = body->at(k);
        garder(doc);
        return HttpResponse::json(201, *ligne(ctx_.store, doc, moi(c)));
    }

    HttpResponse supprimer(const Call &c)
    {
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            doc["corbeille"] = true;
            garder(doc);
            salles_->fermerTout(cleDocument(module_, doc.at("id").get<std::int64_t>()), 4004);
            return HttpResponse::noContent();
        });
    }

    HttpResponse deplacer(const Call &c)
    {
        const std::optional<Json> body = jsonObjectBody(c.request);
        if (!body || !body->contains("drive_folder"))
            return champ("drive_folder", "Champ requis.");
        const Json dossier = body->at("drive_folder");
        if (!dossier.is_null() && !dossier.is_string() && !dossier.is_number_integer())
            return champ("drive_folder", "Dossier invalide.");
        if (!dossierExiste(ctx_.store, dossier))
            return champ("drive_folder", "Ce dossier n’existe pas.");
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            doc["dossier"] = dossier.is_null() ? Json() : Json(ss(asText(dossier)));
            garder(doc);
            return HttpResponse::json(200, {{"ok", true}});
        });
    }

    HttpResponse renommer(const Call &c)
    {
        const std::optional<Json> body = jsonObjectBody(c.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        if (std::optional<HttpResponse> refus = verifierEnveloppes(*body, false))
            return *refus;
        const Json titres = body->value("collab_titles", Json::array());
        if (!titres.is_array())
            return champ("collab_titles", "Liste attendue.");
        for (const Json &t : titres)
            if (!t.is_object() || !t.contains("perm_id")
                || verifierEnveloppes(t, false).has_value())
                return champ("collab_titles", "Entrée invalide.");
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            doc["encrypted_title"] = body->at("encrypted_title");
            doc["title_nonce"] = body->at("title_nonce");
            for (Json &p : doc["partages"])
                for (const Json &t : titres)
                    if (asText(t.at("perm_id")) == asText(p.at("id"))) {
                        p["encrypted_title"] = t.at("encrypted_title");
                        p["title_nonce"] = t.at("title_nonce");
                    }
            doc["updated_at"] = ss(horodatage(ctx_));
            garder(doc);
            salles_->diffuser(cleDocument(module_, doc.at("id").get<std::int64_t>()),
                              {{"type", "renamed"}});
            return HttpResponse::json(200, *ligne(ctx_.store, doc, moi(c)));
        });
    }

    HttpResponse partages(const Call &c)
    {
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            Json out = Json::array();
            for (const Json &p : doc.value("partages", Json::array())) {
                const std::int64_t uid = p.value("user_id", std::int64_t(0));
                out.push_back(
                    {{"id", p.at("id")},
                     {"utilisateur", utilisateur(ctx_.store, uid)},
                     {"permission", p.value("permission", "read")},
                     {"public_key", ss(clePublique(ctx_.store, uid).value_or(QString()))}});
            }
            return HttpResponse::json(200, out);
        });
    }

    HttpResponse destinataires(const Call &c)
    {
        Json out = Json::array();
        for (const Account &a : allAccounts(ctx_.store)) {
            if (a.id() == moi(c))
                continue;
            const std::optional<QString> cle = clePublique(ctx_.store, a.id());
            out.push_back({{"id", a.id()},
                           {"nom", ss(nomDe(a))},
                           {"email", a.profile.value("email", "")},
                           {"photo", a.profile.value("profile_photo_url", Json())},
                           {"a_des_cles", cle.has_value()},
                           {"public_key", cle ? Json(ss(*cle)) : Json()}});
        }
        return HttpResponse::json(200, out);
    }

    HttpResponse partager(const Call &c)
    {
        const std::optional<Json> body = jsonObjectBody(c.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        if (std::optional<HttpResponse> refus = verifierEnveloppes(*body, true))
            return *refus;
        const std::optional<std::int64_t> dest = intOf(*body, "destinataire");
        const QString perm = textOf(*body, "permission").value_or(QString());
        if (perm != QLatin1String("read") && perm != QLatin1String("edit"))
            return champ("permission", "« read » ou « edit » attendu.");
        if (!dest || !findAccount(ctx_.store, *dest) || *dest == moi(c))
            return champ("destinataire", "Destinataire inconnu.");
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            Json &liste = doc["partages"];
            Json nouveau = {
                {"id", prochainId(ctx_.store)}, {"user_id", *dest}, {"permission", ss(perm)}};
            for (const char *k : kEnveloppes)
                nouveau[k] = body->at(k);
            for (auto it = liste.begin(); it != liste.end();)
                it = it->value("user_id", std::int64_t(0)) == *dest ? liste.erase(it) : it + 1;
            liste.push_back(nouveau);
            garder(doc);
            return HttpResponse::json(201, {{"id", nouveau["id"]}});
        });
    }

    HttpResponse retirer(const Call &c)
    {
        const std::optional<Json> body = jsonObjectBody(c.request);
        const Json *id = body ? member(*body, "partage") : nullptr;
        if (!id || id->is_null())
            return champ("partage", "Champ requis.");
        return avecDocument(c, true, [&](Json &doc, const Json &) {
            Json &liste = doc["partages"];
            std::optional<std::int64_t> retire;
            for (auto it = liste.begin(); it != liste.end();) {
                if (asText(it->at("id")) == asText(*id)) {
                    retire = it->value("user_id", std::int64_t(0));
                    it = liste.erase(it);
                } else {
                    ++it;
                }
            }
            if (!retire)
                return detailError(404, "Ce partage n’existe pas.");
            garder(doc);
            salles_->fermerTout(cleDocument(module_, doc.at("id").get<std::int64_t>()), 4004,
                                retire);
            return HttpResponse::json(200, {{"ok", true}});
        });
    }

    ModuleContext &ctx_;
    std::shared_ptr<Salles> salles_;
    QString module_;
};

HttpResponse prevenir(ModuleContext &ctx, const Call &c)
{
    const std::optional<Json> body = jsonObjectBody(c.request);
    const std::optional<std::int64_t> uid = body ? intOf(*body, "user_id") : std::nullopt;
    if (!uid || !findAccount(ctx.store, *uid))
        return champ("user_id", "Collègue inconnu.");
    if (clePublique(ctx.store, *uid))
        return HttpResponse::json(200, {{"statut", "deja_active"}});
    const QString cle =
        QString::number(c.caller.account.id()) + QLatin1Char(':') + QString::number(*uid);
    const QString jour = ctx.clock().now().toUTC().date().toString(Qt::ISODate);
    if (ctx.store.document(kPrevenus, cle) == Json(ss(jour)))
        return HttpResponse::json(200, {{"statut", "deja_prevenu"}});
    ctx.store.putDocument(kPrevenus, cle, ss(jour));
    return HttpResponse::json(200, {{"statut", "prevenu"}});
}

HttpResponse dossiers(ModuleContext &ctx, const Call &c)
{
    std::vector<Json> rows;
    for (const auto &[id, d] : ctx.store.documents(kDossiers))
        if (d.value("owner", std::int64_t(0)) == c.caller.account.id())
            rows.push_back({{"id", ss(id)},
                            {"name", d.value("name", "")},
                            {"parent", d.value("parent", Json())}});
    return pagedAnswer(c.request, ctx.baseUrl(c.request) + c.request.path, rows);
}

HttpResponse restaurer(ModuleContext &ctx, const Call &c)
{
    const std::optional<Json> body = jsonObjectBody(c.request);
    const Json docs = body ? body->value("documents", Json::array()) : Json();
    if (!docs.is_array())
        return champ("documents", "Liste attendue.");
    int restaures = 0;
    for (const Json &d : docs) {
        const QString module = d.is_object() ? textOf(d, "type").value_or(QString()) : QString();
        const std::optional<std::int64_t> id = d.is_object() && d.contains("id")
                                                   ? std::optional(asText(d.at("id")).toLongLong())
                                                   : std::nullopt;
        if (resourceOf(module).isEmpty() || !id)
            continue;
        std::optional<Json> doc = ctx.store.document(kDocuments, cleDocument(module, *id));
        if (!doc || doc->value("owner", std::int64_t(0)) != c.caller.account.id())
            continue;
        (*doc)["corbeille"] = false;
        ctx.store.putDocument(kDocuments, cleDocument(module, *id), *doc);
        ++restaures;
    }
    return HttpResponse::json(200, {{"restaures", restaures}});
}

}  // namespace

QString resourceOf(const QString &module)
{
    static const std::map<QString, QString> table = {
        {QStringLiteral("docs"), QStringLiteral("docs/documents")},
        {QStringLiteral("sheets"), QStringLiteral("sheets/spreadsheets")},
        {QStringLiteral("slides"), QStringLiteral("slides/presentations")},
        {QStringLiteral("draw"), QStringLiteral("draw/boards")}};
    const auto it = table.find(module);
    return it == table.end() ? QString() : it->second;
}

QString cleDocument(const QString &module, std::int64_t id)
{
    return module + QLatin1Char('/') + QString::number(id);
}

std::optional<Json> document(const Store &store, const QString &module, std::int64_t id)
{
    std::optional<Json> doc = store.document(kDocuments, cleDocument(module, id));
    if (!doc || doc->value("corbeille", false))
        return std::nullopt;
    return doc;
}

const Json *partageDe(const Json &doc, std::int64_t userId)
{
    const Json *liste = member(doc, "partages");
    if (!liste || !liste->is_array())
        return nullptr;
    for (const Json &p : *liste)
        if (p.value("user_id", std::int64_t(0)) == userId)
            return &p;
    return nullptr;
}

bool base64De(const Json &obj, const char *key, int bytes)
{
    const std::optional<QString> text = textOf(obj, key);
    if (!text || text->isEmpty() || text->size() > 8 * 1024 * 1024)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text->toLatin1().size() != text->size())
        return false;
    return bytes == 0 ? !decoded.decoded.isEmpty() : decoded.decoded.size() == bytes;
}

std::optional<QString> clePublique(const Store &store, std::int64_t userId)
{
    const QString id = QString::number(userId);
    if (const std::optional<Json> record = store.document(QStringLiteral("e2ee/records"), id))
        if (std::optional<QString> k = textOf(*record, "public_key"); k && !k->isEmpty())
            return k;
    if (const std::optional<Json> demo = store.document(kClesDemo, id))
        if (std::optional<QString> k = textOf(*demo, "public_key"); k && !k->isEmpty())
            return k;
    return std::nullopt;
}

QString horodatage(const ModuleContext &ctx)
{
    return ctx.clock().now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

}  // namespace brivo::local::editors

namespace brivo::local {

BRIVO_STAND_IN_MODULE(editors)
{
    ModuleContext &ctx = context;
    auto salles = std::make_shared<editors::Salles>(ctx);
    // Held by the routes' handlers for the life of the service.
    auto documents = std::make_shared<std::vector<std::unique_ptr<editors::Documents>>>();
    for (const QString &module : editors::kModules) {
        documents->push_back(std::make_unique<editors::Documents>(ctx, salles, module));
        documents->back()->routes();
    }
    ctx.routes.add("POST", QStringLiteral("/api/v1/chiffrement/prevenir/"), Access::SignedIn,
                   [&ctx, documents](const Call &c) {
                       (void)documents;
                       return editors::prevenir(ctx, c);
                   });
    ctx.routes.add("GET", QStringLiteral("/api/v1/drive/folders/"), Access::SignedIn,
                   [&ctx](const Call &c) { return editors::dossiers(ctx, c); });
    ctx.routes.add("POST", QStringLiteral("/api/v1/drive/trash/restore/"), Access::SignedIn,
                   [&ctx](const Call &c) { return editors::restaurer(ctx, c); });
    for (const QString &module : editors::kModules)
        ctx.addSocketRoute(QStringLiteral("/ws/") + module + QLatin1Char('/'),
                           [salles](const SocketOpening &o) { salles->ouvrir(o); });
    ctx.addControl(QStringLiteral("editors/limite"), [salles](const Json &body) {
        const std::optional<std::int64_t> n = intOf(body, "limite");
        if (!n || *n < 0)
            return HttpResponse::json(400, {{"limite", Json::array({"Entier attendu."})}});
        salles->setLimite(int(*n));
        return HttpResponse::json(200, {{"limite", *n}});
    });
    ctx.onDemo([&ctx]() { editors::semerDemo(ctx); });
}

}  // namespace brivo::local
