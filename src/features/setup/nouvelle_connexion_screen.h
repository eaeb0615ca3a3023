#pragma once

#include <QWidget>

namespace brivo {
class BrivoButton;
}

namespace brivo::setup {

class CadreAccueil;

// After the move to device sessions: the spaces are still here, the sign-in is to be made
// again, once; by address or through the browser.
class NouvelleConnexionScreen final : public QWidget {
    Q_OBJECT
public:
    explicit NouvelleConnexionScreen(QWidget *parent = nullptr);

    [[nodiscard]] CadreAccueil *cadre() const { return cadre_; }
    [[nodiscard]] BrivoButton *boutonReconnecter() const { return reconnecter_; }
    [[nodiscard]] BrivoButton *boutonNavigateur() const { return navigateur_; }

    static void reconnecter();

private:
    CadreAccueil *cadre_ = nullptr;
    BrivoButton *reconnecter_ = nullptr;
    BrivoButton *navigateur_ = nullptr;
};

}  // namespace brivo::setup
