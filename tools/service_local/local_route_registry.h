#pragma once

// Routes of the stand-in service: a method and a path pattern with typed parameters lead to a
// handler. Modules add their routes here through their context; the service asks for the
// route of each request.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "local_accounts_model.h"
#include "local_http_server.h"

namespace brivo::local {

// Who may call a route.
enum class Access {
    Public,     // anyone
    SignedIn,   // a valid bearer access token
    Workspace,  // signed in, and the "X-Brivo-Workspace" header resolved
};

// Who is asking, and which workspace the request works in.
struct Caller {
    Account account;  // set for SignedIn and Workspace routes
    QString filter;   // rows of this workspace; empty: every workspace ("root")
    QString stored;   // workspace stored on created rows
    QString session;  // device session of the access token, empty for other tokens
};

// One request as a handler sees it.
struct Call {
    const HttpRequest &request;
    QHash<QString, QString> params;  // typed path parameters, by name
    Caller caller;

    [[nodiscard]] QString param(const QString &name) const { return params.value(name); }
    // An "int" parameter (digits only, checked by the pattern).
    [[nodiscard]] std::int64_t intParam(const QString &name) const
    {
        return params.value(name).toLongLong();
    }
    [[nodiscard]] const QByteArray &method() const { return request.method; }
};

using RouteHandler = std::function<HttpResponse(const Call &)>;

class RouteRegistry final {
public:
    // `pattern` is a path whose segments are literals or typed parameters "{name:type}":
    //   int   1 to 18 digits
    //   slug  1 to 64 of [A-Za-z0-9_-]
    //   word  1 to 32 of [a-z]
    //   file  1 to 128 of [A-Za-z0-9._-], not starting with a dot
    //   path  the rest of the path, any segments (last only)
    // A trailing "/" is part of the pattern. Method "*" answers every method. Throws
    // std::logic_error on a malformed pattern or a route added twice.
    void add(const QByteArray &method, const QString &pattern, Access access, RouteHandler handler);

    struct Route {
        QByteArray method;
        QString pattern;
        Access access = Access::Public;
        RouteHandler handler;
        std::vector<QString> segments;
        int score = 0;  // more literal segments win
    };
    struct Match {
        const Route *route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false;  // some route has this path (so a missing method is 405)
    };
    [[nodiscard]] Match match(const QByteArray &method, const QString &path) const;
    [[nodiscard]] const std::vector<Route> &routes() const { return routes_; }

private:
    std::vector<Route> routes_;
};

// True when a path segment is acceptable for a parameter type.
[[nodiscard]] bool segmentFits(const QString &type, const QString &segment);

}  // namespace brivo::local
