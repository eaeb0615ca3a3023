#pragma once

#include "core/realtime/donnees_modifiees.h"
#include "design/components/brivo_a_faire.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <optional>
#include <vector>

namespace brivo::home {

// Everything that waits for a gesture of the user, across modules.
class AFaireToutScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kChemin = QStringLiteral("/api/v1/accueil/a-faire/");
    explicit AFaireToutScreen(QWidget *parent = nullptr);

    QCoro::Task<void> _charger();
    [[nodiscard]] const std::optional<std::vector<ElementAFaire>> &items() const { return items_; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    [[nodiscard]] QString titre() const;
    // The AI plan key of a target: its genre, ":" and its id; none when it is no such target.
    [[nodiscard]] static std::optional<QString> clePlanDeCible(const std::optional<Json> &cible);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void afficher();
    void ouvrir(const ElementAFaire &e);
    std::optional<std::vector<ElementAFaire>> items_;
    std::optional<QString> erreur_;
    RelectureAuto relecture_;
    QWidget *corps_ = nullptr;
};

}  // namespace brivo::home
