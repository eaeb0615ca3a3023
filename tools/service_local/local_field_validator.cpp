#include "local_field_validator.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include "core/json/brivo_json.h"

namespace brivo::local {

namespace {

constexpr int kMaxDecimalLength = 32;

bool is(const QString &type, const char *name) { return type == QLatin1String(name); }

// A decimal is a number or its text with a dot ("1234.5"), as forms send it.
bool isDecimal(const Json &v)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (v.is_number())
        return v.is_number_integer() || std::isfinite(v.get<double>());
    if (!v.is_string())
        return false;
    const QString s = qs(v.get<std::string>());
    return s.size() <= kMaxDecimalLength && re.match(s).hasMatch();
}

// A date is "yyyy-MM-dd", nothing else.
bool isDate(const QString &s)
{
    return s.size() == 10 && QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).isValid();
}

// A date and time is ISO 8601 in UTC ("2026-05-05T12:30:00Z", milliseconds allowed).
bool isUtcDateTime(const QString &s)
{
    if (!s.endsWith(QLatin1Char('Z')) || s.size() > 30)
        return false;
    const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() && t.timeSpec() == Qt::UTC;
}

bool isUrl(const QString &s)
{
    const QUrl url(s, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

QString checkFieldValue(const FieldSpec &f, const Json &v)
{
    if (v.is_null())
        return f.required ? QStringLiteral("Ce champ ne peut être nul.") : QString();
    const QString &t = f.type;
    if (is(t, "integer"))
        return v.is_number_integer() ? QString()
                                     : QStringLiteral("Un nombre entier valide est requis.");
    if (is(t, "decimal") || is(t, "float"))
        return isDecimal(v) ? QString() : QStringLiteral("Un nombre valide est requis.");
    if (is(t, "boolean"))
        return v.is_boolean() ? QString() : QStringLiteral("Un booléen valide est requis.");
    if (is(t, "choice")) {
        for (const FieldChoice &c : f.choices)
            if (c.value == v)
                return QString();
        return QStringLiteral("« %1 » n’est pas un choix valide.").arg(asText(v).left(100));
    }
    if (!v.is_string())
        return QStringLiteral("Saisis un texte valide.");
    const QString s = qs(v.get<std::string>());
    if (s.trimmed().isEmpty())
        return f.required ? QStringLiteral("Ce champ ne peut être vide.") : QString();
    const int max = f.maxLength > 0 ? f.maxLength : kMaxTextLength;
    if (s.size() > max)
        return QStringLiteral("Assure-toi que ce champ ne comporte pas plus de %1 caractères.")
            .arg(max);
    if (is(t, "email")) {
        static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!re.match(s).hasMatch())
            return QStringLiteral("Saisis une adresse e-mail valide.");
    }
    if (is(t, "url") && !isUrl(s))
        return QStringLiteral("Saisis une URL valide.");
    if (is(t, "date") && !isDate(s))
        return QStringLiteral("La date n’a pas un format valide.");
    if (is(t, "datetime") && !isUtcDateTime(s))
        return QStringLiteral("La date et l’heure doivent être données en UTC.");
    return QString();
}

Json validateFields(const std::vector<FieldSpec> &fields, const Json &input, bool partial,
                    const UniqueCheck &taken, Json &clean)
{
    Json errors = Json::object();
    clean = Json::object();
    for (auto it = input.begin(); it != input.end(); ++it) {
        const bool known = it.key() == "id"
                           || std::any_of(fields.begin(), fields.end(), [&it](const FieldSpec &f) {
                                  return f.name.toStdString() == it.key();
                              });
        if (!known)
            errors[it.key()] = Json::array({"Champ inconnu."});
    }
    for (const FieldSpec &f : fields) {
        if (f.readOnly)
            continue;
        const std::string key = f.name.toStdString();
        const auto given = input.find(key);
        if (given == input.end()) {
            if (!partial && f.required)
                errors[key] = Json::array({"Ce champ est obligatoire."});
            continue;
        }
        QString message = checkFieldValue(f, *given);
        const bool blank =
            given->is_null() || (given->is_string() && given->get<std::string>().empty());
        if (message.isEmpty() && !f.uniqueMessage.isEmpty() && !blank && taken && taken(f, *given))
            message = f.uniqueMessage;
        if (!message.isEmpty()) {
            errors[key] = Json::array({message.toStdString()});
            continue;
        }
        const bool decimal = is(f.type, "decimal") || is(f.type, "float");
        clean[key] = decimal && given->is_number() ? Json(ss(asText(*given))) : *given;
    }
    return errors;
}

}  // namespace brivo::local
