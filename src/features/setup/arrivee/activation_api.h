#pragma once

// Activation of a new account from its e-mailed link: the request and its link forms, the
// service's records, the refusal mapping and the calls, including the finish that adopts the
// space with the device session and stores the new key record.

#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/liaison_service.h"
#include "core/json/brivo_json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo::setup {

struct DemandeActivation {
    QString adresse;
    std::optional<QString> jeton;
    std::optional<QString> email;
    std::optional<QString> motDePasse;

    [[nodiscard]] std::optional<QString> pageNavigateur() const;
};

// "^[A-Za-z0-9_-]+\.[0-9a-f]{64}$"
[[nodiscard]] bool jetonActivationValide(const QString &jeton);
// From the route's query ("hote", "t").
[[nodiscard]] std::optional<DemandeActivation> demandeActivationDepuis(const QString &hote,
                                                                       const QString &t);
// From a link handed to the app: "<space>/admin/activer/<token>[/]", not the browser page.
[[nodiscard]] std::optional<DemandeActivation> analyserLienActivation(const QUrl &lien);

struct InfosActivation {
    QString email;
    QString prenom;
    QString espace;
    QStringList aidesMotDePasse;
    int chiffrementMin = 10;
    [[nodiscard]] static InfosActivation fromJson(const Json &json);
};

struct SessionActivation {
    QString access;
    QString refresh;
    std::int64_t user = 0;
    QString email;
    // Throws RefusActivation when "access", "refresh" or "user" is missing.
    [[nodiscard]] static SessionActivation fromJson(const Json &json);
};

class RefusActivation final : public std::exception {
public:
    RefusActivation(QString message, QString code);
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] bool definitif() const;
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }
    [[nodiscard]] static RefusActivation depuis(std::exception_ptr erreur);

    static inline const QString kEchec =
        QStringLiteral("L’activation n’a pas abouti. Réessaie dans un instant.");
    static inline const QString kInjoignable = QStringLiteral(
        "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet, puis "
        "réessaie.");
    static inline const QString kPassager = QStringLiteral(
        "Ton espace Brivo DAV rencontre un problème passager. Réessaie dans un instant.");

private:
    QString message_;
    QString code_;
    std::string what_;
};

class ActivationApi final {
public:
    ActivationApi() = delete;

    static QCoro::Task<InfosActivation> consulter(QString adresse, QString jeton);
    static QCoro::Task<SessionActivation> reprendre(QString adresse, QString email,
                                                    QString motDePasse);
    static QCoro::Task<SessionActivation> poserMotDePasse(QString adresse, QString jeton,
                                                          QString motDePasse, QString confirmation);
    // Adopts the space, stores the envelopes, ends the activation, publishes the user. Every
    // failure is thrown as a RefusActivation; what succeeded before it is kept.
    static QCoro::Task<void> terminer(InstanceVerifiee instance, SessionActivation session,
                                      ClesPreparees cles);
};

}  // namespace brivo::setup
