#include "core/api/brivo_api_error.h"

#include "core/api/http_types.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace brivo {
namespace {

HttpError answered(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.bytes = body;
    response.json = parseJson(body);
    return HttpError(HttpRequest{}, response, HttpErrorKind::BadResponse, QStringLiteral("status"));
}

struct Row {
    const char *name;
    int status;
    const char *body;
    int wantStatus;
    const char *wantCode;
    const char *wantMessage;
    const char *wantDisplay;  // nullptr: same as the message
    const char *wantFields;   // "name=a|b;other=c" in order
    bool wantRetryable = false;
    int wantRetryAfterS = -1;
    const char *wantCodeMetier = "";
};

QString fieldsText(const BrivoApiError &e)
{
    QStringList parts;
    for (const auto &[name, texts] : e.fieldErrors())
        parts << name + QLatin1Char('=') + texts.join(QLatin1Char('|'));
    return parts.join(QLatin1Char(';'));
}

TEST(BrivoApiErrorTest, FromAnswersTable)
{
    const Row rows[] = {
        {"404 empty", 404, "", 404, "erreur", "Introuvable : l’élément a peut-être été supprimé.",
         nullptr, ""},
        {"404 detail", 404, R"({"detail":"Pas là."})", 404, "erreur", "Pas là.", nullptr, ""},
        {"400 one field", 400, R"({"nom":["Ce champ est obligatoire."]})", 400, "erreur",
         "Ce champ est obligatoire.", nullptr, "nom=Ce champ est obligatoire."},
        {"400 structured", 400,
         R"({"brivo_erreur":{"code":"donnees_invalides","message":"Données invalides.","champs":{"date_debut":"Date trop ancienne."}}})",
         400, "donnees_invalides", "Données invalides.", "Date debut : Date trop ancienne.",
         "date_debut=Date trop ancienne."},
        {"503 retry", 503,
         R"({"brivo_erreur":{"code":"indisponible","reessayable":true,"reessayer_dans":4.7}})", 503,
         "indisponible", "Erreur", nullptr, "", true, 4},
        {"503 retry as text", 503, R"({"brivo_erreur":{"reessayable":"true"}})", 503, "erreur",
         "Erreur", nullptr, ""},
        {"500 empty object", 500, "{}", 500, "erreur", "Erreur 500", nullptr, ""},
        {"error only", 400, R"({"error":"Refusé."})", 400, "erreur", "Refusé.", nullptr,
         "error=Refusé."},
        {"non field errors", 400, R"({"non_field_errors":["Un.","Deux."],"x":3})", 400, "erreur",
         "Un. Deux.", nullptr, ""},
        {"top-level code", 409, R"({"code":"conflit","detail":"Déjà pris."})", 409, "erreur",
         "Déjà pris.", nullptr, "code=conflit", false, -1, "conflit"},
        {"code only inside", 409, R"({"brivo_erreur":{"code":"conflit"}})", 409, "conflit",
         "Erreur", nullptr, "", false, -1, ""},
        {"null code", 409, R"({"code":null,"detail":"x"})", 409, "erreur", "x", nullptr, "", false,
         -1, ""},
        {"401 text body", 401, "Unauthorized", 401, "erreur",
         "Ta session a expiré : reconnecte-toi.", nullptr, ""},
        {"403 array body", 403, "[1]", 403, "erreur",
         "Ton rôle ne donne pas accès à cette action. Demande-le à un administrateur.", nullptr,
         ""},
        {"413", 413, "", 413, "erreur", "Fichier trop volumineux.", nullptr, ""},
        {"507", 507, "", 507, "erreur",
         "Le stockage de ton espace est plein : libère de la place ou ajoutes-en depuis "
         "Consommation.",
         nullptr, ""},
        {"429", 429, "", 429, "erreur",
         "La demande n’a pas abouti (code 429). Réessaie dans un instant.", nullptr, ""},
        {"502", 502, "<html>", 502, "erreur",
         "Le serveur a rencontré une erreur. L’équipe Brivo DAV a été prévenue ; réessaie dans un "
         "instant.",
         nullptr, ""},
        {"mixed field kinds", 400, R"({"a":1,"b":{"c":"d"},"e":null,"f":[1,true,"x"],"g":"y"})",
         400, "erreur", "1", nullptr, "f=1|true|x;g=y"},
        // Texts that are not scalars are never shown raw.
        {"object as detail", 400, R"({"detail":{"a":[1,{"b":null}]},"error":"Caché."})", 400,
         "erreur", "La demande n’a pas abouti (code 400). Réessaie dans un instant.", nullptr,
         "error=Caché."},
        {"list code, object message", 409,
         R"({"brivo_erreur":{"code":[1,2],"message":{"a":[1,{"b":null}]}}})", 409, "erreur",
         "La demande n’a pas abouti (code 409). Réessaie dans un instant.", nullptr, ""},
        {"object as top-level code", 409, R"({"code":{"x":1},"detail":"Conflit."})", 409, "erreur",
         "Conflit.", nullptr, "", false, -1, ""},
        {"objects among field texts", 400, R"({"nom":[{"x":1},"Trop court."],"age":[[2]]})", 400,
         "erreur", "Trop court.", nullptr, "nom=Trop court."},
        {"object among non field errors", 500, R"({"non_field_errors":["Un.",{"x":1}]})", 500,
         "erreur",
         "Le serveur a rencontré une erreur. L’équipe Brivo DAV a été prévenue ; réessaie dans un "
         "instant.",
         nullptr, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const BrivoApiError e = BrivoApiError::from(answered(row.status, row.body));
        EXPECT_EQ(e.status(), row.wantStatus);
        EXPECT_EQ(e.code(), QString::fromUtf8(row.wantCode));
        EXPECT_EQ(e.message(), QString::fromUtf8(row.wantMessage));
        EXPECT_EQ(e.display(),
                  QString::fromUtf8(row.wantDisplay ? row.wantDisplay : row.wantMessage));
        EXPECT_EQ(fieldsText(e), QString::fromUtf8(row.wantFields));
        EXPECT_EQ(e.retryable(), row.wantRetryable);
        EXPECT_EQ(e.retryAfter().has_value(), row.wantRetryAfterS >= 0);
        if (row.wantRetryAfterS >= 0 && e.retryAfter()) {
            EXPECT_EQ(e.retryAfter()->count(), row.wantRetryAfterS);
        }
        EXPECT_EQ(e.codeMetier(), QString::fromUtf8(row.wantCodeMetier));
    }
}

TEST(BrivoApiErrorTest, FailuresWithoutAnswer)
{
    const BrivoApiError net = BrivoApiError::from(
        HttpError(HttpRequest{}, std::nullopt, HttpErrorKind::ConnectTimeout, QStringLiteral("t")));
    EXPECT_EQ(net.status(), 0);
    EXPECT_EQ(net.code(), QStringLiteral("reseau"));
    EXPECT_TRUE(net.retryable());
    EXPECT_EQ(
        net.message(),
        QStringLiteral("Connexion impossible. Vérifie ta connexion à Internet, puis réessaie."));
    EXPECT_FALSE(net.body());

    const BrivoApiError plain =
        BrivoApiError::from(std::runtime_error("Exception:   Le fichier est verrouillé.  "));
    EXPECT_EQ(plain.status(), -1);
    EXPECT_EQ(plain.message(), QStringLiteral("Le fichier est verrouillé."));

    const QString generic =
        QStringLiteral("Une erreur inattendue est survenue. Réessaie dans un instant.");
    EXPECT_EQ(BrivoApiError::from(std::logic_error("index out of range")).message(), generic);
    EXPECT_EQ(BrivoApiError::from(std::bad_cast()).message(), generic);
    EXPECT_EQ(BrivoApiError::from(std::runtime_error("Exception: ")).message(), generic);
    EXPECT_EQ(BrivoApiError::from(std::make_exception_ptr(42)).message(), generic);

    const BrivoApiError same(418, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(BrivoApiError::from(std::make_exception_ptr(same)).toString(),
              QStringLiteral("BrivoApiError(418 x: y)"));
    EXPECT_STREQ(CommandeAnnulee().what(), "Travail annulé.");
}

TEST(BrivoApiErrorTest, FieldLabels)
{
    const std::pair<const char *, const char *> rows[] = {
        {"", "Champ"},      {"___", "Champ"},      {"date_de-fin.prevue", "Date de fin prevue"},
        {"  nom  ", "Nom"}, {"éte__ok", "Éte ok"},
    };
    for (const auto &[name, label] : rows)
        EXPECT_EQ(BrivoApiError::libelleChamp(QString::fromUtf8(name)), QString::fromUtf8(label))
            << name;
    BrivoApiError::libellesChamps().insert(QStringLiteral("siret"), QStringLiteral("N° SIRET"));
    EXPECT_EQ(BrivoApiError::libelleChamp(QStringLiteral("siret")), QStringLiteral("N° SIRET"));
    BrivoApiError::libellesChamps().remove(QStringLiteral("siret"));
}

}  // namespace
}  // namespace brivo
