// The one field validator of the stand-in, seen through the REST resources over HTTP: decimals
// as numbers or dotted texts, dates as "yyyy-MM-dd", date-times in UTC, unique fields, unknown
// fields, and PUT against PATCH.

#include "local_test_support.h"

namespace brivo::local::testing {
namespace {

class ValidatorTest : public ::testing::Test {
protected:
    ServiceLocalProcess service;
    QString access = service.mintTokens().access;
    const QString invoices = QStringLiteral("/api/v1/ventes/factures/");

    HttpResult send(const QByteArray &method, const QString &path, const Json &body)
    {
        return service.request(method, path, body, bearer(access, "1"));
    }
    static Json invoice(const Json &changes)
    {
        Json body = {{"numero", "FA-2026-0100"},
                     {"client", "Boulangerie Martin"},
                     {"date_emission", "2026-04-02"},
                     {"montant_ht", "1250.00"}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            body[it.key()] = it.value();
        return body;
    }
};

TEST_F(ValidatorTest, EachFieldKindAcceptsWhatTheServiceAcceptsAndNothingElse)
{
    struct Case {
        const char *name;
        Json changes;
        const char *field;    // nullptr: accepted
        const char *message;  // refusal, or the stored value's text when accepted
    };
    const Case cases[] = {
        {"decimal text", {{"montant_ht", "1234.5"}}, nullptr, "1234.5"},
        {"negative decimal text", {{"montant_ht", "-80.25"}}, nullptr, "-80.25"},
        {"decimal number", {{"montant_ht", 99.5}}, nullptr, "99.5"},
        {"integer as decimal", {{"montant_ht", 1200}}, nullptr, "1200"},
        {"decimal comma", {{"montant_ht", "1234,5"}}, "montant_ht", "Un nombre valide est requis."},
        {"decimal with space",
         {{"montant_ht", "1 234.5"}},
         "montant_ht",
         "Un nombre valide est requis."},
        {"decimal word", {{"montant_ht", "douze"}}, "montant_ht", "Un nombre valide est requis."},
        {"decimal boolean", {{"montant_ht", true}}, "montant_ht", "Un nombre valide est requis."},
        {"decimal too long",
         {{"montant_ht", std::string(40, '9')}},
         "montant_ht",
         "Un nombre valide est requis."},
        {"required decimal null",
         {{"montant_ht", nullptr}},
         "montant_ht",
         "Ce champ ne peut être nul."},
        {"date", {{"date_echeance", "2026-05-02"}}, nullptr, "2026-05-02"},
        {"date without zeros",
         {{"date_echeance", "2026-5-2"}},
         "date_echeance",
         "La date n’a pas un format valide."},
        {"French date",
         {{"date_echeance", "02/05/2026"}},
         "date_echeance",
         "La date n’a pas un format valide."},
        {"date that does not exist",
         {{"date_echeance", "2026-02-30"}},
         "date_echeance",
         "La date n’a pas un format valide."},
        {"date with a time",
         {{"date_echeance", "2026-05-02T10:00:00Z"}},
         "date_echeance",
         "La date n’a pas un format valide."},
        {"optional date null", {{"date_echeance", nullptr}}, nullptr, "null"},
        {"date-time in UTC",
         {{"payee_le", "2026-05-05T12:30:00Z"}},
         nullptr,
         "2026-05-05T12:30:00Z"},
        {"date-time with milliseconds",
         {{"payee_le", "2026-05-05T12:30:00.250Z"}},
         nullptr,
         "2026-05-05T12:30:00.250Z"},
        {"date-time with an offset",
         {{"payee_le", "2026-05-05T14:30:00+02:00"}},
         "payee_le",
         "La date et l’heure doivent être données en UTC."},
        {"date-time without zone",
         {{"payee_le", "2026-05-05T12:30:00"}},
         "payee_le",
         "La date et l’heure doivent être données en UTC."},
        {"date only as date-time",
         {{"payee_le", "2026-05-05"}},
         "payee_le",
         "La date et l’heure doivent être données en UTC."},
        {"choice", {{"taux_tva", "5.5"}}, nullptr, "5.5"},
        {"choice of another kind",
         {{"taux_tva", 20}},
         "taux_tva",
         "« 20 » n’est pas un choix valide."},
        {"text too long",
         {{"numero", std::string(21, 'F')}},
         "numero",
         "Assure-toi que ce champ ne comporte pas plus de 20 caractères."},
        {"blank required text", {{"client", "   "}}, "client", "Ce champ ne peut être vide."},
        {"number as text", {{"client", 12}}, "client", "Saisis un texte valide."},
        {"unique value taken",
         {{"numero", "FA-2026-0041"}},
         "numero",
         "Ce numéro de facture existe déjà."},
        {"unknown field", {{"remise", "10"}}, "remise", "Champ inconnu."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = send("POST", invoices, invoice(c.changes));
        if (!c.field) {
            ASSERT_EQ(r.status, 201) << r.body.toStdString();
            const std::string key = c.changes.begin().key();
            EXPECT_EQ(r.json[key].is_string() ? r.json[key].get<std::string>() : r.json[key].dump(),
                      c.message);
            EXPECT_EQ(
                send("DELETE", invoices + QString::number(r.json["id"].get<int>()) + '/', Json())
                    .status,
                204);
            continue;
        }
        ASSERT_EQ(r.status, 400) << r.body.toStdString();
        EXPECT_EQ(r.json["brivo_erreur"]["code"], "donnees_invalides");
        EXPECT_EQ(r.json["brivo_erreur"]["champs"], Json({{c.field, {c.message}}}));
    }
    EXPECT_EQ(service.request("GET", invoices, std::nullopt, bearer(access, "1")).json["count"], 5)
        << "no refused body left a row";
}

TEST_F(ValidatorTest, OtherResourcesShareTheSameRules)
{
    // The stock articles went through a validator of their own before.
    const QString articles = QStringLiteral("/api/v1/inventory/articles/");
    const HttpResult article = send("POST", articles,
                                    {{"nom", "Charnière inox"},
                                     {"priorite", 2},
                                     {"prix", "12.40"},
                                     {"date_arrivee", "2026-03-02"}});
    ASSERT_EQ(article.status, 201) << article.body.toStdString();
    EXPECT_EQ(article.json["prix"], "12.40");
    EXPECT_EQ(article.json["code_interne"], "CI" + std::to_string(5001 * 31));
    const HttpResult badDate =
        send("PATCH", articles + QStringLiteral("5001/"), {{"date_arrivee", "2 mars 2026"}});
    EXPECT_EQ(badDate.json["brivo_erreur"]["champs"],
              Json({{"date_arrivee", {"La date n’a pas un format valide."}}}));

    const HttpResult company = send("POST", QStringLiteral("/api/v1/crm/etablissements/"),
                                    {{"nom", "Boucherie Perrin"},
                                     {"chiffre_affaires", "1 200,50"},
                                     {"siret", "41234567800012"},
                                     {"site", "https://perrin.fr"}});
    ASSERT_EQ(company.status, 400);
    EXPECT_EQ(company.json["brivo_erreur"]["champs"],
              Json({{"site", {"Champ inconnu."}},
                    {"siret", {"Ce SIRET existe déjà."}},
                    {"chiffre_affaires", {"Un nombre valide est requis."}}}));
}

TEST_F(ValidatorTest, PutReplacesWritableFieldsWhilePatchKeepsThem)
{
    const QString record = invoices + QStringLiteral("1/");
    const HttpResult patched =
        send("PATCH", record, {{"statut", "en_retard"}, {"id", 99}, {"numero", "FA-2026-0041"}});
    ASSERT_EQ(patched.status, 200)
        << "its own unique value is no conflict: " << patched.body.toStdString();
    EXPECT_EQ(patched.json["id"], 1) << "the id is not writable";
    EXPECT_EQ(patched.json["client"], "Boulangerie Martin");
    EXPECT_EQ(patched.json["payee_le"], "2026-02-02T09:14:00Z");

    const HttpResult put = send("PUT", record, invoice({{"numero", "FA-2026-0041"}}));
    ASSERT_EQ(put.status, 200) << put.body.toStdString();
    EXPECT_TRUE(put.json["statut"].is_null()) << "a PUT leaves out what it does not give";
    EXPECT_EQ(put.json["montant_ht"], "1250.00");
}

}  // namespace
}  // namespace brivo::local::testing
