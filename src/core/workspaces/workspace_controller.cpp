#include "core/workspaces/workspace_controller.h"

#include "core/api/api_client.h"
#include "core/realtime/donnees_modifiees.h"
#include "core/storage/active_server_state.h"
#include "core/storage/app_preferences.h"
#include "core/storage/preferences_store.h"

#include <QPointer>

namespace brivo {

std::optional<Workspace> Workspace::fromJson(const Json &json)
{
    const Json *id = member(json, "id");
    if (!id || !id->is_number())
        return std::nullopt;
    Workspace w;
    w.id = truncated(*id).value_or(0);
    w.name = textOrNumberOf(json, "name").value_or(QString());
    w.slug = textOrNumberOf(json, "slug").value_or(QString());
    w.color = textOf(json, "color");
    w.initials = textOrNumberOf(json, "initials").value_or(QString());
    w.logoUrl = textOf(json, "logo_url");
    return w;
}

Json Workspace::toJson() const
{
    return {{"id", id},
            {"name", ss(name)},
            {"slug", ss(slug)},
            {"color", color ? Json(ss(*color)) : Json()},
            {"initials", ss(initials)},
            {"logo_url", logoUrl ? Json(ss(*logoUrl)) : Json()}};
}

QList<Workspace> workspacesActifs(const Json *results)
{
    QList<Workspace> out;
    if (!results || !results->is_array())
        return out;
    for (const Json &item : *results) {
        if (!item.is_object() || boolOf(item, "is_active") == std::optional<bool>(false))
            continue;
        if (std::optional<Workspace> w = Workspace::fromJson(item))
            out.append(*w);
    }
    return out;
}

WorkspaceController &WorkspaceController::instance()
{
    static WorkspaceController *controller = new WorkspaceController();
    return *controller;
}

QCoro::Task<void> WorkspaceController::load()
{
    QPointer<WorkspaceController> self(this);
    try {
        const std::optional<QString> remembered =
            ActiveServerState::projetMemorise(ActiveServerState::instance().activeServerId());
        ActiveServerState::instance().setWorkspace(remembered);
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("no principal client");
        QString path = QStringLiteral("/api/v1/me/workspaces/");
        QList<QPair<QString, QString>> query{{QStringLiteral("page_size"), QStringLiteral("200")}};
        const HttpResponse response = co_await client->get(std::move(path), std::move(query));
        if (!self)
            co_return;
        const Json body = response.json.value_or(Json::object());
        if (!body.is_object())
            throw std::runtime_error("unexpected workspaces answer");
        workspaces_ = workspacesActifs(member(body, "results"));
        scope_ = textOrNumberOf(body, "scope").value_or(QStringLiteral("none"));
        nomGroupe_ = textOrNumberOf(body, "nom_groupe").value_or(QString());
        currentId_ = intOf(body, "current");
        if (const std::optional<bool> root = boolOf(body, "can_root"))
            canRoot_ = *root;
        else if (scope_ == kRoot)
            canRoot_ = true;
    } catch (...) {
        if (!self)
            co_return;
        workspaces_.clear();
    }
    loaded_ = true;
    emit changed();
}

QCoro::Task<void> WorkspaceController::select(std::optional<std::int64_t> id)
{
    QPointer<WorkspaceController> self(this);
    const QString value = id ? QString::number(*id) : kRoot;
    ActiveServerState::instance().setWorkspace(value);
    PreferencesStore::instance().setString(
        AppPreferences::workspaceKey(ActiveServerState::instance().activeServerId()), value);
    scope_ = id ? QStringLiteral("workspace") : kRoot;
    currentId_ = id;
    emit changed();
    co_await load();
    if (!self)
        co_return;
    DonneesModifiees::instance().signaler({DonneesModifiees::kTout});
    if (const HookApresBascule hook = hook_) {
        try {
            co_await hook();
        } catch (...) {
            // The refresh after a switch is best effort.
        }
    }
}

void WorkspaceController::reset()
{
    workspaces_.clear();
    scope_ = QStringLiteral("none");
    currentId_.reset();
    canRoot_ = false;
    nomGroupe_.clear();
    loaded_ = false;
    ActiveServerState::instance().setWorkspace(std::nullopt);
    emit changed();
}

std::optional<Workspace> WorkspaceController::current() const
{
    for (const Workspace &w : workspaces_)
        if (currentId_ && w.id == *currentId_)
            return w;
    return std::nullopt;
}

QString WorkspaceController::nomGroupeOuDefaut(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? kNomGroupeParDefaut : trimmed;
}

QString WorkspaceController::label() const
{
    if (isRoot())
        return nomGroupe();
    const std::optional<Workspace> w = current();
    return w ? w->name : kLabelProjet;
}

QString urlLogoSociete(const std::optional<QString> &address)
{
    if (!address || address->isEmpty())
        return QString();
    if (address->startsWith(QLatin1String("http")))
        return *address;
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    QString base = client ? client->baseUrl() : QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return address->startsWith(QLatin1Char('/')) ? base + *address
                                                 : base + QLatin1Char('/') + *address;
}

}  // namespace brivo
