#include "core/espaces/resumes_espaces.h"

#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"

#include <QPointer>

namespace brivo {

namespace {

std::optional<QString> texteCompte(const Json &compte, std::string_view key)
{
    const Json *v = member(compte, key);
    if (!v || v->is_null())
        return std::nullopt;
    const QString text = asText(*v).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

Json texteOuNull(const std::optional<QString> &v) { return v ? Json(ss(*v)) : Json(); }

HttpRequest requete(QString path, const std::optional<QString> &workspace,
                    QList<QPair<QString, QString>> query = {})
{
    HttpRequest req;
    req.method = "GET";
    req.path = std::move(path);
    req.query = std::move(query);
    if (workspace)
        req.headers.append({QByteArrayLiteral("X-Brivo-Workspace"), workspace->toUtf8()});
    req.receiveTimeoutMs = ResumesEspaces::kDelaiMs;
    return req;
}

// The body of a GET, or nothing when it fails.
QCoro::Task<std::optional<Json>> corpsOuRien(std::shared_ptr<HttpClient> client, HttpRequest req)
{
    try {
        const HttpResponse r = co_await client->fetch(std::move(req));
        co_return r.json.value_or(Json::object());
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace

ResumeEspace ResumeEspace::avecEtat(EtatSessionEspace e, std::optional<bool> cle) const
{
    ResumeEspace copy = *this;
    copy.etat = e;
    if (cle)
        copy.chiffrementOuvert = *cle;
    return copy;
}

ResumeEspace ResumeEspace::depuisResume(const QString &id, const Json &object,
                                        std::optional<QDateTime> luLe)
{
    ResumeEspace r;
    r.id = id;
    const Json *compte = member(object, "compte");
    const Json *projets = member(object, "projets");
    const Json emptyObject = Json::object();
    const Json &c = compte && compte->is_object() ? *compte : emptyObject;
    const Json &p = projets && projets->is_object() ? *projets : emptyObject;
    r.displayName = texteCompte(c, "display_name");
    r.email = texteCompte(c, "email");
    r.roleName = texteCompte(c, "role_name");
    r.profilePhotoUrl = texteCompte(c, "profile_photo_url");
    r.nonLus = intOf(object, "non_lus").value_or(0);
    r.projets = workspacesActifs(member(p, "results"));
    r.canRoot = boolOf(p, "can_root") == std::optional<bool>(true);
    const Json *nom = member(p, "nom_groupe");
    r.nomGroupe = nom && !nom->is_null() ? asText(*nom) : QString();
    r.current = intOf(p, "current");
    const Json *scope = member(p, "scope");
    r.scope = scope && !scope->is_null() ? asText(*scope) : QStringLiteral("none");
    r.luLe = luLe ? luLe : std::optional<QDateTime>(Clock::instance().now());
    r.etat = EtatSessionEspace::connecte;
    r.chiffrementOuvert = true;
    return r;
}

Json ResumeEspace::toCache() const
{
    Json results = Json::array();
    for (const Workspace &w : projets)
        results.push_back(w.toJson());
    return {{"compte",
             {{"display_name", texteOuNull(displayName)},
              {"email", texteOuNull(email)},
              {"role_name", texteOuNull(roleName)},
              {"profile_photo_url", texteOuNull(profilePhotoUrl)}}},
            {"non_lus", nonLus},
            {"projets",
             {{"results", results},
              {"can_root", canRoot},
              {"nom_groupe", ss(nomGroupe)},
              {"current", current ? Json(*current) : Json()},
              {"scope", ss(scope)}}},
            {"lu_le", luLe ? Json(ss(luLe->toString(Qt::ISODateWithMs))) : Json()}};
}

QString nomAfficheCompte(const Json &me)
{
    QStringList parts;
    for (const char *key : {"first_name", "last_name"}) {
        const QString part = textOrNumberOf(me, key).value_or(QString()).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    const QString name = parts.join(QLatin1Char(' '));
    return name.isEmpty() ? textOrNumberOf(me, "email").value_or(QString()) : name;
}

ResumesEspaces &ResumesEspaces::instance()
{
    static ResumesEspaces *resumes = new ResumesEspaces();
    return *resumes;
}

std::optional<ResumeEspace> ResumesEspaces::de(const QString &serverId) const
{
    auto it = resumes_.find(serverId);
    return it == resumes_.end() ? std::nullopt : std::optional<ResumeEspace>(it->second);
}

QCoro::Task<ResumeEspace> ResumesEspaces::rafraichir(SavedServer server)
{
    QPointer<ResumesEspaces> self(this);
    const QString id = server.id;
    if (auto it = enCours_.find(id); it != enCours_.end()) {
        const std::shared_ptr<SharedPending<ResumeEspace>> pending = it->second;
        co_return co_await pending->wait();
    }
    const std::shared_ptr<SharedPending<ResumeEspace>> pending =
        SharedPending<ResumeEspace>::create();
    enCours_[id] = pending;
    ResumeEspace result = co_await lire(std::move(server));
    if (self)
        self->enCours_.erase(id);
    pending->complete(result);
    co_return result;
}

QCoro::Task<ResumeEspace> ResumesEspaces::lire(SavedServer server)
{
    QPointer<ResumesEspaces> self(this);
    const QString id = server.id;
    const ResumeEspace base = resumes_.count(id) ? resumes_.at(id) : [&id]() {
        ResumeEspace fresh;
        fresh.id = id;
        return fresh;
    }();
    ResumeEspace result = base.avecEtat(EtatSessionEspace::horsLigne);
    bool cle = base.chiffrementOuvert;
    try {
        // Presence only: the private key itself stays in the keychain.
        cle = co_await SecureStorage::aChatPrivKey(id);
        const std::optional<QString> token = co_await SecureStorage::getAccessToken(id);
        if (!token) {
            result = base.avecEtat(EtatSessionEspace::aReconnecter);
        } else {
            const std::shared_ptr<HttpClient> client = ApiClient::pour(server);
            const bool active =
                ActiveServerState::instance().activeServerId() == std::optional<QString>(id);
            const std::optional<QString> workspace =
                active ? ActiveServerState::instance().workspace() : projetMemorise(id);
            int status = 0;
            bool ok = false;
            try {
                HttpRequest req = requete(QStringLiteral("/api/v1/me/resume/"), workspace);
                const HttpResponse r = co_await client->fetch(std::move(req));
                const Json body = r.json.value_or(Json::object());
                result = ResumeEspace::depuisResume(id, body);
                ok = true;
            } catch (const HttpError &e) {
                status = e.status();
            }
            if (ok) {
                PreferencesStore::instance().setString(
                    kPrefixeResume + id, QString::fromUtf8(toBytes(result.toCache())));
            } else if (status == 401 || status == 403) {
                result = base.avecEtat(EtatSessionEspace::aReconnecter);
            } else if (status == 404) {
                result = co_await repli(client, server, workspace, base);
            }
        }
    } catch (...) {
        result = base.avecEtat(EtatSessionEspace::horsLigne);
    }
    result = result.avecEtat(result.etat, cle);
    if (self)
        self->garder(result);
    co_return result;
}

QCoro::Task<ResumeEspace> ResumesEspaces::repli(std::shared_ptr<HttpClient> client,
                                                SavedServer server,
                                                std::optional<QString> workspace, ResumeEspace base)
{
    Json me;
    try {
        HttpRequest req = requete(QStringLiteral("/accounts/me/"), workspace);
        const HttpResponse r = co_await client->fetch(std::move(req));
        me = r.json.value_or(Json::object());
    } catch (const HttpError &e) {
        const int status = e.status();
        co_return base.avecEtat(status == 401 || status == 403 ? EtatSessionEspace::aReconnecter
                                                               : EtatSessionEspace::horsLigne);
    }
    HttpRequest wsReq = requete(QStringLiteral("/api/v1/me/workspaces/"), workspace,
                                {{QStringLiteral("page_size"), QStringLiteral("200")}});
    HttpRequest countReq = requete(QStringLiteral("/notifications/count/"), workspace);
    QCoro::Task<std::optional<Json>> wsTask = corpsOuRien(client, std::move(wsReq));
    QCoro::Task<std::optional<Json>> countTask = corpsOuRien(client, std::move(countReq));
    const std::optional<Json> ws = co_await std::move(wsTask);
    const std::optional<Json> count = co_await std::move(countTask);

    Json projets = Json::object();
    if (ws && ws->is_object()) {
        const Json *scope = member(*ws, "scope");
        projets["results"] = ws->value("results", Json::array());
        projets["can_root"] = member(*ws, "can_root")
                                  ? (*ws)["can_root"]
                                  : Json(scope && scope->is_string() && *scope == "root");
        projets["nom_groupe"] = ws->value("nom_groupe", Json());
        projets["current"] = ws->value("current", Json());
        projets["scope"] = scope ? *scope : Json();
    }
    const Json summary = {
        {"compte",
         {{"display_name", ss(nomAfficheCompte(me))},
          {"email", me.value("email", Json())},
          {"role_name", me.value("role_name", Json())},
          {"profile_photo_url", me.value("profile_photo_url", Json())}}},
        {"non_lus", count && count->is_object() ? count->value("count", Json()) : Json()},
        {"projets", projets}};
    const ResumeEspace result = ResumeEspace::depuisResume(server.id, summary);
    try {
        PreferencesStore::instance().setString(kPrefixeResume + server.id,
                                               QString::fromUtf8(toBytes(result.toCache())));
    } catch (...) {
        // The cache is best effort.
    }
    co_return result;
}

void ResumesEspaces::garder(const ResumeEspace &resume)
{
    resumes_[resume.id] = resume;
    emit changed();
}

QCoro::Task<void> ResumesEspaces::rafraichirTout(QList<SavedServer> servers)
{
    QPointer<ResumesEspaces> self(this);
    for (const SavedServer &s : servers) {
        if (resumes_.count(s.id))
            continue;
        const std::optional<QString> text =
            PreferencesStore::instance().string(kPrefixeResume + s.id);
        const std::optional<Json> cached = text ? parseJson(text->toUtf8()) : std::nullopt;
        if (!cached || !cached->is_object())
            continue;
        QDateTime luLe =
            QDateTime::fromString(textOf(*cached, "lu_le").value_or(QString()), Qt::ISODateWithMs);
        if (!luLe.isValid())
            luLe = Clock::instance().now();
        resumes_[s.id] =
            ResumeEspace::depuisResume(s.id, *cached, luLe).avecEtat(EtatSessionEspace::inconnu);
    }
    emit changed();
    std::vector<QCoro::Task<ResumeEspace>> running;
    for (const SavedServer &s : servers)
        running.push_back(rafraichir(s));
    for (QCoro::Task<ResumeEspace> &t : running) {
        co_await std::move(t);
        if (!self)
            co_return;
    }
}

void ResumesEspaces::oublier(const QString &serverId)
{
    resumes_.erase(serverId);
    try {
        PreferencesStore::instance().remove(kPrefixeResume + serverId);
        PreferencesStore::instance().remove(kPrefixeUtilise + serverId);
    } catch (...) {
        // Preference failures are ignored.
    }
    emit changed();
}

void ResumesEspaces::memoriserProjet(const QString &serverId,
                                     std::optional<std::int64_t> workspaceId)
{
    try {
        PreferencesStore::instance().setString(
            AppPreferences::workspaceKey(serverId),
            workspaceId ? QString::number(*workspaceId) : WorkspaceController::kRoot);
    } catch (...) {
    }
}

std::optional<QString> ResumesEspaces::projetMemorise(const QString &serverId)
{
    try {
        return ActiveServerState::projetMemorise(serverId);
    } catch (...) {
        return std::nullopt;
    }
}

void ResumesEspaces::marquerUtilise(const QString &serverId)
{
    try {
        PreferencesStore::instance().setString(
            kPrefixeUtilise + serverId,
            Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs));
    } catch (...) {
    }
}

std::optional<QDateTime> ResumesEspaces::derniereUtilisation(const QString &serverId)
{
    try {
        const std::optional<QString> text =
            PreferencesStore::instance().string(kPrefixeUtilise + serverId);
        const QDateTime t = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
        return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void ResumesEspaces::resetForTests()
{
    resumes_.clear();
    enCours_.clear();
}

}  // namespace brivo
