#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/session/theme_controller.h"

namespace brivo {

// A key equivalent: command is always part of it (Ctrl on this desktop).
struct CombinaisonTouches {
    int touche = 0;  // Qt::Key
    bool cmd = true;
    bool maj = false;
    bool opt = false;
    bool ctrl = false;
    bool operator==(const CombinaisonTouches &) const = default;
};
[[nodiscard]] CombinaisonTouches cmdTouche(int touche, bool alt = false, bool ctrl = false,
                                           bool shift = false);

enum class EtatCoche { Aucun, Coche, Mixte };
enum class RoleMenu {
    APropos,
    Services,
    Masquer,
    MasquerAutres,
    ToutAfficher,
    Reduire,
    Zoom,
    ToutAuPremierPlan,
    PleinEcran
};
enum class RoleBarre { App, Fenetre, Aide };

// One item: no title makes a separator.
struct ElementMenu {
    std::optional<QString> titre;
    std::optional<CombinaisonTouches> raccourci;
    EtatCoche coche = EtatCoche::Aucun;
    std::function<void()> action;
    std::optional<RoleMenu> role;
    std::optional<std::vector<ElementMenu>> sousMenu;

    [[nodiscard]] static ElementMenu separateur() { return {}; }
};

struct MenuBarre {
    QString titre;
    std::optional<RoleBarre> role;
    std::vector<ElementMenu> elements;
};

// What the menus are built from, read at one moment.
struct EtatMenus {
    struct Bouton {
        QString libelle;
        std::function<void()> action;
    };
    struct Serveur {
        QString id;
        QString nom;
    };
    struct Projet {
        std::int64_t id = 0;
        QString nom;
    };

    bool connecte = false;
    // offers of the foreground screens
    bool offreNouveau = false;
    QString libelleNouveau;  // empty: "Nouveau"
    bool offreImprimer = false;
    bool offreRecherche = false;
    bool offreActualiser = false;
    bool offrePalette = false;
    QString libellePalette;
    bool prendEdition = false;
    std::vector<Bouton> boutonsBarre;
    bool saisieActive = false;
    bool reglagesOuverts = false;
    // undo stack
    QString libelleAnnuler = QStringLiteral("Annuler");
    QString libelleRetablir = QStringLiteral("Rétablir");
    bool peutAnnuler = false;
    bool peutRetablir = false;
    // presentation
    bool barreLateraleOuverte = true;
    ThemeMode theme = ThemeMode::System;
    // navigation
    bool peutReculer = false;
    bool peutAvancer = false;
    QStringList sections;
    std::function<void(int)> choisirSection;
    // spaces
    std::vector<Serveur> serveurs;
    std::optional<QString> serveurActif;
    std::vector<Projet> projets;
    bool canRoot = false;
    bool scopeRacine = false;
    std::optional<std::int64_t> projetCourant;
    QString nomGroupe;
    // screen commands whose screen is in this build (see CommandesEcrans)
    QSet<QString> ecransPrets;
};

// Where the menu actions go: a command name and its argument.
using AgirMenu = std::function<void(const QString &commande, const QString &argument)>;

// The complete menu bar for the state: application menu, Fichier, Édition, (Format),
// Présentation, Aller, (Espace), Fenêtre, Aide.
[[nodiscard]] std::vector<MenuBarre> construireMenus(const EtatMenus &etat, const AgirMenu &agir);

// Menu commands that open a screen of a feature ("reglages", "aide", "article", ...). The
// feature that brings the screen registers its opener; until then the item is disabled.
class CommandesEcrans final {
public:
    using Ouvrir = std::function<void(const QString &argument)>;
    static const QStringList kCommandes;

    static void inscrire(const QString &commande, Ouvrir ouvrir);
    [[nodiscard]] static QSet<QString> prets();
    // False when no screen is registered for the command.
    static bool lancer(const QString &commande, const QString &argument);
    static void effacer();  // tests
};

// The state of the running application.
[[nodiscard]] EtatMenus lireEtatMenus();
// The commands carried out by the running application.
void agirMenu(const QString &commande, const QString &argument);

}  // namespace brivo
