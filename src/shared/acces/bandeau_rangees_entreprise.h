#pragma once

// The access banner above some list pages: the service's text, a button to ask for access
// and one to hide it. Nothing at all while the service has no banner for the page.

#include "core/acces/rangees_entreprise.h"

#include <QWidget>

class QHBoxLayout;

namespace brivo {

class BrivoButton;
class BrivoTextLabel;

class BandeauRangeesEntreprise final : public QWidget {
    Q_OBJECT
public:
    // Starts loading the page's banner at once.
    explicit BandeauRangeesEntreprise(QString page, QWidget *parent = nullptr);

    [[nodiscard]] BandeauRangeesEtat &etat() { return *etat_; }
    [[nodiscard]] BrivoButton *boutonAction() const { return action_; }
    [[nodiscard]] BrivoButton *boutonFermer() const { return fermer_; }
    [[nodiscard]] QString texte() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void appliquer();

    BandeauRangeesEtat *etat_;
    BrivoTextLabel *texte_;
    BrivoButton *action_;
    BrivoButton *fermer_;
};

}  // namespace brivo
