#pragma once

// The one error that users see: every failed service call and every other failure a screen
// reports becomes a BrivoApiError through BrivoApiError::from.

#include "core/json/brivo_json.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brivo {

class BrivoApiError final : public std::exception {
public:
    using FieldErrors = std::vector<std::pair<QString, QStringList>>;  // in body order

    BrivoApiError(int status, QString code, QString message, FieldErrors fieldErrors = {},
                  bool retryable = false, std::optional<std::chrono::seconds> retryAfter = {},
                  std::optional<Json> body = {});

    // Builds the error of any thrown value; never throws.
    static BrivoApiError from(std::exception_ptr error);
    static BrivoApiError from(const std::exception &error);
    // The shared network-failure error.
    static const BrivoApiError &reseau();

    [[nodiscard]] int status() const { return status_; }
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const FieldErrors &fieldErrors() const { return fieldErrors_; }
    [[nodiscard]] QStringList fieldError(const QString &name) const;
    [[nodiscard]] bool retryable() const { return retryable_; }
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter() const { return retryAfter_; }
    [[nodiscard]] const std::optional<Json> &body() const { return body_; }

    // What to show to the user.
    [[nodiscard]] QString display() const;
    // The body's top-level "code" as text; empty when absent or null.
    [[nodiscard]] QString codeMetier() const;
    // "BrivoApiError(<status> <code>: <message>)".
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

    // Field labels recorded by BrivoApi::describe.
    static QHash<QString, QString> &libellesChamps();
    [[nodiscard]] static QString libelleChamp(const QString &name);
    // The message of an answer whose body is not a JSON object.
    [[nodiscard]] static QString defaultMessage(int status);

private:
    int status_;
    QString code_;
    QString message_;
    FieldErrors fieldErrors_;
    bool retryable_;
    std::optional<std::chrono::seconds> retryAfter_;
    std::optional<Json> body_;
    std::string what_;
};

// The refusal code of an error body: its "code", else the "code" inside "brivo_erreur", as
// text; empty when neither is there.
[[nodiscard]] QString codeDeRefus(const Json &body);

// Thrown by a long-running job when it is cancelled.
class CommandeAnnulee final : public std::exception {
public:
    [[nodiscard]] const char *what() const noexcept override;
    [[nodiscard]] static QString texte();
};

namespace texts {
inline const QString kReseau =
    QStringLiteral("Connexion impossible. Vérifie ta connexion à Internet, puis réessaie.");
inline const QString kInattendue =
    QStringLiteral("Une erreur inattendue est survenue. Réessaie dans un instant.");
}  // namespace texts

}  // namespace brivo
