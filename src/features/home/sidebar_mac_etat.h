#pragma once

#include "core/session/user_model.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace brivo::home {

// The Mac sidebar's open flag, width (always within [208, 320]) and folded sections, kept in
// the preferences store. Store failures fall back to the defaults.
class SidebarMacEtat final : public QObject {
    Q_OBJECT
public:
    static constexpr double kMin = 208, kMax = 320, kDefaut = 244;
    static inline const QString kCleOuverte = QStringLiteral("mac_sidebar_ouverte");
    static inline const QString kCleLargeur = QStringLiteral("mac_sidebar_largeur");
    static inline const QString kCleReplis = QStringLiteral("mac_sidebar_replis");

    static SidebarMacEtat &instance();

    [[nodiscard]] bool ouverte() const { return ouverte_; }
    [[nodiscard]] double largeur() const { return largeur_; }
    [[nodiscard]] const QSet<QString> &replis() const { return replis_; }
    // The width taken: the width when open, 0 when closed.
    [[nodiscard]] double largeurOccupee() const { return ouverte_ ? largeur_ : 0; }

    void basculer();
    // A drag step: the width moves by dx within the bounds; nothing is saved meanwhile.
    void tirer(double dx);
    void finTirer();
    void basculerSection(const QString &libelle);
    void _lire();
    void _ecrire() const;
    // Back to the defaults (tests).
    void reset();

signals:
    void changed();

private:
    SidebarMacEtat() = default;
    bool ouverte_ = true;
    double largeur_ = kDefaut;
    QSet<QString> replis_;
};

// One tab offered to the sidebar.
struct OngletSidebar {
    QString libelle;
    QString cle;
    int nonLus = 0;
};

// One entry of the sidebar's list, or a section title when `titre` is set.
struct EntreeSidebar {
    bool titre = false;
    bool replie = false;  // titles: the section is folded
    QString glyphe;       // tab key or module key
    QString iconPath;
    QString id;
    QString libelle;
    bool choisie = false;
    int onglet = -1;  // the tab it goes to; -1: a module
    std::optional<DashboardModule> module;
    int compteur = 0;
};

// The sidebar's list for the user (none: signed out), the router's location, the module the
// shell shows, the tab now shown (-1: none of them) and the folded sections.
[[nodiscard]] std::vector<EntreeSidebar> entreesSidebar(const std::vector<OngletSidebar> &onglets,
                                                        int courant,
                                                        const std::optional<UserModel> &user,
                                                        const QString &location,
                                                        const std::optional<QString> &moduleAffiche,
                                                        const QSet<QString> &replis);
// Nothing below 1, the number up to 99, "99+" from 100.
[[nodiscard]] QString texteCompteur(int n);

}  // namespace brivo::home
