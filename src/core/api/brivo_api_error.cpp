#include "core/api/brivo_api_error.h"

#include "core/api/http_types.h"

#include <QRegularExpression>

#include <stdexcept>
#include <typeinfo>

namespace brivo {

namespace {

// A text the server means for people: a string, number or boolean. Arrays and objects are
// not shown raw: they make the text unreadable.
struct ServerText {
    std::optional<QString> text;
    bool unreadable = false;
};

ServerText serverText(const Json *v)
{
    if (!v || v->is_null())
        return {};
    if (v->is_array() || v->is_object())
        return {std::nullopt, true};
    return {asText(*v), false};
}

// A member's value as text, absent when missing or null.
ServerText presentText(const Json &obj, std::string_view key)
{
    return serverText(member(obj, key));
}

BrivoApiError::FieldErrors collectFieldErrors(const Json &data)
{
    const Json *structured = member(data, "brivo_erreur");
    const Json *champs = structured ? member(*structured, "champs") : nullptr;
    const Json &source = (champs && champs->is_object()) ? *champs : data;
    BrivoApiError::FieldErrors out;
    for (const auto &[key, value] : source.items()) {
        if (key == "brivo_erreur" || key == "detail" || key == "non_field_errors")
            continue;
        if (value.is_array()) {
            QStringList texts;
            for (const Json &item : value)
                if (const ServerText t = serverText(&item); t.text)
                    texts.append(*t.text);
            if (!texts.isEmpty() || value.empty())
                out.emplace_back(qs(key), texts);
        } else if (value.is_string()) {
            out.emplace_back(qs(key), QStringList{qs(value.get<std::string>())});
        }
    }
    return out;
}

ServerText mainText(const Json &data)
{
    if (ServerText t = presentText(data, "detail"); t.text || t.unreadable)
        return t;
    if (ServerText t = presentText(data, "error"); t.text || t.unreadable)
        return t;
    const Json *nfe = member(data, "non_field_errors");
    if (nfe && nfe->is_array()) {
        QStringList parts;
        for (const Json &item : *nfe) {
            const ServerText t = serverText(&item);
            if (t.unreadable)
                return t;
            parts.append(t.text.value_or(QStringLiteral("null")));
        }
        return {parts.join(QLatin1Char(' ')), false};
    }
    return {};
}

BrivoApiError fromHttp(const HttpError &error)
{
    if (!error.response())
        return BrivoApiError::reseau();
    const HttpResponse &answer = *error.response();
    const int status = answer.status > 0 ? answer.status : -1;
    const std::optional<Json> &data = answer.json;
    if (!data || !data->is_object())
        return BrivoApiError(status, QStringLiteral("erreur"),
                             BrivoApiError::defaultMessage(status));

    BrivoApiError::FieldErrors fields = collectFieldErrors(*data);
    const ServerText main = mainText(*data);
    const Json *structured = member(*data, "brivo_erreur");
    if (structured && structured->is_object()) {
        const QString code =
            presentText(*structured, "code").text.value_or(QStringLiteral("erreur"));
        QString message;
        if (main.text)
            message = *main.text;
        else if (const ServerText inner = presentText(*structured, "message");
                 inner.text && !main.unreadable)
            message = *inner.text;
        else if (main.unreadable || inner.unreadable)
            message = BrivoApiError::defaultMessage(status);
        else
            message = QStringLiteral("Erreur");
        const Json *retry = member(*structured, "reessayable");
        const bool retryable = retry && retry->is_boolean() && retry->get<bool>();
        std::optional<std::chrono::seconds> after;
        if (const Json *delay = member(*structured, "reessayer_dans"))
            if (std::optional<std::int64_t> s = truncated(*delay))
                after = std::chrono::seconds(*s);
        return BrivoApiError(status, code, message, std::move(fields), retryable, after, *data);
    }
    QString message;
    if (main.text)
        message = *main.text;
    else if (main.unreadable)
        message = BrivoApiError::defaultMessage(status);
    else if (fields.empty() || fields.front().second.isEmpty())
        message = QStringLiteral("Erreur %1").arg(status);
    else
        message = fields.front().second.value(0);
    return BrivoApiError(status, QStringLiteral("erreur"), message, std::move(fields), false, {},
                         *data);
}

BrivoApiError fromOther(const std::exception *error)
{
    QString message;
    // Only ordinary run-time failures carry a message meant for people; programming errors
    // (logic errors, bad casts, ...) get the generic text.
    if (error && dynamic_cast<const std::runtime_error *>(error)) {
        message = QString::fromUtf8(error->what());
        if (message.startsWith(QLatin1String("Exception: ")))
            message = message.mid(11);
        message = message.trimmed();
    }
    if (message.isEmpty())
        message = texts::kInattendue;
    return BrivoApiError(-1, QStringLiteral("erreur"), message);
}

}  // namespace

BrivoApiError::BrivoApiError(int status, QString code, QString message, FieldErrors fieldErrors,
                             bool retryable, std::optional<std::chrono::seconds> retryAfter,
                             std::optional<Json> body)
    : status_(status),
      code_(std::move(code)),
      message_(std::move(message)),
      fieldErrors_(std::move(fieldErrors)),
      retryable_(retryable),
      retryAfter_(retryAfter),
      body_(std::move(body)),
      what_(toString().toStdString())
{
}

const BrivoApiError &BrivoApiError::reseau()
{
    static const BrivoApiError error(0, QStringLiteral("reseau"), texts::kReseau, {}, true);
    return error;
}

BrivoApiError BrivoApiError::from(const std::exception &error)
{
    try {
        if (const auto *api = dynamic_cast<const BrivoApiError *>(&error))
            return *api;
        if (const auto *http = dynamic_cast<const HttpError *>(&error))
            return fromHttp(*http);
        return fromOther(&error);
    } catch (...) {
        return BrivoApiError(-1, QStringLiteral("erreur"), texts::kInattendue);
    }
}

BrivoApiError BrivoApiError::from(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return from(e);
    } catch (...) {
    }
    return BrivoApiError(-1, QStringLiteral("erreur"), texts::kInattendue);
}

QStringList BrivoApiError::fieldError(const QString &name) const
{
    for (const auto &[key, texts] : fieldErrors_)
        if (key == name)
            return texts;
    return {};
}

QString BrivoApiError::display() const
{
    if (fieldErrors_.empty() || !message_.startsWith(QStringLiteral("Données invalides")))
        return message_;
    const auto &[name, texts] = fieldErrors_.front();
    return libelleChamp(name) + QStringLiteral(" : ") + texts.value(0);
}

QString BrivoApiError::codeMetier() const
{
    if (!body_)
        return {};
    return presentText(*body_, "code").text.value_or(QString());
}

QString BrivoApiError::toString() const
{
    return QStringLiteral("BrivoApiError(%1 %2: %3)").arg(status_).arg(code_, message_);
}

QHash<QString, QString> &BrivoApiError::libellesChamps()
{
    static QHash<QString, QString> labels;
    return labels;
}

QString BrivoApiError::libelleChamp(const QString &name)
{
    const QString known = libellesChamps().value(name);
    if (!known.isEmpty())
        return known;
    static const QRegularExpression separators(QStringLiteral("[_.\\-]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = QString(name).replace(separators, QStringLiteral(" "));
    text = text.replace(spaces, QStringLiteral(" ")).trimmed();
    if (text.isEmpty())
        return QStringLiteral("Champ");
    return text.left(1).toUpper() + text.mid(1);
}

QString BrivoApiError::defaultMessage(int status)
{
    switch (status) {
    case 401: return QStringLiteral("Ta session a expiré : reconnecte-toi.");
    case 403:
        return QStringLiteral(
            "Ton rôle ne donne pas accès à cette action. Demande-le à un administrateur.");
    case 404: return QStringLiteral("Introuvable : l’élément a peut-être été supprimé.");
    case 413: return QStringLiteral("Fichier trop volumineux.");
    case 507:
        return QStringLiteral(
            "Le stockage de ton espace est plein : libère de la place ou ajoutes-en depuis "
            "Consommation.");
    default: break;
    }
    if (status < 500)
        return QStringLiteral("La demande n’a pas abouti (code %1). Réessaie dans un instant.")
            .arg(status);
    return QStringLiteral(
        "Le serveur a rencontré une erreur. L’équipe Brivo DAV a été prévenue ; réessaie dans un "
        "instant.");
}

QString codeDeRefus(const Json &body)
{
    if (const Json *code = member(body, "code"); code && !code->is_null())
        return asText(*code);
    if (const Json *inner = member(body, "brivo_erreur"))
        if (const Json *code = member(*inner, "code"); code && !code->is_null())
            return asText(*code);
    return {};
}

const char *CommandeAnnulee::what() const noexcept { return "Travail annulé."; }

QString CommandeAnnulee::texte() { return QStringLiteral("Travail annulé."); }

}  // namespace brivo
