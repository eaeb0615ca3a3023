#include "local_demo_data.h"
#include "local_resources.h"

#include "core/json/brivo_json.h"

#include <QRegularExpression>

namespace brivo::local {

const std::vector<ResourceSpec> &resourceTable()
{
    static const std::vector<ResourceSpec> table = {
        {
            .name = QStringLiteral("crm/contacts"),
            .displayName = QStringLiteral("Contacts"),
            .module = QStringLiteral("crm"),
            .fields = {
                {.name = "nom", .label = "Nom", .required = true, .maxLength = 120},
                {.name = "prenom", .label = "Prénom", .maxLength = 120},
                {.name = "email", .type = "email", .label = "E-mail", .maxLength = 254},
                {.name = "telephone", .label = "Téléphone", .maxLength = 40},
                {.name = "societe", .label = "Société", .maxLength = 160},
                {.name = "statut", .type = "choice", .label = "Statut",
                 .choices = {{"prospect", "Prospect"}, {"client", "Client"}, {"ancien", "Ancien client"}}},
            },
            .searchable = {"nom", "prenom", "email", "societe"},
            .demoRows = demo::crmContacts,
        },
    };
    return table;
}

const ResourceSpec *findResource(const QStringList &segments, QStringList &rest)
{
    const ResourceSpec *best = nullptr;
    qsizetype bestLen = 0;
    for (const ResourceSpec &spec : resourceTable()) {
        const QStringList parts = spec.name.split(QLatin1Char('/'));
        if (parts.size() > segments.size() || parts.size() <= bestLen)
            continue;
        if (segments.mid(0, parts.size()) == parts) {
            best = &spec;
            bestLen = parts.size();
        }
    }
    if (best)
        rest = segments.mid(bestLen);
    return best;
}

Json fieldSchema(const FieldSpec &field)
{
    Json j = {{"type", field.type.toStdString()},
              {"required", field.required},
              {"read_only", field.readOnly},
              {"label", field.label.toStdString()}};
    if (!field.helpText.isEmpty())
        j["help_text"] = field.helpText.toStdString();
    if (field.maxLength > 0)
        j["max_length"] = field.maxLength;
    if (!field.choices.empty()) {
        Json choices = Json::array();
        for (const FieldChoice &c : field.choices)
            choices.push_back({{"value", c.value}, {"display_name", c.displayName.toStdString()}});
        j["choices"] = choices;
    }
    return j;
}

namespace {

// The message for one given value, or an empty text when the value is acceptable.
QString checkValue(const FieldSpec &f, const Json &v)
{
    if (v.is_null())
        return f.required ? QStringLiteral("Ce champ ne peut être nul.") : QString();
    const QString &t = f.type;
    if (t == QLatin1String("integer"))
        return v.is_number_integer() ? QString() : QStringLiteral("Un nombre entier valide est requis.");
    if (t == QLatin1String("decimal") || t == QLatin1String("float"))
        return v.is_number() ? QString() : QStringLiteral("Un nombre valide est requis.");
    if (t == QLatin1String("boolean"))
        return v.is_boolean() ? QString() : QStringLiteral("Un booléen valide est requis.");
    if (t == QLatin1String("choice")) {
        for (const FieldChoice &c : f.choices)
            if (c.value == v)
                return QString();
        return QStringLiteral("« %1 » n’est pas un choix valide.").arg(asText(v));
    }
    if (!v.is_string())
        return QStringLiteral("Saisis un texte valide.");
    const QString s = qs(v.get<std::string>());
    if (s.trimmed().isEmpty())
        return f.required ? QStringLiteral("Ce champ ne peut être vide.") : QString();
    if (f.maxLength > 0 && s.size() > f.maxLength)
        return QStringLiteral("Assure-toi que ce champ ne comporte pas plus de %1 caractères.")
            .arg(f.maxLength);
    if (t == QLatin1String("email")) {
        static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!re.match(s).hasMatch())
            return QStringLiteral("Saisis une adresse e-mail valide.");
    }
    return QString();
}

}  // namespace

Json validateInput(const ResourceSpec &spec, const Json &input, bool partial, Json &clean)
{
    Json errors = Json::object();
    clean = Json::object();
    for (const FieldSpec &f : spec.fields) {
        if (f.readOnly)
            continue;
        const std::string key = f.name.toStdString();
        const auto it = input.find(key);
        if (it == input.end()) {
            if (!partial && f.required)
                errors[key] = Json::array({"Ce champ est obligatoire."});
            continue;
        }
        const QString message = checkValue(f, *it);
        if (!message.isEmpty())
            errors[key] = Json::array({message.toStdString()});
        else
            clean[key] = *it;
    }
    return errors;
}

Json presentRow(const ResourceSpec &spec, std::int64_t id, const Json &data)
{
    Json row = {{"id", id}};
    for (const FieldSpec &f : spec.fields) {
        const std::string key = f.name.toStdString();
        const auto it = data.find(key);
        row[key] = it == data.end() ? Json(nullptr) : *it;
    }
    return row;
}

}  // namespace brivo::local
