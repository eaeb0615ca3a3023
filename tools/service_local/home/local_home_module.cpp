// The home tab of the demo company: the dashboard payload, the applications banner, the home
// view choice, the to-do items and the guided tours.

#include <algorithm>

#include "home/local_home_demo.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kVues = QStringLiteral("home/vues");
const QString kBandeaux = QStringLiteral("home/bandeaux");
const QString kSections = QStringLiteral("home/sections");

QString cleDe(const Call &call) { return QString::number(call.caller.account.id()); }

}  // namespace

BRIVO_STAND_IN_MODULE(home)
{
    ModuleContext &ctx = context;
    ctx.routes.add("GET", QStringLiteral("/accounts/dashboard/home/"), Access::SignedIn,
                   [&ctx](const Call &call) {
                       const Account &a = call.caller.account;
                       const bool superuser = a.profile.value("is_superuser", false) || a.canRoot;
                       const bool bandeau =
                           superuser && !ctx.store.document(kBandeaux, cleDe(call));
                       return HttpResponse::json(
                           200, home::dashboard(a.profile, ctx.clock().now().date(), bandeau));
                   });
    ctx.routes.add("POST", QStringLiteral("/api/v1/organisation/bandeau/"), Access::SignedIn,
                   [&ctx](const Call &call) {
                       ctx.store.putDocument(kBandeaux, cleDe(call), {{"vu", true}});
                       return HttpResponse::json(200, {{"vu", true}});
                   });
    ctx.routes.add(
        "GET", QStringLiteral("/api/v1/accueil/vue/"), Access::SignedIn, [&ctx](const Call &call) {
            const auto doc = ctx.store.document(kVues, cleDe(call));
            return HttpResponse::json(200, {{"vue", doc ? doc->value("vue", "2d") : "2d"}});
        });
    ctx.routes.add(
        "POST", QStringLiteral("/api/v1/accueil/vue/"), Access::SignedIn, [&ctx](const Call &call) {
            const std::optional<Json> body = parseJson(call.request.body);
            const std::optional<QString> vue = body ? textOf(*body, "vue") : std::nullopt;
            if (!vue || (*vue != QLatin1String("2d") && *vue != QLatin1String("3d")))
                return HttpResponse::json(400,
                                          {{"vue", Json::array({"Choisis « 2d » ou « 3d »."})}});
            ctx.store.putDocument(kVues, cleDe(call), {{"vue", ss(*vue)}});
            return HttpResponse::json(200, {{"vue", ss(*vue)}});
        });
    ctx.routes.add("GET", QStringLiteral("/api/v1/accueil/a-faire/"), Access::SignedIn,
                   [](const Call &) { return HttpResponse::json(200, home::aFaire()); });
    ctx.routes.add("GET", QStringLiteral("/api/v1/visites/"), Access::SignedIn,
                   [](const Call &) { return HttpResponse::json(200, home::visites()); });
    // The demo staff accounts get the company's full set of modules, once.
    ctx.onDemo([&ctx]() {
        if (ctx.store.document(kSections, QStringLiteral("fait")))
            return;
        for (Account a : allAccounts(ctx.store)) {
            if (!a.profile.value("is_staff", false))
                continue;
            // Sections other modules gave the account (documents, ...) stay after the company's.
            Json sections = home::sections();
            const Json avant = a.profile.value("dashboard_sections", Json::array());
            for (const Json &section : avant.is_array() ? avant : Json::array()) {
                if (!section.is_object())
                    continue;
                const Json id = section.value("id", Json());
                if (std::none_of(sections.begin(), sections.end(),
                                 [&](const Json &s) { return s.value("id", Json()) == id; }))
                    sections.push_back(section);
            }
            a.profile["dashboard_sections"] = std::move(sections);
            saveAccount(ctx.store, a);
        }
        ctx.store.putDocument(kSections, QStringLiteral("fait"), {{"fait", true}});
    });
}

}  // namespace brivo::local
