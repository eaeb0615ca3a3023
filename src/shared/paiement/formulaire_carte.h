#pragma once

// The card form of a purchase screen over its SaisieCarte: the saved cards to choose from,
// "Nouvelle carte", and the entry fields of a new card. The typed texts go only into the
// SaisieCarte; the 3-D Secure waiting dialog opens over a screen with attendre3DS.

#include "core/paiement/attente_3ds.h"
#include "core/paiement/carte_stripe.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace brivo {

inline const QString kNouvelleCarte = QStringLiteral("Nouvelle carte");
inline const QString kNoteStripe =
    QStringLiteral("Le numéro part directement chez Stripe : Brivo DAV ne le voit jamais.");

// One choice of the form: a saved card, or "Nouvelle carte" (no id); the form keeps exactly
// one of them checked.
class ChoixCarte final : public QRadioButton {
    Q_OBJECT
public:
    ChoixCarte(std::optional<QString> id, QString titre, QString sousTitre, bool icone,
               QWidget *parent = nullptr);
    [[nodiscard]] const std::optional<QString> &id() const { return id_; }
    [[nodiscard]] const QString &sousTitre() const { return sousTitre_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    std::optional<QString> id_;
    QString sousTitre_;
    bool icone_;
};

class FormulaireCarte final : public QWidget {
    Q_OBJECT
public:
    FormulaireCarte(SaisieCarte *saisie, bool actif, QWidget *parent = nullptr);

    void setActif(bool actif);
    [[nodiscard]] const std::vector<ChoixCarte *> &choix() const { return choix_; }
    [[nodiscard]] QWidget *champs() const { return champs_; }
    [[nodiscard]] QLineEdit *champNumero() const { return numero_; }
    [[nodiscard]] QLineEdit *champExpiration() const { return expiration_; }
    [[nodiscard]] QLineEdit *champCvc() const { return cvc_; }
    [[nodiscard]] QLineEdit *champNom() const { return nom_; }

private:
    void appliquer();
    QWidget *construireChamps();

    QPointer<SaisieCarte> saisie_;
    bool actif_;
    QVBoxLayout *lignes_;
    std::vector<ChoixCarte *> choix_;
    QList<CarteEnregistree> cartesMontrees_;
    QWidget *champs_;
    QLineEdit *numero_ = nullptr;
    QLineEdit *expiration_ = nullptr;
    QLineEdit *cvc_ = nullptr;
    QLineEdit *nom_ = nullptr;
};

// Opens the bank's page in the browser and shows the waiting dialog over contexte until the
// payment is settled (true paid, false failed) or the wait ends without a result (nullopt).
QCoro::Task<std::optional<bool>> attendre3DS(QWidget *contexte, QString adresse,
                                             Attente3DS::Verification verification);

}  // namespace brivo
