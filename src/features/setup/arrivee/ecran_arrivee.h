#pragma once

// The common shape of the arrival screens (activation, pairing, code, invitation, follow-up):
// the welcome frame around a body column that the screen rebuilds from its state, and the
// small pieces every body uses (titles, texts, alerts, buttons, the orb).

#include "design/components/brivo_button.h"
#include "design/theme/brivo_theme.h"
#include "features/setup/controles/cadre_accueil.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace brivo {
class BrivoOrb;
}

namespace brivo::setup {

class EcranArrivee : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] CadreAccueil *cadre() const { return cadre_; }
    [[nodiscard]] QWidget *corps() const { return corps_; }
    // Whether the frame shows its side panel (the body then shows no orb of its own).
    [[nodiscard]] bool large() const { return cadre_ && cadre_->large(); }

protected:
    explicit EcranArrivee(QWidget *parent = nullptr);
    // Builds the frame; `options.contenu` is ignored (the body column is the content).
    void installer(CadreAccueil::Options options);
    // Empties the column (kept widgets are only taken out) and asks construire() again.
    void reconstruire();
    virtual void construire(QVBoxLayout *colonne) = 0;
    // A widget that survives rebuilds (fields keep their text and focus).
    template <typename W>
    W *garder(W *w)
    {
        gardes_.insert(w);
        return w;
    }

    // Pieces of a body; each is added to the column.
    QWidget *titre(QVBoxLayout *c, const QString &texte, bool centre = true);
    QWidget *texte(QVBoxLayout *c, const QString &texte, bool centre = true, bool discret = true);
    QWidget *legende(QVBoxLayout *c, const QString &texte, bool centre = false);
    QWidget *alerte(QVBoxLayout *c, const QString &message, BrivoTone ton);
    BrivoButton *bouton(QVBoxLayout *c, const QString &libelle, BrivoButtonVariant variante,
                        std::function<void()> action, bool grand = true, bool chargement = false,
                        const QString &icone = {});
    // The assistant orb, centred, when the frame has no side panel.
    void orbe(QVBoxLayout *c, double taille, bool anime);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ajusterHauteur();

    CadreAccueil *cadre_ = nullptr;
    QWidget *corps_ = nullptr;
    QSet<QWidget *> gardes_;
    bool enConstruction_ = false;
};

}  // namespace brivo::setup
