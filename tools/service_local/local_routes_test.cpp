// Routing of the stand-in by its registry, over HTTP: typed path parameters, unknown paths and
// methods, and a module that lives in one folder (sales invoices) with a record action.

#include "local_test_support.h"

namespace brivo::local::testing {
namespace {

class RoutesTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;
    QString access = service.mintTokens().access;

    HttpResult call(const QByteArray &method, const QString &path,
                    const std::optional<Json> &body = std::nullopt)
    {
        return service.request(method, path, body, bearer(access, "1"));
    }
};

TEST_F(RoutesTest, PathsThatNoRouteTakesAreRefused)
{
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        int status;
        Json body;
    };
    const Case cases[] = {
        {"NUL after an id",
         "GET",
         QStringLiteral("/api/v1/crm/contacts/1%00/"),
         400,
         {{"detail", "Chemin invalide."}}},
        {"line feed in a name",
         "GET",
         QStringLiteral("/api/v1/rangees-entreprise/code%0A/"),
         400,
         {{"detail", "Chemin invalide."}}},
        {"id that is not a number",
         "GET",
         QStringLiteral("/api/v1/crm/contacts/un/"),
         404,
         {{"detail", "Introuvable."}}},
        {"negative id",
         "GET",
         QStringLiteral("/api/v1/crm/contacts/-1/"),
         404,
         {{"detail", "Introuvable."}}},
        {"id too long",
         "GET",
         QStringLiteral("/api/v1/crm/contacts/1234567890123456789/"),
         404,
         {{"detail", "Introuvable."}}},
        {"record without its slash",
         "GET",
         QStringLiteral("/api/v1/crm/contacts/1"),
         404,
         {{"detail", "Introuvable."}}},
        {"upload id with a dot",
         "GET",
         QStringLiteral("/api/v1/envois-morceaux/a.b/"),
         404,
         {{"detail", "Introuvable."}}},
        {"method of no route",
         "PUT",
         QStringLiteral("/api/v1/crm/contacts/"),
         405,
         {{"detail", "Méthode « PUT » non autorisée."}}},
        {"action with the wrong method",
         "GET",
         QStringLiteral("/api/v1/ventes/factures/1/payer/"),
         405,
         {{"detail", "Méthode « GET » non autorisée."}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = call(c.method, c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.json, c.body);
    }
    EXPECT_EQ(call("GET", QStringLiteral("/api/v1/crm/contacts/0001/")).json["nom"], "Martin");
}

TEST_F(RoutesTest, AModuleInItsOwnFolderServesItsResourceAndItsAction)
{
    const HttpResult mine = call("GET", QStringLiteral("/api/v1/ventes/factures/?statut=envoyee"));
    ASSERT_EQ(mine.status, 200);
    ASSERT_EQ(mine.json["count"], 1) << "workspace 1 only";
    EXPECT_EQ(mine.json["results"][0]["numero"], "FA-2026-0044");
    EXPECT_EQ(mine.json["results"][0]["montant_ht"], "3275.00");

    const HttpResult schema = call("OPTIONS", QStringLiteral("/api/v1/ventes/factures/"));
    EXPECT_EQ(schema.json["name"], "Factures");
    EXPECT_EQ(schema.json["actions"]["POST"]["date_emission"]["type"], "date");

    HubClient hub;
    hub.open(service, access);
    ASSERT_TRUE(hub.waitSettled());
    const HttpResult paid =
        call("POST", QStringLiteral("/api/v1/ventes/factures/4/payer/"), Json::object());
    ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
    EXPECT_EQ(paid.json["statut"], "payee");
    const QDateTime at =
        QDateTime::fromString(QString::fromStdString(paid.json["payee_le"]), Qt::ISODate);
    EXPECT_TRUE(at.isValid() && at.timeSpec() == Qt::UTC) << paid.json.dump();
    const HttpResult again =
        call("POST", QStringLiteral("/api/v1/ventes/factures/4/payer/"), Json::object());
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.json["code"], "deja_payee");
    EXPECT_EQ(
        call("POST", QStringLiteral("/api/v1/ventes/factures/7/payer/"), Json::object()).status,
        404)
        << "an invoice of workspace 2";
    ASSERT_TRUE(brivo::test::waitUntil([&hub]() { return !hub.frames.empty(); }));
    EXPECT_EQ(hub.frames[0], Json({{"type", "donnees.modifiees"}, {"modules", {"ventes"}}}));
}

TEST_F(RoutesTest, InjectedFaultsReachTheRoutesOfEveryModule)
{
    const char *paths[] = {"/health/",
                           "/accounts/me/",
                           "/api/v1/me/workspaces/",
                           "/drive/crypto/signature/",
                           "/api/v1/accord-ia/",
                           "/api/v1/envois-morceaux/envoi-1/",
                           "/modeles/ggml.bin",
                           "/media/logos/maison-verte.png",
                           "/api/v1/ventes/factures/",
                           "/api/v1/inventory/articles/1/pdf/"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        const QString p = QString::fromLatin1(path);
        service.addFault({{"kind", "refusal"},
                          {"path_prefix", path},
                          {"status", 423},
                          {"body", {{"detail", "Projet gelé."}, {"code", "projet_gele"}}}});
        const HttpResult refused = call("GET", p);
        EXPECT_EQ(refused.status, 423);
        EXPECT_EQ(refused.json["code"], "projet_gele");
        EXPECT_EQ(call("GET", p).status, 200) << "the fault wore out";
    }
}

}  // namespace
}  // namespace brivo::local::testing
