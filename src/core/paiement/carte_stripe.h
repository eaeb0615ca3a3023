#pragma once

// Card payments: checking a typed card, creating a payment method directly at the card
// processor with the publishable key the service hands out, saved cards, the service's
// confirmation answer and the card-entry state of a purchase screen. The card number, expiry
// and security code go only to the processor and are never logged.

#include "core/json/brivo_json.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace brivo {

// A payment failure with a French message meant to be shown unchanged.
class PaiementErreur final : public std::exception {
public:
    explicit PaiementErreur(QString message)
        : message_(std::move(message)), what_(message_.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

namespace textes_paiement {
inline const QString kNumeroInvalide = QStringLiteral("Le numéro de carte n’est pas valide.");
inline const QString kExpiration =
    QStringLiteral("La date d’expiration est illisible ou passée (MM/AA).");
inline const QString kCvc = QStringLiteral("Le cryptogramme (CVC) compte 3 ou 4 chiffres.");
inline const QString kNonConfigure =
    QStringLiteral("Le paiement n’est pas configuré sur cette instance.");
inline const QString kRefusee = QStringLiteral("Stripe n’a pas accepté cette carte.");
inline const QString kInjoignable =
    QStringLiteral("Stripe est injoignable. Réessaie dans un instant.");
}  // namespace textes_paiement

// The processor's API base address (a setting; tests point it at the stand-in).
[[nodiscard]] QString adresseStripe();
void setAdresseStripe(QString adresse);

[[nodiscard]] QString chiffresSeuls(const QString &texte);
// 12 to 19 digits passing the Luhn check; spaces and other characters are ignored.
[[nodiscard]] bool numeroCarteValide(const QString &texte);
// (month, four-digit year) of "MM/AA" or "MM/AAAA", not past at `aujourdhui`.
[[nodiscard]] std::optional<std::pair<int, int>> lireExpiration(
    const QString &texte, QDate aujourdhui = QDate::currentDate());
// The first problem of a typed card, or nullopt.
[[nodiscard]] std::optional<QString> manqueCarte(const QString &cvc, const QString &expiration,
                                                 const QString &numero,
                                                 QDate aujourdhui = QDate::currentDate());
// Whether a key has the form of the processor's publishable key.
[[nodiscard]] bool clePubliable(const QString &cle);

// Creates a card payment method at the processor; its id ("pm_…"). Throws PaiementErreur.
QCoro::Task<QString> creerCarteStripe(QString cle, QString cvc, QString expiration, QString nom,
                                      QString numero);

// Input formatters: the text to show after an edit (the caret goes to its end).
[[nodiscard]] QString formatNumero(const QString &saisie);      // groups of four, 19 digits max
[[nodiscard]] QString formatExpiration(const QString &saisie);  // "12/34"

struct CarteEnregistree {
    QString id;       // "pm_…"
    QString libelle;  // "Carte" when the service gives none
    QString expire;   // display text, may be empty
    bool operator==(const CarteEnregistree &) const = default;

    // Saved cards of a service answer; throws std::invalid_argument when the value is
    // present and not a list.
    [[nodiscard]] static QList<CarteEnregistree> depuis(const Json *valeur);
};

struct Confirmation {
    QString statut;
    QString redirection;
    QString message;
    [[nodiscard]] static Confirmation depuis(const Json &objet);
};

// The card-entry state of a purchase screen. The typed texts live only here.
class SaisieCarte final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QList<CarteEnregistree> &cartes() const { return cartes_; }
    [[nodiscard]] const std::optional<QString> &choisie() const { return choisie_; }
    void poserCartes(QList<CarteEnregistree> cartes);
    void choisir(std::optional<QString> id);

    QString numero, expiration, cvc, nom;

    [[nodiscard]] std::optional<QString> manque(QDate aujourdhui = QDate::currentDate()) const;
    // The chosen saved card's id, else a new payment method at the processor.
    QCoro::Task<QString> moyen(QString cle);

signals:
    void changed();

private:
    QList<CarteEnregistree> cartes_;
    std::optional<QString> choisie_;
};

}  // namespace brivo
