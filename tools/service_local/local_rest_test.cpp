// The generic REST resources of service_local, over real HTTP against the running process.

#include "local_test_support.h"

#include <set>

namespace brivo::local::testing {
namespace {

class RestTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;
    QString access = service.mintTokens().access;

    HttpResult get(const QString &path, const QByteArray &workspace = "root")
    {
        return service.request("GET", path, std::nullopt, bearer(access, workspace));
    }
};

TEST_F(RestTest, PagesFollowNextToTheEndKeepingTheQuery)
{
    QString next = QStringLiteral("/api/v1/crm/contacts/?page_size=3&ordering=nom");
    std::vector<std::string> names;
    int pages = 0;
    while (!next.isEmpty()) {
        const HttpResult r = get(next);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_EQ(r.json["count"], 10);
        EXPECT_EQ(r.json["previous"].is_null(), pages == 0);
        for (const Json &row : r.json["results"])
            names.push_back(row["nom"]);
        EXPECT_LE(r.json["results"].size(), 3u);
        if (r.json["next"].is_null())
            break;
        next = QString::fromStdString(r.json["next"]);
        const QUrl u(next);
        EXPECT_EQ(u.host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(u.port(), service.port());
        EXPECT_TRUE(next.contains(QLatin1String("page_size=3"))
                    && next.contains(QLatin1String("ordering=nom")))
            << next.toStdString();
        ++pages;
    }
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_TRUE(
        std::is_sorted(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
            return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive)
                   < 0;
        }));
    EXPECT_EQ(get(QStringLiteral("/api/v1/crm/contacts/?page_size=3&page=5")).status, 404);
}

TEST_F(RestTest, SearchOrderingAndWorkspaceFilterTheList)
{
    struct Case {
        const char *query;
        QByteArray workspace;
        int count;
        const char *firstNom;
    };
    const Case cases[] = {
        {"search=%C3%A9LODIE", "root", 1, "Martin"},    // case-insensitive, accents kept
        {"search=%20garage%20", "root", 1, "Bernard"},  // societe, trimmed
        {"ordering=-nom", "root", 10, "Roux"},
        {"ordering=-id", "2", 3, "Chevalier"},
        {"ordering=nom", "", 7, "Bernard"},  // no header: the user's current workspace
        {"search=exemple.fr&ordering=prenom", "2", 3, "Chevalier"},
        {"ordering=inconnu", "1", 7, "Martin"},  // unknown field: id order
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const HttpResult r =
            get(QStringLiteral("/api/v1/crm/contacts/?") + QLatin1String(c.query), c.workspace);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.json["count"], c.count);
        ASSERT_FALSE(r.json["results"].empty());
        EXPECT_EQ(r.json["results"][0]["nom"], c.firstNom);
    }
    EXPECT_EQ(get(QStringLiteral("/api/v1/crm/contacts/"), "99").status, 403);
}

TEST_F(RestTest, CreatePatchDeleteEachNotifyTheRealtimeHub)
{
    HubClient hub;
    hub.open(service, access);
    ASSERT_TRUE(hub.waitSettled());
    ASSERT_EQ(hub.socket.state(), QAbstractSocket::ConnectedState) << hub.error.toStdString();

    const Json contact = {{"nom", "Petit"}, {"prenom", "Zoé"}, {"email", "zoe@exemple.fr"}};
    const HttpResult created = service.request("POST", QStringLiteral("/api/v1/crm/contacts/"),
                                               contact, bearer(access, "2"));
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    EXPECT_EQ(created.json["id"], 11);
    EXPECT_EQ(created.json["prenom"], "Zoé");
    EXPECT_TRUE(created.json["societe"].is_null());
    const QString record = QStringLiteral("/api/v1/crm/contacts/11/");

    const HttpResult patched =
        service.request("PATCH", record, Json{{"societe", "Petit & Cie"}}, bearer(access, "2"));
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(patched.json["nom"], "Petit");
    EXPECT_EQ(patched.json["societe"], "Petit & Cie");
    EXPECT_EQ(get(record, "2").json, patched.json);
    EXPECT_EQ(get(record, "1").status, 404);  // another workspace does not see it

    const HttpResult deleted = service.request("DELETE", record, std::nullopt, bearer(access, "2"));
    EXPECT_EQ(deleted.status, 204);
    EXPECT_TRUE(deleted.body.isEmpty());
    const HttpResult gone = get(record);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.json, Json({{"detail", "Introuvable."}}));

    ASSERT_TRUE(brivo::test::waitUntil([&hub]() { return hub.frames.size() >= 3; }));
    const Json expected = {{"type", "donnees.modifiees"}, {"modules", {"crm"}}};
    for (const Json &frame : hub.frames)
        EXPECT_EQ(frame, expected);
}

TEST_F(RestTest, InvalidInputIsRefusedFieldByField)
{
    struct Case {
        const char *method;
        const char *path;
        Json body;
        const char *field;
        const char *message;
    };
    const Case cases[] = {
        {"POST",
         "/api/v1/crm/contacts/",
         {{"prenom", "Sans nom"}},
         "nom",
         "Ce champ est obligatoire."},
        {"POST",
         "/api/v1/crm/contacts/",
         {{"nom", "X"}, {"email", "pas-un-email"}},
         "email",
         "Saisis une adresse e-mail valide."},
        {"PATCH", "/api/v1/crm/contacts/1/", {{"nom", "  "}}, "nom", "Ce champ ne peut être vide."},
        {"PATCH",
         "/api/v1/crm/contacts/1/",
         {{"statut", "vip"}},
         "statut",
         "« vip » n’est pas un choix valide."},
        {"PUT",
         "/api/v1/crm/contacts/1/",
         {{"prenom", "Élodie"}},
         "nom",
         "Ce champ est obligatoire."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.field);
        const HttpResult r =
            service.request(c.method, QString::fromLatin1(c.path), c.body, bearer(access, "1"));
        ASSERT_EQ(r.status, 400);
        const Json expected = {{"brivo_erreur",
                                {{"code", "donnees_invalides"},
                                 {"message", "Données invalides."},
                                 {"champs", {{c.field, {c.message}}}}}}};
        EXPECT_EQ(r.json, expected);
    }
    EXPECT_EQ(get(QStringLiteral("/api/v1/crm/contacts/1/")).json["nom"], "Martin");
}

TEST_F(RestTest, OptionsDescribesTheFieldsInDeclarationOrder)
{
    const HttpResult r = service.request("OPTIONS", QStringLiteral("/api/v1/crm/contacts/"),
                                         std::nullopt, bearer(access));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json["name"], "Contacts");
    for (const char *action : {"POST", "PUT"}) {
        const Json &fields = r.json["actions"][action];
        std::vector<std::string> keys;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            keys.push_back(it.key());
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "nom", "prenom", "email", "telephone",
                                                  "societe", "statut"}));
        EXPECT_EQ(fields["id"]["read_only"], true);
        EXPECT_EQ(fields["nom"], Json({{"type", "string"},
                                       {"required", true},
                                       {"read_only", false},
                                       {"label", "Nom"},
                                       {"max_length", 120}}));
        EXPECT_EQ(fields["statut"]["choices"][2],
                  Json({{"value", "ancien"}, {"display_name", "Ancien client"}}));
    }
}

TEST_F(RestTest, SameIdempotencyKeyHasOneEffectAndTheSameAnswer)
{
    const QString path = QStringLiteral("/api/v1/crm/contacts/");
    auto post = [&](const QByteArray &key, const Json &body) {
        Headers h = bearer(access, "1");
        h.append({"Idempotency-Key", key});
        return service.request("POST", path, body, h);
    };
    const HttpResult first = post("k1abcdefghij", {{"nom", "Unique"}});
    const HttpResult again = post("k1abcdefghij", {{"nom", "Unique"}});
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.body, first.body);
    const HttpResult refusedOnce = post("k2abcdefghij", {{"prenom", "sans nom"}});
    EXPECT_EQ(post("k2abcdefghij", {{"prenom", "sans nom"}}).body, refusedOnce.body);
    EXPECT_EQ(post("k3abcdefghij", {{"nom", "Unique"}}).status, 201);
    EXPECT_EQ(get(path + QStringLiteral("?search=unique")).json["count"], 2);
}

TEST_F(RestTest, RefusalsOfUnknownPathsAndMissingOrBadTokens)
{
    struct Case {
        const char *name;
        QString path;
        Headers headers;
        int status;
        const char *code;
    };
    const Case cases[] = {
        {"unknown resource", QStringLiteral("/api/v1/crm/inconnus/"), bearer(access), 404, nullptr},
        {"unknown action", QStringLiteral("/api/v1/crm/contacts/1/archiver/"), bearer(access), 404,
         nullptr},
        {"no token", QStringLiteral("/api/v1/crm/contacts/"), {}, 401, "token_not_valid"},
        {"forged token", QStringLiteral("/api/v1/crm/contacts/"), bearer(access.chopped(2) + "xx"),
         401, "token_not_valid"},
        {"not bearer",
         QStringLiteral("/accounts/me/"),
         {{"Authorization", "Basic Zm9vOmJhcg=="}},
         401,
         "token_not_valid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = service.request("GET", c.path, std::nullopt, c.headers);
        EXPECT_EQ(r.status, c.status);
        ASSERT_TRUE(r.json.contains("detail")) << r.body.toStdString();
        if (c.code) {
            EXPECT_EQ(r.json["code"], c.code);
        }
    }
}

TEST_F(RestTest, SignedInUserAndWorkspaces)
{
    const HttpResult me =
        service.request("GET", QStringLiteral("/accounts/me/"), std::nullopt, bearer(access));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.json["id"], 1);
    EXPECT_EQ(me.json["is_staff"], true);
    EXPECT_TRUE(me.json["email"].is_string());
    EXPECT_TRUE(me.json["dashboard_sections"][0]["modules"][0].contains("id"));

    const HttpResult ws = get(QStringLiteral("/api/v1/me/workspaces/?page_size=200"), {});
    ASSERT_EQ(ws.status, 200);
    EXPECT_EQ(ws.json["count"], 2);
    EXPECT_EQ(ws.json["scope"], "root");
    EXPECT_EQ(ws.json["can_root"], true);
    EXPECT_EQ(ws.json["current"], 1);
    std::set<std::string> keys;
    for (auto it = ws.json["results"][1].begin(); it != ws.json["results"][1].end(); ++it)
        keys.insert(it.key());
    EXPECT_EQ(keys, (std::set<std::string>{"id", "name", "slug", "color", "initials", "logo_url",
                                           "is_active"}));
}

TEST_F(RestTest, DemoStaffKeepsTheSectionsOfEveryModule)
{
    // The company's sections and the documents section given by another module live side by side.
    const HttpResult r = get(QStringLiteral("/accounts/me/"));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    std::vector<std::string> ids;
    for (const Json &section : r.json["dashboard_sections"])
        ids.push_back(section.value("id", ""));
    for (const char *id : {"communication", "ventes", "organisation", "documents"})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
}

}  // namespace
}  // namespace brivo::local::testing
