#pragma once

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// One keyboard shortcut of a screen.
struct RaccourciEcran {
    std::optional<QKeyCombination> activateur;  // matches exactly these modifiers; repeats too
    QString texte;    // display text used instead of the one computed from the activator
    QString libelle;  // what it does ("Enregistrer")
    QString groupe;   // heading in the shortcuts sheet
    std::function<void()> action;

    // texte, else the activator's text, else empty.
    [[nodiscard]] QString affichage() const;
};

// The text shown for a key combination: the platform's own modifier names (⌘ on macOS, Ctrl+
// elsewhere) and the French names of special keys ("Échap", "Espace", "↵").
[[nodiscard]] QString libelleTouche(QKeyCombination combinaison);

// The commands a screen answers, declared by the wrapper it places around its content.
struct CommandesEcran {
    std::function<void()> nouveau;
    QString libelleNouveau;
    std::function<void()> rechercher;
    std::function<void()> actualiser;
    std::function<void()> palette;
    QString libellePalette;
    // Handles the editing commands of the menu bar; true when it handled the command.
    std::function<std::optional<bool>(const QString &)> edition;
    std::function<void()> imprimer;
    std::vector<RaccourciEcran> raccourcis;
};

// Wraps a screen's content and registers its commands and shortcuts while it exists.
class RaccourcisEcran final : public QWidget {
    Q_OBJECT
public:
    RaccourcisEcran(QWidget *content, CommandesEcran commandes, QWidget *parent = nullptr);
    ~RaccourcisEcran() override;

    [[nodiscard]] const CommandesEcran &commandes() const { return commandes_; }
    // Replaces the commands (a rebuild); tells the registry only when the menus would change.
    void setCommandes(CommandesEcran commandes);
    // False while the screen is being moved in the tree.
    void setActif(bool actif);
    [[nodiscard]] bool actif() const { return actif_; }
    // The shortcuts bound to keys: those with an activator and an action.
    [[nodiscard]] std::vector<RaccourciEcran> lies() const;
    [[nodiscard]] QWidget *content() const { return content_; }

private:
    QWidget *content_;
    CommandesEcran commandes_;
    bool actif_ = true;
};

// Lists one toolbar button (its label and action) in the menu bar while the button exists.
class InscriptionBarreOutils final : public QObject {
    Q_OBJECT
public:
    InscriptionBarreOutils(QWidget *button, QString libelle, std::function<void()> action);
    ~InscriptionBarreOutils() override;
    void set(QString libelle, std::function<void()> action);
    void setActif(bool actif);
    [[nodiscard]] QWidget *button() const { return button_; }
    [[nodiscard]] const QString &libelle() const { return libelle_; }
    [[nodiscard]] const std::function<void()> &action() const { return action_; }
    [[nodiscard]] bool actif() const { return actif_; }

private:
    QPointer<QWidget> button_;
    QString libelle_;
    std::function<void()> action_;
    bool actif_ = true;
};

// The screens in front with their commands and shortcuts; the menu bar listens to it.
class RegistreRaccourcis final : public QObject {
    Q_OBJECT
public:
    static RegistreRaccourcis &instance();

    struct BoutonBarre {
        QString libelle;
        std::function<void()> action;
    };

    [[nodiscard]] std::vector<RaccourciEcran> raccourcis() const;
    [[nodiscard]] RaccourcisEcran *nouveau() const;
    [[nodiscard]] RaccourcisEcran *rechercher() const;
    [[nodiscard]] RaccourcisEcran *actualiser() const;
    [[nodiscard]] RaccourcisEcran *palette() const;
    [[nodiscard]] RaccourcisEcran *imprimer() const;
    [[nodiscard]] bool prendEdition() const;
    [[nodiscard]] std::vector<BoutonBarre> boutonsBarre() const;

    bool lancerNouveau();
    bool lancerRecherche();
    bool lancerActualiser();
    bool lancerPalette();
    bool lancerImprimer();
    bool lancerEdition(const QString &commande);

    // Whether a screen or toolbar button counts as in front: shown, active, and on the top
    // route of every navigator above it.
    [[nodiscard]] static bool auPremierPlan(const QWidget *widget, bool actif);

    void ajouter(RaccourcisEcran *ecran);
    void retirer(RaccourcisEcran *ecran);
    void ajouter(InscriptionBarreOutils *inscription);
    void retirer(InscriptionBarreOutils *inscription);
    // Schedules one change notification after the current frame.
    void changer();

signals:
    // The offered commands may have changed (at most once per frame).
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RegistreRaccourcis();
    [[nodiscard]] RaccourcisEcran *courant(
        const std::function<bool(const CommandesEcran &)> &test) const;
    // Runs the bound shortcut of a screen in front matching the key press; true when one ran.
    bool toucher(QObject *receiver, const QKeyCombination &combinaison);

    std::vector<QPointer<RaccourcisEcran>> ecrans_;
    std::vector<QPointer<InscriptionBarreOutils>> barre_;
    bool pending_ = false;
    bool filtre_ = false;
};

}  // namespace brivo
