#include "local_module_context.h"

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

namespace brivo::local {

HttpResponse detailError(int status, const char *detail, const char *code)
{
    Json body = {{"detail", detail}};
    if (code)
        body["code"] = code;
    return HttpResponse::json(status, body);
}

std::optional<Json> jsonBody(const HttpRequest &req)
{
    if (req.body.trimmed().isEmpty())
        return Json::object();
    return parseJson(req.body);
}

std::optional<Json> jsonObjectBody(const HttpRequest &req)
{
    std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

ModuleContext::ModuleContext(Store &store, TokenService &tokens, RouteRegistry &routes,
                             const ServiceConfig &config, Broadcast broadcast, BaseUrl baseUrl)
    : store(store),
      tokens(tokens),
      routes(routes),
      config(config),
      broadcast_(std::move(broadcast)),
      baseUrl_(std::move(baseUrl))
{
}

Clock &ModuleContext::clock() const { return Clock::instance(); }

void ModuleContext::dataChanged(const QString &module) const
{
    broadcast({{"type", "donnees.modifiees"}, {"modules", Json::array({ss(module)})}});
}

const ResourceSpec &ModuleContext::addResource(ResourceSpec spec)
{
    const ResourceSpec &added = resources_.emplace_back(std::move(spec));
    addResourceRoutes(*this, added);
    if (added.demoRows) {
        onDemo([this, &added]() {
            if (!store.isEmpty(added.name))
                return;  // a kept database is seeded once
            std::vector<std::pair<QString, Json>> rows;
            for (DemoRow &row : added.demoRows())
                rows.emplace_back(std::move(row.workspace), std::move(row.data));
            store.insertMany(added.name, rows);
        });
    }
    return added;
}

void ModuleContext::addSocketRoute(QString prefix, SocketHandler handler)
{
    socketRoutes_.emplace_back(std::move(prefix), std::move(handler));
}

const ModuleContext::SocketHandler *ModuleContext::socketRoute(const QString &path) const
{
    for (const auto &[prefix, handler] : socketRoutes_)
        if (path.startsWith(prefix))
            return &handler;
    return nullptr;
}

void ModuleContext::addControl(QString what, ControlHandler handler)
{
    controls_.emplace_back(std::move(what), std::move(handler));
}

const ModuleContext::ControlHandler *ModuleContext::control(const QString &what) const
{
    for (const auto &[name, handler] : controls_)
        if (name == what)
            return &handler;
    return nullptr;
}

void ModuleContext::onDemo(std::function<void()> seed) { demo_.push_back(std::move(seed)); }

void ModuleContext::seedDemo()
{
    for (const auto &seed : demo_)
        seed();
}

}  // namespace brivo::local
