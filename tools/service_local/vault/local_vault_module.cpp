// The password vault: folders whose name and key are sealed on the client (for the owner and
// for each colleague the folder is shared with), their sealed entries and attached files.
// The service keeps only what it is given and checks who may read and write: the owner
// writes, colleagues of a share read.

#include <QByteArray>

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kCoffres = QStringLiteral("vault/coffres");
const QString kEntrees = QStringLiteral("vault/entrees");
const QString kFichiers = QStringLiteral("vault/fichiers");
const QString kCles = QStringLiteral("e2ee/records");

constexpr qsizetype kContenuMax = 256 * 1024;        // one sealed entry
constexpr qsizetype kFichierMax = 16 * 1024 * 1024;  // one sealed attached file
constexpr int kEntreesMax = 20000;                   // entries in one folder

bool estBase64(const QString &text)
{
    const QByteArray raw = text.toLatin1();
    if (raw.isEmpty() || raw.size() % 4 != 0 || text.size() != raw.size())
        return false;
    return bool(QByteArray::fromBase64Encoding(raw, QByteArray::AbortOnBase64DecodingErrors));
}

// The base64 texts of `keys` in the body; an error answer naming the first one missing.
std::optional<HttpResponse> exiger(const Json &body, std::initializer_list<const char *> keys,
                                   qsizetype max = kContenuMax)
{
    for (const char *key : keys) {
        const auto v = textOf(body, key);
        if (!v || !estBase64(*v))
            return HttpResponse::json(400, {{key, Json::array({"Texte base64 attendu."})}});
        if (v->size() > max)
            return HttpResponse::json(400, {{key, Json::array({"Valeur trop longue."})}});
    }
    return std::nullopt;
}

QString nomDe(const Account &a)
{
    const QString name =
        (qs(a.profile.value("first_name", "")) + u' ' + qs(a.profile.value("last_name", "")))
            .trimmed();
    return name.isEmpty() ? qs(a.profile.value("email", "")) : name;
}

std::int64_t moi(const Call &call) { return call.caller.account.id(); }

std::optional<QString> clePublique(const Store &store, std::int64_t userId)
{
    const auto record = store.document(kCles, QString::number(userId));
    return record ? textOf(*record, "public_key") : std::nullopt;
}

// The share of a folder for a user, when there is one.
const Json *partagePour(const Json &coffre, std::int64_t userId)
{
    const Json *partages = member(coffre, "shares");
    if (!partages || !partages->is_object())
        return nullptr;
    const auto it = partages->find(std::to_string(userId));
    return it == partages->end() ? nullptr : &*it;
}

class Coffres {
public:
    explicit Coffres(ModuleContext &ctx) : ctx_(ctx) {}

    std::vector<StoredRow> entreesDe(std::int64_t coffre) const
    {
        std::vector<StoredRow> out;
        for (const StoredRow &r : ctx_.store.allRows(kEntrees))
            if (r.data.value("vault", std::int64_t(0)) == coffre)
                out.push_back(r);
        return out;
    }

    Json resume(const StoredRow &c, std::int64_t userId) const
    {
        const std::int64_t owner = c.data.value("owner", std::int64_t(0));
        Json out = {{"id", c.id}, {"is_owner", owner == userId}};
        if (owner == userId) {
            out["encrypted_name"] = c.data.value("encrypted_name", "");
            out["name_nonce"] = c.data.value("name_nonce", "");
        } else if (const Json *p = partagePour(c.data, userId)) {
            out["encrypted_name"] = p->value("encrypted_name", "");
            out["name_nonce"] = p->value("name_nonce", "");
            const auto pub = clePublique(ctx_.store, owner);
            out["owner_pubkey"] = pub ? js(*pub) : Json();
            const auto a = findAccount(ctx_.store, owner);
            out["owner_name"] = a ? js(nomDe(*a)) : Json();
        }
        out["entry_count"] = entreesDe(c.id).size();
        return out;
    }

    static Json entree(const StoredRow &r)
    {
        Json out = {{"id", r.id}};
        for (const char *k : {"entry_type", "encrypted_data", "data_nonce", "file_iv"})
            out[k] = r.data.value(k, "");
        out["has_file"] = r.data.value("has_file", false);
        out["file_size"] = r.data.value("file_size", 0);
        out["mime_type"] = r.data.value("mime_type", "");
        return out;
    }

    // The folder when the caller may read it (owner, or a colleague it was shared with).
    std::optional<StoredRow> lisible(const Call &call) const
    {
        const auto c = ctx_.store.row(kCoffres, call.intParam(QStringLiteral("id")));
        if (!c)
            return std::nullopt;
        if (c->data.value("owner", std::int64_t(0)) == moi(call) || partagePour(c->data, moi(call)))
            return c;
        return std::nullopt;
    }
    // Whether the caller owns it; an answer to send otherwise.
    std::optional<HttpResponse> refusSiPasProprietaire(const Call &call) const
    {
        const auto c = lisible(call);
        if (!c)
            return detailError(404, "Coffre introuvable.");
        if (c->data.value("owner", std::int64_t(0)) != moi(call))
            return detailError(403, "Ce coffre est partagé en lecture seule.", "lecture_seule");
        return std::nullopt;
    }
    // The entry of the path inside the path's folder.
    std::optional<StoredRow> entreeDuChemin(const Call &call) const
    {
        const auto e = ctx_.store.row(kEntrees, call.intParam(QStringLiteral("entree")));
        if (!e || e->data.value("vault", std::int64_t(0)) != call.intParam(QStringLiteral("id")))
            return std::nullopt;
        return e;
    }

    HttpResponse liste(const Call &call) const
    {
        Json owned = Json::array(), shared = Json::array();
        for (const StoredRow &c : ctx_.store.allRows(kCoffres)) {
            if (c.data.value("owner", std::int64_t(0)) == moi(call))
                owned.push_back(resume(c, moi(call)));
            else if (partagePour(c.data, moi(call)))
                shared.push_back(resume(c, moi(call)));
        }
        return HttpResponse::json(200, {{"owned", owned}, {"shared", shared}});
    }

    HttpResponse creer(const Call &call)
    {
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        if (auto refus = exiger(
                *body, {"encrypted_name", "name_nonce", "owner_encrypted_key", "owner_key_nonce"}))
            return *refus;
        Json data = {{"owner", moi(call)}, {"shares", Json::object()}};
        for (const char *k :
             {"encrypted_name", "name_nonce", "owner_encrypted_key", "owner_key_nonce"})
            data[k] = body->at(k);
        const StoredRow r = ctx_.store.insert(kCoffres, QString(), data);
        ctx_.dataChanged(QStringLiteral("vault"));
        return HttpResponse::json(201, {{"id", r.id}});
    }

    HttpResponse ouvrir(const Call &call) const
    {
        const auto c = lisible(call);
        if (!c)
            return detailError(404, "Coffre introuvable.");
        const bool owner = c->data.value("owner", std::int64_t(0)) == moi(call);
        Json cle, nom;
        if (owner) {
            cle = {{"type", "owner"},
                   {"encrypted_key", c->data.value("owner_encrypted_key", "")},
                   {"key_nonce", c->data.value("owner_key_nonce", "")}};
            nom = {{"type", "owner"},
                   {"encrypted_name", c->data.value("encrypted_name", "")},
                   {"name_nonce", c->data.value("name_nonce", "")}};
        } else {
            const Json &p = *partagePour(c->data, moi(call));
            const auto pub = clePublique(ctx_.store, c->data.value("owner", std::int64_t(0)));
            cle = {{"type", "recipient"},
                   {"encrypted_key", p.value("encrypted_key", "")},
                   {"key_nonce", p.value("key_nonce", "")},
                   {"owner_pubkey", pub ? js(*pub) : Json()}};
            nom = {{"type", "recipient"},
                   {"encrypted_name", p.value("encrypted_name", "")},
                   {"name_nonce", p.value("name_nonce", "")},
                   {"owner_pubkey", pub ? js(*pub) : Json()}};
        }
        Json entries = Json::array();
        for (const StoredRow &e : entreesDe(c->id))
            entries.push_back(entree(e));
        return HttpResponse::json(200, {{"id", c->id},
                                        {"is_owner", owner},
                                        {"key_blob", cle},
                                        {"name_blob", nom},
                                        {"entries", entries}});
    }

    HttpResponse ajouter(const Call &call)
    {
        if (auto refus = refusSiPasProprietaire(call))
            return *refus;
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        const QString type = textOf(*body, "entry_type").value_or(QStringLiteral("login"));
        if (!QStringList{"login", "note", "card", "file"}.contains(type))
            return HttpResponse::json(400, {{"entry_type", Json::array({"Type inconnu."})}});
        if (auto refus = exiger(*body, {"encrypted_data", "data_nonce"}))
            return *refus;
        const std::int64_t coffre = call.intParam(QStringLiteral("id"));
        if (int(entreesDe(coffre).size()) >= kEntreesMax)
            return detailError(400, "Ce coffre est plein.");
        Json data = {{"vault", coffre},
                     {"entry_type", ss(type)},
                     {"encrypted_data", body->at("encrypted_data")},
                     {"data_nonce", body->at("data_nonce")},
                     {"has_file", false}};
        // A sealed attached file comes with its IV (clients that make file entries).
        QByteArray fichier;
        if (body->contains("file")) {
            if (auto refus = exiger(*body, {"file", "file_iv"}, kFichierMax * 4 / 3 + 4))
                return *refus;
            fichier = QByteArray::fromBase64(textOf(*body, "file")->toLatin1());
            if (QByteArray::fromBase64(textOf(*body, "file_iv")->toLatin1()).size() != 12)
                return HttpResponse::json(400, {{"file_iv", Json::array({"IV de 12 octets."})}});
            data["file_iv"] = body->at("file_iv");
            data["has_file"] = true;
            data["file_size"] = fichier.size();
            data["mime_type"] = ss(textOf(*body, "mime_type")
                                       .value_or(QStringLiteral("application/octet-stream"))
                                       .left(120));
        }
        StoredRow r;
        ctx_.store.transaction([&]() {
            r = ctx_.store.insert(kEntrees, QString(), data);
            if (!fichier.isEmpty())
                ctx_.store.putDocument(kFichiers, QString::number(r.id),
                                       ss(QString::fromLatin1(fichier.toBase64())));
        });
        return HttpResponse::json(201, entree(r));
    }

    HttpResponse remplacer(const Call &call)
    {
        if (auto refus = refusSiPasProprietaire(call))
            return *refus;
        auto e = entreeDuChemin(call);
        if (!e)
            return detailError(404, "Entrée introuvable.");
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        if (auto refus = exiger(*body, {"encrypted_data", "data_nonce"}))
            return *refus;
        e->data["encrypted_data"] = body->at("encrypted_data");
        e->data["data_nonce"] = body->at("data_nonce");
        ctx_.store.update(kEntrees, e->id, e->data);
        return HttpResponse::json(200, entree(*e));
    }

    HttpResponse supprimer(const Call &call)
    {
        if (auto refus = refusSiPasProprietaire(call))
            return *refus;
        const auto e = entreeDuChemin(call);
        if (!e)
            return detailError(404, "Entrée introuvable.");
        ctx_.store.transaction([&]() {
            ctx_.store.remove(kEntrees, e->id);
            ctx_.store.removeDocument(kFichiers, QString::number(e->id));
        });
        return HttpResponse::noContent();
    }

    HttpResponse blob(const Call &call) const
    {
        if (!lisible(call))
            return detailError(404, "Coffre introuvable.");
        const auto e = entreeDuChemin(call);
        const auto doc = e ? ctx_.store.document(kFichiers, QString::number(e->id)) : std::nullopt;
        if (!doc || !doc->is_string())
            return detailError(404, "Aucun fichier pour cette entrée.");
        HttpResponse r;
        r.status = 200;
        r.body = QByteArray::fromBase64(QByteArray::fromStdString(doc->get<std::string>()));
        r.addHeader("Content-Type", "application/octet-stream");
        return r;
    }

    HttpResponse utilisateurs() const
    {
        Json out = Json::array();
        for (const Account &a : allAccounts(ctx_.store)) {
            const auto pub = clePublique(ctx_.store, a.id());
            out.push_back({{"id", a.id()},
                           {"display_name", ss(nomDe(a))},
                           {"email", a.profile.value("email", "")},
                           {"public_key", pub ? js(*pub) : Json()}});
        }
        return HttpResponse::json(200, out);
    }

    HttpResponse partager(const Call &call)
    {
        if (auto refus = refusSiPasProprietaire(call))
            return *refus;
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        const auto destinataire = intOf(*body, "recipient_id");
        if (!destinataire || *destinataire == moi(call) || !findAccount(ctx_.store, *destinataire))
            return HttpResponse::json(400,
                                      {{"recipient_id", Json::array({"Destinataire inconnu."})}});
        if (auto refus =
                exiger(*body, {"encrypted_key", "key_nonce", "encrypted_name", "name_nonce"}))
            return *refus;
        auto c = ctx_.store.row(kCoffres, call.intParam(QStringLiteral("id")));
        Json partage = Json::object();
        for (const char *k : {"encrypted_key", "key_nonce", "encrypted_name", "name_nonce"})
            partage[k] = body->at(k);
        if (!c->data.contains("shares") || !c->data["shares"].is_object())
            c->data["shares"] = Json::object();
        c->data["shares"][std::to_string(*destinataire)] = partage;
        ctx_.store.update(kCoffres, c->id, c->data);
        return HttpResponse::json(200, {{"recipient_id", *destinataire}});
    }

private:
    ModuleContext &ctx_;
};

}  // namespace

BRIVO_STAND_IN_MODULE(vault)
{
    auto coffres = std::make_shared<Coffres>(context);
    RouteRegistry &r = context.routes;
    const QString base = QStringLiteral("/vault/vaults/");
    const QString entree = base + QStringLiteral("{id:int}/entries/{entree:int}/");
    r.add("GET", base, Access::SignedIn, [coffres](const Call &c) { return coffres->liste(c); });
    r.add("POST", base, Access::SignedIn, [coffres](const Call &c) { return coffres->creer(c); });
    r.add("GET", base + QStringLiteral("{id:int}/"), Access::SignedIn,
          [coffres](const Call &c) { return coffres->ouvrir(c); });
    r.add("POST", base + QStringLiteral("{id:int}/entries/"), Access::SignedIn,
          [coffres](const Call &c) { return coffres->ajouter(c); });
    r.add("PUT", entree, Access::SignedIn,
          [coffres](const Call &c) { return coffres->remplacer(c); });
    r.add("DELETE", entree, Access::SignedIn,
          [coffres](const Call &c) { return coffres->supprimer(c); });
    r.add("GET", entree + QStringLiteral("blob/"), Access::SignedIn,
          [coffres](const Call &c) { return coffres->blob(c); });
    r.add("POST", base + QStringLiteral("{id:int}/share/"), Access::SignedIn,
          [coffres](const Call &c) { return coffres->partager(c); });
    r.add("GET", QStringLiteral("/vault/users/"), Access::SignedIn,
          [coffres](const Call &) { return coffres->utilisateurs(); });
}

}  // namespace brivo::local
