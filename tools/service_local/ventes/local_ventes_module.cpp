// Sales: the invoices of both companies, with amounts given as decimal texts, issue and due
// dates, and a "payer" action that settles an invoice on the service's clock.

#include "core/json/brivo_json.h"
#include "core/services/clock.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kInvoices = QStringLiteral("ventes/factures");

std::vector<DemoRow> demoInvoices()
{
    struct F {
        const char *ws, *numero, *client, *emission, *echeance, *montantHt, *tva, *statut, *payeeLe;
    };
    const F invoices[] = {
        {"1", "FA-2026-0041", "Boulangerie Martin", "2026-01-08", "2026-02-07", "1840.00", "20.0",
         "payee", "2026-02-02T09:14:00Z"},
        {"1", "FA-2026-0042", "Garnier Architectes", "2026-01-15", "2026-02-14", "12650.00", "20.0",
         "payee", "2026-02-12T16:40:00Z"},
        {"1", "FA-2026-0043", "Fleurs Dubois", "2026-02-03", "2026-03-05", "486.50", "10.0",
         "en_retard", nullptr},
        {"1", "FA-2026-0044", "Atelier Lefèvre", "2026-02-19", "2026-03-21", "3275.00", "20.0",
         "envoyee", nullptr},
        {"1", "FA-2026-0045", "Laurent Menuiserie", "2026-03-02", "2026-04-01", "7920.00", "20.0",
         "brouillon", nullptr},
        {"2", "MV-2026-0017", "Fontaine Bio", "2026-01-22", "2026-02-21", "2315.80", "5.5", "payee",
         "2026-02-20T10:05:00Z"},
        {"2", "MV-2026-0018", "Chevalier Énergie", "2026-02-10", "2026-03-12", "18400.00", "20.0",
         "envoyee", nullptr},
        {"2", "MV-2026-0019", "Roux Paysages", "2026-03-04", "2026-04-03", "960.00", "10.0",
         "brouillon", nullptr},
    };
    std::vector<DemoRow> rows;
    for (const F &f : invoices) {
        rows.push_back({QString::fromLatin1(f.ws),
                        {{"numero", f.numero},
                         {"client", f.client},
                         {"date_emission", f.emission},
                         {"date_echeance", f.echeance},
                         {"montant_ht", f.montantHt},
                         {"taux_tva", f.tva},
                         {"statut", f.statut},
                         {"payee_le", f.payeeLe ? Json(f.payeeLe) : Json(nullptr)}}});
    }
    return rows;
}

}  // namespace

BRIVO_STAND_IN_MODULE(ventes)
{
    ModuleContext &ctx = context;
    const auto pay = [&ctx](const Call &, const StoredRow &row, const ResourceSpec &spec) {
        if (row.data.value("statut", std::string()) == "payee")
            return detailError(409, "Cette facture est déjà payée.", "deja_payee");
        Json data = row.data;
        data["statut"] = "payee";
        data["payee_le"] = ss(ctx.clock().now().toUTC().toString(Qt::ISODate));
        ctx.store.update(kInvoices, row.id, data);
        ctx.dataChanged(QStringLiteral("ventes"));
        return HttpResponse::json(200, presentRow(spec, row.id, data));
    };
    ctx.addResource({
        .name = kInvoices,
        .displayName = QStringLiteral("Factures"),
        .module = QStringLiteral("ventes"),
        .fields =
            {
                {.name = "numero",
                 .label = "Numéro",
                 .required = true,
                 .maxLength = 20,
                 .uniqueMessage = "Ce numéro de facture existe déjà."},
                {.name = "client", .label = "Client", .required = true, .maxLength = 160},
                {.name = "date_emission",
                 .type = "date",
                 .label = "Date d’émission",
                 .required = true},
                {.name = "date_echeance", .type = "date", .label = "Échéance"},
                {.name = "montant_ht", .type = "decimal", .label = "Montant HT", .required = true},
                {.name = "taux_tva",
                 .type = "choice",
                 .label = "Taux de TVA",
                 .choices =
                     {{"20.0", "20 %"}, {"10.0", "10 %"}, {"5.5", "5,5 %"}, {"2.1", "2,1 %"}}},
                {.name = "statut",
                 .type = "choice",
                 .label = "Statut",
                 .choices = {{"brouillon", "Brouillon"},
                             {"envoyee", "Envoyée"},
                             {"payee", "Payée"},
                             {"en_retard", "En retard"}}},
                {.name = "payee_le", .type = "datetime", .label = "Payée le"},
            },
        .searchable = {"numero", "client"},
        .filters = {"statut"},
        .actions = {{"POST", QStringLiteral("payer"), pay}},
        .demoRows = demoInvoices,
    });
}

}  // namespace brivo::local
