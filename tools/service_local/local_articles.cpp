#include "local_articles.h"

#include "local_paging.h"
#include "local_service.h"

#include "core/json/brivo_json.h"

#include <QDateTime>
#include <QRegularExpression>

#include <map>

namespace brivo::local {

namespace {

const QString kPrefix = QStringLiteral("/api/v1/inventory/articles/");

const char *const kStatuts[] = {"actif", "rupture", "archive"};
const char *const kFamilles[] = {"Vis", "Écrou", "Rondelle", "Charnière", "Poignée", "Équerre",
                                 "Cheville", "Serrure"};
const char *const kMatieres[] = {"inox", "laiton", "acier zingué", "aluminium", "bronze"};

Json buildSchema()
{
    auto f = [](const char *type, const char *label, bool required = false) {
        return Json{{"type", type}, {"required", required}, {"read_only", false}, {"label", label}};
    };
    Json fields = Json::object();
    fields["id"] = {{"type", "integer"}, {"required", false}, {"read_only", true}, {"label", "ID"}};
    fields["nom"] = f("string", "Nom", true);
    fields["nom"]["max_length"] = 120;
    fields["reference"] = f("string", "Référence");
    fields["reference"]["max_length"] = 40;
    fields["reference"]["help_text"] = "Unique dans le stock.";
    fields["description"] = f("string", "Description");
    fields["email_fournisseur"] = f("email", "E-mail du fournisseur");
    fields["site"] = f("url", "Site du fournisseur");
    fields["quantite"] = f("integer", "Quantité");
    fields["prix"] = f("decimal", "Prix unitaire");
    fields["statut"] = f("choice", "Statut");
    fields["statut"]["choices"] = Json::array({{{"value", "actif"}, {"display_name", "Actif"}},
                                               {{"value", "rupture"}, {"display_name", "En rupture"}},
                                               {{"value", "archive"}, {"display_name", "Archivé"}}});
    fields["priorite"] = f("choice", "Priorité", true);
    fields["priorite"]["choices"] = Json::array({{{"value", 1}, {"display_name", "Basse"}},
                                                 {{"value", 2}, {"display_name", "Normale"}},
                                                 {{"value", 3}, {"display_name", "Haute"}}});
    fields["suivi"] = f("boolean", "Suivi du stock");
    fields["date_arrivee"] = f("date", "Date d’arrivée");
    fields["prochaine_livraison"] = f("datetime", "Prochaine livraison");
    fields["fournisseur"] = f("integer", "Fournisseur");
    fields["code_interne"] = {{"type", "string"}, {"required", false}, {"read_only", true},
                              {"label", "Code interne"}};
    return fields;
}

const Json &fieldsSchema()
{
    static const Json schema = buildSchema();
    return schema;
}

// The rows of one service process, built on first use in id order.
std::map<std::int64_t, Json> &rows()
{
    static std::map<std::int64_t, Json> all = [] {
        std::map<std::int64_t, Json> m;
        for (std::int64_t id = 1; id <= kArticlesCount; ++id) {
            const auto i = std::size_t(id);
            const std::string nom = std::string(kFamilles[i % 8]) + " " + kMatieres[i % 5] + " n° "
                                    + std::to_string(id);
            char ref[16];
            std::snprintf(ref, sizeof ref, "ART-%05lld", static_cast<long long>(id));
            m[id] = Json{{"id", id},
                         {"nom", nom},
                         {"reference", ref},
                         {"description", ""},
                         {"email_fournisseur", ""},
                         {"site", ""},
                         {"quantite", std::int64_t(i * 7 % 500)},
                         {"prix", std::to_string(1 + i % 90) + "." + std::to_string(10 + i % 89)},
                         {"statut", kStatuts[i % 3]},
                         {"priorite", std::int64_t(1 + i % 3)},
                         {"suivi", i % 2 == 0},
                         {"date_arrivee", nullptr},
                         {"prochaine_livraison", nullptr},
                         {"fournisseur", nullptr},
                         {"code_interne", "CI" + std::to_string(id * 31)}};
        }
        return m;
    }();
    return all;
}

HttpResponse invalid(const Json &champs)
{
    return HttpResponse::json(400, {{"brivo_erreur",
                                     {{"code", "donnees_invalides"},
                                      {"message", "Données invalides."},
                                      {"champs", champs}}}});
}

bool isDecimal(const Json &v)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return v.is_number() || (v.is_string() && re.match(qs(v.get<std::string>())).hasMatch());
}

// The message for one given value, or an empty text when it is acceptable.
QString check(const std::string &key, const Json &spec, const Json &v, std::int64_t selfId)
{
    const bool required = spec.value("required", false);
    if (v.is_null())
        return required ? QStringLiteral("Ce champ ne peut être nul.") : QString();
    const std::string type = spec.value("type", std::string("string"));
    if (type == "integer")
        return v.is_number_integer() ? QString() : QStringLiteral("Un nombre entier valide est requis.");
    if (type == "decimal")
        return isDecimal(v) ? QString() : QStringLiteral("Un nombre valide est requis.");
    if (type == "boolean")
        return v.is_boolean() ? QString() : QStringLiteral("Un booléen valide est requis.");
    if (type == "choice") {
        for (const Json &c : spec["choices"])
            if (c["value"] == v)
                return QString();
        return QStringLiteral("« %1 » n’est pas un choix valide.").arg(asText(v));
    }
    if (!v.is_string())
        return QStringLiteral("Saisis un texte valide.");
    const QString s = qs(v.get<std::string>());
    if (s.trimmed().isEmpty())
        return required ? QStringLiteral("Ce champ ne peut être vide.") : QString();
    if (spec.contains("max_length") && s.size() > spec["max_length"].get<int>())
        return QStringLiteral("Assure-toi que ce champ ne comporte pas plus de %1 caractères.")
            .arg(spec["max_length"].get<int>());
    if (type == "email" && !QRegularExpression(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$")).match(s).hasMatch())
        return QStringLiteral("Saisis une adresse e-mail valide.");
    if (type == "date" && !QDate::fromString(s, Qt::ISODate).isValid())
        return QStringLiteral("La date n’a pas un format valide.");
    if (type == "datetime") {
        const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!t.isValid() || t.timeSpec() != Qt::UTC)
            return QStringLiteral("La date et l’heure doivent être données en UTC.");
    }
    if (key == "reference") {
        for (const auto &[id, row] : rows())
            if (id != selfId && row.value("reference", std::string()) == s.toStdString())
                return QStringLiteral("Cette référence existe déjà.");
    }
    return QString();
}

// Field errors of a body; `clean` receives the writable fields given.
Json validate(const Json &input, bool partial, std::int64_t selfId, Json &clean)
{
    const Json &schema = fieldsSchema();
    Json errors = Json::object();
    clean = Json::object();
    for (auto it = input.begin(); it != input.end(); ++it)
        if (!schema.contains(it.key()))
            errors[it.key()] = Json::array({"Champ inconnu."});
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        if (it.value().value("read_only", false))
            continue;
        const auto given = input.find(it.key());
        if (given == input.end()) {
            if (!partial && it.value().value("required", false))
                errors[it.key()] = Json::array({"Ce champ est obligatoire."});
            continue;
        }
        const QString message = check(it.key(), it.value(), *given, selfId);
        if (!message.isEmpty())
            errors[it.key()] = Json::array({message.toStdString()});
        else
            clean[it.key()] = *given;
    }
    return errors;
}

bool matches(const Json &row, const HttpRequest &req)
{
    const QString search = req.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    if (!search.isEmpty() && !asText(row["nom"]).contains(search, Qt::CaseInsensitive)
        && !asText(row["reference"]).contains(search, Qt::CaseInsensitive))
        return false;
    for (const char *filter : {"statut", "priorite", "suivi"}) {
        const QString wanted = req.query.queryItemValue(QString::fromLatin1(filter), QUrl::FullyDecoded);
        if (wanted.isEmpty())
            continue;
        const Json &v = row[filter];
        const QString have = v.is_boolean() ? QString::fromLatin1(v.get<bool>() ? "true" : "false") : asText(v);
        if (have != wanted)
            return false;
    }
    return true;
}

HttpResponse list(const HttpRequest &req)
{
    std::vector<Json> out;
    for (const auto &[id, row] : rows())
        if (matches(row, req))
            out.push_back(row);
    if (req.query.queryItemValue(QStringLiteral("ordering")) == QLatin1String("-id"))
        std::reverse(out.begin(), out.end());
    return pagedAnswer(req, QStringLiteral("http://") + QString::fromLatin1(req.header("host")), out);
}

HttpResponse save(const HttpRequest &req, std::int64_t id, bool partial)
{
    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return detailError(400, "Le corps de la requête doit être un objet JSON.");
    Json clean;
    const Json errors = validate(*body, partial, id, clean);
    if (!errors.empty())
        return invalid(errors);
    auto &all = rows();
    const bool creating = id == 0;
    if (creating) {
        id = all.empty() ? 1 : all.rbegin()->first + 1;
        Json row = {{"id", id}};
        for (auto it = fieldsSchema().begin(); it != fieldsSchema().end(); ++it)
            if (it.key() != "id")
                row[it.key()] = nullptr;
        row["code_interne"] = "CI" + std::to_string(id * 31);
        all[id] = row;
    }
    Json &row = all[id];
    for (auto it = clean.begin(); it != clean.end(); ++it)
        row[it.key()] = it.value();
    return HttpResponse::json(creating ? 201 : 200, row);
}

}  // namespace

std::optional<HttpResponse> routeArticles(const HttpRequest &req)
{
    if (!req.path.startsWith(kPrefix))
        return std::nullopt;
    const QStringList rest = req.path.mid(kPrefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QByteArray &m = req.method;
    if (rest.isEmpty()) {
        if (m == "GET")
            return list(req);
        if (m == "OPTIONS")
            return HttpResponse::json(200, {{"name", "Articles"},
                                            {"actions", {{"POST", fieldsSchema()}, {"PUT", fieldsSchema()}}}});
        if (m == "POST")
            return save(req, 0, false);
        return detailError(405, "Méthode non autorisée.");
    }
    bool ok = false;
    const std::int64_t id = rest.first().toLongLong(&ok);
    if (!ok || rest.size() > 2 || !rows().count(id))
        return detailError(404, "Introuvable.");
    if (rest.size() == 2) {
        if (rest[1] != QLatin1String("pdf") || m != "GET")
            return detailError(404, "Introuvable.");
        // A one-page document naming the article.
        HttpResponse pdf;
        pdf.addHeader("Content-Type", "application/pdf");
        pdf.body = "%PDF-1.4\n% " + QByteArray::fromStdString(rows()[id]["reference"].get<std::string>())
                   + "\n%%EOF\n";
        return pdf;
    }
    if (m == "GET")
        return HttpResponse::json(200, rows()[id]);
    if (m == "PATCH" || m == "PUT")
        return save(req, id, m == "PATCH");
    if (m == "DELETE") {
        rows().erase(id);
        return HttpResponse::noContent();
    }
    return detailError(405, "Méthode non autorisée.");
}

}  // namespace brivo::local
