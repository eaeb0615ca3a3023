#pragma once

// What a module of the stand-in service is given to plug itself in: the store, the tokens,
// the route registry, the realtime hub, the clock and the service's options. A module is one
// folder with a registration function:
//
//     namespace brivo::local {
//     BRIVO_STAND_IN_MODULE(factures)
//     {
//         context.addResource({...});
//         context.routes.add("GET", "/api/v1/factures/{id:int}/pdf/", Access::Workspace, ...);
//         context.onDemo([&context]() { ... });
//     }
//     }
//
// and one line "brivo_stand_in_module(factures SOURCES ...)" in the folder's CMakeLists.txt.

#include <functional>
#include <list>
#include <optional>
#include <vector>

#include "core/services/clock.h"
#include "local_accounts_model.h"
#include "local_http_server.h"
#include "local_resources.h"
#include "local_route_registry.h"
#include "local_store.h"
#include "local_tokens.h"

class QWebSocket;

namespace brivo::local {

struct ServiceConfig {
    QString dbPath;  // empty: in memory
    bool demo = false;
    bool control = false;
};

// A websocket opened on a module's path ("/ws/docs/12/"), once the token is checked: the
// module owns the socket from then on (its parent stays the service).
struct SocketOpening {
    QWebSocket *socket = nullptr;
    std::int64_t userId = 0;
    QString path;
};

class ModuleContext final {
public:
    using Broadcast = std::function<void(const Json &frame)>;
    using BaseUrl = std::function<QString(const HttpRequest &)>;

    ModuleContext(Store &store, TokenService &tokens, RouteRegistry &routes,
                  const ServiceConfig &config, Broadcast broadcast, BaseUrl baseUrl);

    Store &store;
    TokenService &tokens;
    RouteRegistry &routes;
    const ServiceConfig &config;

    [[nodiscard]] Clock &clock() const;
    // Sends a frame to every client of the realtime hub.
    void broadcast(const Json &frame) const { broadcast_(frame); }
    // Sends a frame to the realtime clients of one user.
    void sendTo(std::int64_t userId, const Json &frame) const
    {
        if (sendTo_)
            sendTo_(userId, frame);
    }
    // Frames that a signed-in client sends on the realtime hub, with its user id.
    using FrameHandler = std::function<void(std::int64_t userId, const Json &frame)>;
    void onFrame(FrameHandler handler) { frameHandlers_.push_back(std::move(handler)); }
    [[nodiscard]] const std::vector<FrameHandler> &frameHandlers() const { return frameHandlers_; }
    void setSendTo(std::function<void(std::int64_t, const Json &)> sendTo)
    {
        sendTo_ = std::move(sendTo);
    }
    // "donnees.modifiees" for one module key.
    void dataChanged(const QString &module) const;
    // The origin for absolute links in answers (paging "next"...).
    [[nodiscard]] QString baseUrl(const HttpRequest &req) const { return baseUrl_(req); }

    // Declares a REST resource: its routes, OPTIONS schema and demo rows.
    const ResourceSpec &addResource(ResourceSpec spec);
    [[nodiscard]] const std::list<ResourceSpec> &resources() const { return resources_; }

    // Websockets under a path prefix ("/ws/docs/"); the handler gets each opened socket.
    using SocketHandler = std::function<void(const SocketOpening &)>;
    void addSocketRoute(QString prefix, SocketHandler handler);
    [[nodiscard]] const SocketHandler *socketRoute(const QString &path) const;
    // A control endpoint "/__control__/<what>" of the module (only with --control); the
    // handler gets the request's JSON body.
    using ControlHandler = std::function<HttpResponse(const Json &body)>;
    void addControl(QString what, ControlHandler handler);
    [[nodiscard]] const ControlHandler *control(const QString &what) const;

    // Seeds demo data with --demo, once every module is registered. A seed must leave data
    // already in a kept database as it is.
    void onDemo(std::function<void()> seed);
    void seedDemo();

private:
    Broadcast broadcast_;
    BaseUrl baseUrl_;
    std::function<void(std::int64_t, const Json &)> sendTo_;
    std::vector<FrameHandler> frameHandlers_;
    std::list<ResourceSpec> resources_;  // stable addresses: routes point at them
    std::vector<std::function<void()>> demo_;
    std::vector<std::pair<QString, SocketHandler>> socketRoutes_;
    std::vector<std::pair<QString, ControlHandler>> controls_;
};

// Registration of one module; generated code calls every module's function in name order.
using ModuleRegistration = void (*)(ModuleContext &);
struct ModuleEntry {
    const char *name;
    ModuleRegistration registration;
};
// Every module linked into the service (generated).
[[nodiscard]] const std::vector<ModuleEntry> &standInModules();

// Helpers shared by the handlers.
[[nodiscard]] HttpResponse detailError(int status, const char *detail, const char *code = nullptr);
// The request's JSON body (an empty body is an empty object); nullopt when it is not JSON or
// nests too deep.
[[nodiscard]] std::optional<Json> jsonBody(const HttpRequest &req);
// The request's body when it is a JSON object; nullopt otherwise.
[[nodiscard]] std::optional<Json> jsonObjectBody(const HttpRequest &req);

}  // namespace brivo::local

// Defines the registration function of a module, inside namespace brivo::local.
#define BRIVO_STAND_IN_MODULE(name) void brivoStandInModule_##name(ModuleContext &context)
