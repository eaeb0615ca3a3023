#pragma once

// "Veille des courriels par les agents IA": which of the user's mailboxes the agents analyse,
// and for those who may set it, the company's switch and its monthly ceiling of AI credits.
// The section loads and saves its own state.

#include "core/json/brivo_json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace brivo::notifications {

// Credits as shown: rounded to one decimal, a whole number without decimals ("12,3", "8").
[[nodiscard]] QString creditsVeille(const Json &valeur);

class SectionVeilleMail final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitre = QStringLiteral("Veille des courriels par les agents IA");

    // One row of the section as the state gives it.
    struct Rang {
        enum class Geste { Aucun, Entreprise, Plafond, Boite };
        QString titre, sousTitre;
        std::optional<bool> interrupteur;
        Geste geste = Geste::Aucun;
        QString adresse;  // the mailbox of a Boite row
    };
    // The rows of a state; none when there is no mailbox.
    [[nodiscard]] static std::vector<Rang> rangs(const Json &etat);

    explicit SectionVeilleMail(QWidget *parent = nullptr);

    QCoro::Task<void> charger();
    QCoro::Task<void> enregistrer(Json corps);
    QCoro::Task<void> plafond();
    [[nodiscard]] const std::optional<Json> &etat() const { return etat_; }
    [[nodiscard]] bool occupe() const { return occupe_; }

private:
    void reconstruire();
    [[nodiscard]] std::int64_t plafondActuel() const;

    std::optional<Json> etat_;
    bool occupe_ = false;
    QVBoxLayout *col_ = nullptr;
};

}  // namespace brivo::notifications
