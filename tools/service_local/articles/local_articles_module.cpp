// The stock of the hardware shop: 5,000 articles shared by every workspace, with search,
// exact-match filters, an OPTIONS schema covering every field kind, a unique reference and a
// PDF sheet per article.

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

constexpr int kArticlesCount = 5000;

const char *const kStatuts[] = {"actif", "rupture", "archive"};
const char *const kFamilles[] = {"Vis",     "Écrou",   "Rondelle", "Charnière",
                                 "Poignée", "Équerre", "Cheville", "Serrure"};
const char *const kMatieres[] = {"inox", "laiton", "acier zingué", "aluminium", "bronze"};

std::string internalCode(std::int64_t id) { return "CI" + std::to_string(id * 31); }

std::vector<DemoRow> demoArticles()
{
    std::vector<DemoRow> rows;
    rows.reserve(kArticlesCount);
    for (std::int64_t id = 1; id <= kArticlesCount; ++id) {
        const auto i = std::size_t(id);
        char ref[16];
        std::snprintf(ref, sizeof ref, "ART-%05lld", static_cast<long long>(id));
        // Member by member: an initializer list would copy every value twice.
        Json row = Json::object();
        row["nom"] =
            std::string(kFamilles[i % 8]) + " " + kMatieres[i % 5] + " n° " + std::to_string(id);
        row["reference"] = ref;
        row["description"] = "";
        row["email_fournisseur"] = "";
        row["site"] = "";
        row["quantite"] = std::int64_t(i * 7 % 500);
        row["prix"] = std::to_string(1 + i % 90) + "." + std::to_string(10 + i % 89);
        row["statut"] = kStatuts[i % 3];
        row["priorite"] = std::int64_t(1 + i % 3);
        row["suivi"] = i % 2 == 0;
        row["date_arrivee"] = nullptr;
        row["prochaine_livraison"] = nullptr;
        row["fournisseur"] = nullptr;
        row["code_interne"] = internalCode(id);
        rows.push_back({QString(), std::move(row)});
    }
    return rows;
}

// A one-page document naming the article.
HttpResponse pdfSheet(const Call &, const StoredRow &row, const ResourceSpec &)
{
    HttpResponse pdf;
    pdf.addHeader("Content-Type", "application/pdf");
    pdf.body = "%PDF-1.4\n% "
               + QByteArray::fromStdString(row.data.value("reference", std::string()))
               + "\n%%EOF\n";
    return pdf;
}

}  // namespace

BRIVO_STAND_IN_MODULE(articles)
{
    context.addResource({
        .name = QStringLiteral("inventory/articles"),
        .displayName = QStringLiteral("Articles"),
        .module = QStringLiteral("inventory"),
        .fields =
            {
                {.name = "nom", .label = "Nom", .required = true, .maxLength = 120},
                {.name = "reference",
                 .label = "Référence",
                 .maxLength = 40,
                 .helpText = "Unique dans le stock.",
                 .uniqueMessage = "Cette référence existe déjà."},
                {.name = "description", .label = "Description"},
                {.name = "email_fournisseur", .type = "email", .label = "E-mail du fournisseur"},
                {.name = "site", .type = "url", .label = "Site du fournisseur"},
                {.name = "quantite", .type = "integer", .label = "Quantité"},
                {.name = "prix", .type = "decimal", .label = "Prix unitaire"},
                {.name = "statut",
                 .type = "choice",
                 .label = "Statut",
                 .choices = {{"actif", "Actif"},
                             {"rupture", "En rupture"},
                             {"archive", "Archivé"}}},
                {.name = "priorite",
                 .type = "choice",
                 .label = "Priorité",
                 .required = true,
                 .choices = {{1, "Basse"}, {2, "Normale"}, {3, "Haute"}}},
                {.name = "suivi", .type = "boolean", .label = "Suivi du stock"},
                {.name = "date_arrivee", .type = "date", .label = "Date d’arrivée"},
                {.name = "prochaine_livraison", .type = "datetime", .label = "Prochaine livraison"},
                {.name = "fournisseur", .type = "integer", .label = "Fournisseur"},
                {.name = "code_interne", .label = "Code interne", .readOnly = true},
            },
        .searchable = {"nom", "reference"},
        .filters = {"statut", "priorite", "suivi"},
        .perWorkspace = false,
        .actions = {{"GET", QStringLiteral("pdf"), pdfSheet}},
        .onCreate = [](std::int64_t id, Json &row) { row["code_interne"] = internalCode(id); },
        .demoRows = demoArticles,
    });
}

}  // namespace brivo::local
