#include "app/description_menus.h"

#include <QSet>

#include <map>

namespace brivo {

CombinaisonTouches cmdTouche(int touche, bool alt, bool ctrl, bool shift)
{
    return CombinaisonTouches{touche, true, shift, alt, ctrl};
}

namespace {

const QString kNomApp = QStringLiteral("Brivo DAV");

std::map<QString, CommandesEcrans::Ouvrir> &ouvreurs()
{
    static std::map<QString, CommandesEcrans::Ouvrir> o;
    return o;
}

// Builders of one description, all sending their commands to agir.
class Constructeur final {
public:
    Constructeur(const EtatMenus &etat, const AgirMenu &agir) : e_(etat), agir_(agir) {}

    std::function<void()> cmd(const QString &commande, const QString &argument = {}) const
    {
        AgirMenu agir = agir_;
        return [agir, commande, argument]() {
            if (agir)
                agir(commande, argument);
        };
    }
    static ElementMenu item(const QString &titre,
                            std::optional<CombinaisonTouches> touches = std::nullopt,
                            std::function<void()> action = {})
    {
        ElementMenu m;
        m.titre = titre;
        m.raccourci = touches;
        m.action = std::move(action);
        return m;
    }
    static ElementMenu role(const QString &titre, RoleMenu r,
                            std::optional<CombinaisonTouches> touches = std::nullopt)
    {
        ElementMenu m = item(titre, touches);
        m.role = r;
        return m;
    }
    std::function<void()> si(bool actif, std::function<void()> action) const
    {
        return actif ? std::move(action) : nullptr;
    }
    // A command that opens a feature's screen: disabled while no feature brings it.
    std::function<void()> ecran(const QString &commande, const QString &argument = {}) const
    {
        return si(e_.ecransPrets.contains(commande), cmd(commande, argument));
    }

    MenuBarre application() const
    {
        return {
            kNomApp,
            RoleBarre::App,
            {role(QStringLiteral("À propos de ") + kNomApp, RoleMenu::APropos),
             item(QStringLiteral("Rechercher des mises à jour…"), std::nullopt,
                  cmd(QStringLiteral("misesAJour"))),
             ElementMenu::separateur(),
             item(QStringLiteral("Réglages…"), cmdTouche(Qt::Key_Comma),
                  ecran(QStringLiteral("reglages"))),
             item(QStringLiteral("Mon profil…"), cmdTouche(Qt::Key_Comma, true),
                  si(e_.connecte, cmd(QStringLiteral("profil")))),
             item(QStringLiteral("IA locale…"), std::nullopt,
                  si(e_.connecte, cmd(QStringLiteral("pousser"), QStringLiteral("/ia-locale")))),
             ElementMenu::separateur(), role(QStringLiteral("Services"), RoleMenu::Services),
             ElementMenu::separateur(),
             role(QStringLiteral("Masquer ") + kNomApp, RoleMenu::Masquer, cmdTouche(Qt::Key_H)),
             role(QStringLiteral("Masquer les autres"), RoleMenu::MasquerAutres,
                  cmdTouche(Qt::Key_H, true)),
             role(QStringLiteral("Tout afficher"), RoleMenu::ToutAfficher),
             ElementMenu::separateur(),
             item(QStringLiteral("Quitter ") + kNomApp, cmdTouche(Qt::Key_Q),
                  cmd(QStringLiteral("quitter")))}};
    }

    MenuBarre fichier() const
    {
        const QString nouveau = e_.offreNouveau && !e_.libelleNouveau.isEmpty()
                                    ? e_.libelleNouveau + u'…'
                                    : QStringLiteral("Nouveau");
        MenuBarre m{QStringLiteral("Fichier"), std::nullopt, {}};
        m.elements.push_back(item(nouveau, cmdTouche(Qt::Key_N),
                                  si(e_.offreNouveau, cmd(QStringLiteral("nouveau")))));
        m.elements.push_back(item(QStringLiteral("Nouvelle fenêtre")));
        m.elements.push_back(item(QStringLiteral("Ouvrir…"), cmdTouche(Qt::Key_O),
                                  si(e_.connecte, cmd(QStringLiteral("ouvrirRecherche")))));
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(e_.reglagesOuverts ? QStringLiteral("Fermer les réglages")
                                                     : QStringLiteral("Fermer la fenêtre"),
                                  cmdTouche(Qt::Key_W), cmd(QStringLiteral("fermer"))));
        // toolbar buttons, without repeats of the "new" label or of each other
        QSet<QString> vus;
        if (e_.offreNouveau && !e_.libelleNouveau.isEmpty())
            vus.insert(e_.libelleNouveau);
        std::vector<ElementMenu> boutons;
        for (const EtatMenus::Bouton &b : e_.boutonsBarre) {
            if (vus.contains(b.libelle))
                continue;
            vus.insert(b.libelle);
            boutons.push_back(item(b.libelle, std::nullopt, b.action));
        }
        if (!boutons.empty()) {
            m.elements.push_back(ElementMenu::separateur());
            m.elements.insert(m.elements.end(), boutons.begin(), boutons.end());
        }
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(QStringLiteral("Imprimer…"), cmdTouche(Qt::Key_P),
                                  si(e_.offreImprimer, cmd(QStringLiteral("imprimer")))));
        return m;
    }

    MenuBarre edition() const
    {
        MenuBarre m{QStringLiteral("Édition"), std::nullopt, {}};
        const auto edit = [this](const QString &titre, const char *commande, CombinaisonTouches t) {
            return item(titre, t, cmd(QStringLiteral("edition"), QString::fromLatin1(commande)));
        };
        if (e_.prendEdition || e_.saisieActive) {
            const QString suffixe = e_.prendEdition ? QString() : QStringLiteral(" la saisie");
            m.elements.push_back(
                edit(QStringLiteral("Annuler") + suffixe, "annuler", cmdTouche(Qt::Key_Z)));
            m.elements.push_back(edit(QStringLiteral("Rétablir") + suffixe, "retablir",
                                      cmdTouche(Qt::Key_Z, false, false, true)));
        } else {
            m.elements.push_back(item(e_.libelleAnnuler, cmdTouche(Qt::Key_Z),
                                      si(e_.peutAnnuler, cmd(QStringLiteral("annulerPile")))));
            m.elements.push_back(item(e_.libelleRetablir, cmdTouche(Qt::Key_Z, false, false, true),
                                      si(e_.peutRetablir, cmd(QStringLiteral("retablirPile")))));
        }
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(edit(QStringLiteral("Couper"), "couper", cmdTouche(Qt::Key_X)));
        m.elements.push_back(edit(QStringLiteral("Copier"), "copier", cmdTouche(Qt::Key_C)));
        m.elements.push_back(edit(QStringLiteral("Coller"), "coller", cmdTouche(Qt::Key_V)));
        m.elements.push_back(
            edit(QStringLiteral("Tout sélectionner"), "toutSelectionner", cmdTouche(Qt::Key_A)));
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(QStringLiteral("Rechercher…"), cmdTouche(Qt::Key_F),
                                  si(e_.offreRecherche, cmd(QStringLiteral("rechercher")))));
        m.elements.push_back(item(QStringLiteral("Recherche locale dans le Drive…"),
                                  cmdTouche(Qt::Key_F, false, false, true),
                                  si(e_.connecte, cmd(QStringLiteral("rechercherPartout")))));
        return m;
    }

    MenuBarre presentation() const
    {
        ElementMenu apparence = item(QStringLiteral("Apparence"));
        apparence.sousMenu = std::vector<ElementMenu>{};
        const std::pair<const char *, ThemeMode> modes[] = {{"Automatique", ThemeMode::System},
                                                            {"Clair", ThemeMode::Light},
                                                            {"Sombre", ThemeMode::Dark}};
        for (const auto &[titre, mode] : modes) {
            ElementMenu choix = item(QString::fromUtf8(titre), std::nullopt,
                                     cmd(QStringLiteral("theme"), ThemeController::modeName(mode)));
            choix.coche = e_.theme == mode ? EtatCoche::Coche : EtatCoche::Aucun;
            apparence.sousMenu->push_back(std::move(choix));
        }
        return {QStringLiteral("Présentation"),
                std::nullopt,
                {item(e_.barreLateraleOuverte ? QStringLiteral("Masquer la barre latérale")
                                              : QStringLiteral("Afficher la barre latérale"),
                      cmdTouche(Qt::Key_S, false, true),
                      si(e_.connecte, ecran(QStringLiteral("barreLaterale")))),
                 item(QStringLiteral("Actualiser"), cmdTouche(Qt::Key_R),
                      si(e_.offreActualiser, cmd(QStringLiteral("actualiser")))),
                 ElementMenu::separateur(), std::move(apparence), ElementMenu::separateur(),
                 role(QStringLiteral("Passer en plein écran"), RoleMenu::PleinEcran,
                      cmdTouche(Qt::Key_F, false, true))}};
    }

    MenuBarre aller() const
    {
        MenuBarre m{QStringLiteral("Aller"), std::nullopt, {}};
        m.elements.push_back(item(QStringLiteral("Précédent"), cmdTouche(Qt::Key_BracketLeft),
                                  si(e_.peutReculer, cmd(QStringLiteral("reculer")))));
        m.elements.push_back(item(QStringLiteral("Suivant"), cmdTouche(Qt::Key_BracketRight),
                                  si(e_.peutAvancer, cmd(QStringLiteral("avancer")))));
        m.elements.push_back(ElementMenu::separateur());
        const std::function<void(int)> choisir = e_.choisirSection;
        if (choisir) {
            for (int i = 0; i < std::min<int>(4, int(e_.sections.size())); ++i)
                m.elements.push_back(
                    item(e_.sections[i], cmdTouche(Qt::Key_1 + i), [choisir, i]() { choisir(i); }));
        } else if (e_.connecte) {
            m.elements.push_back(
                item(QStringLiteral("Ma journée"), std::nullopt,
                     cmd(QStringLiteral("allerOnglet"), QStringLiteral("/accueil"))));
        }
        if (e_.connecte) {
            m.elements.push_back(item(QStringLiteral("Bureau 3D"), cmdTouche(Qt::Key_0),
                                      si(bool(choisir), ecran(QStringLiteral("bureau3d")))));
            m.elements.push_back(item(QStringLiteral("Entrer dans le bureau / en sortir"),
                                      cmdTouche(Qt::Key_B, true),
                                      si(bool(choisir), ecran(QStringLiteral("basculerBureau")))));
            m.elements.push_back(
                item(QStringLiteral("Mon personnage…"), std::nullopt,
                     cmd(QStringLiteral("pousser"), QStringLiteral("/personnage"))));
        }
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(
            e_.offrePalette && !e_.libellePalette.isEmpty() ? e_.libellePalette
                                                            : QStringLiteral("Rechercher partout…"),
            cmdTouche(Qt::Key_K),
            si(e_.connecte || e_.offrePalette, cmd(QStringLiteral("palette")))));
        m.elements.push_back(
            item(QStringLiteral("Assistant IA"), cmdTouche(Qt::Key_J),
                 si(e_.connecte, cmd(QStringLiteral("pousser"), QStringLiteral("/assistant")))));
        m.elements.push_back(item(QStringLiteral("Notifications"),
                                  cmdTouche(Qt::Key_N, false, false, true),
                                  si(e_.connecte, cmd(QStringLiteral("notifications")))));
        return m;
    }

    MenuBarre espace() const
    {
        MenuBarre m{QStringLiteral("Espace"), std::nullopt, {}};
        for (std::size_t i = 0; i < e_.serveurs.size(); ++i) {
            const auto &s = e_.serveurs[i];
            const bool actif = e_.serveurActif == s.id;
            ElementMenu it = item(
                s.nom,
                i < 9 ? std::optional(cmdTouche(Qt::Key_1 + int(i), false, true)) : std::nullopt,
                si(!actif, ecran(QStringLiteral("serveur"), s.id)));
            it.coche = actif ? EtatCoche::Coche : EtatCoche::Aucun;
            m.elements.push_back(std::move(it));
        }
        if (!e_.projets.empty()) {
            m.elements.push_back(ElementMenu::separateur());
            ElementMenu projet = item(QStringLiteral("Projet"));
            projet.sousMenu = std::vector<ElementMenu>{};
            if (e_.canRoot) {
                ElementMenu groupe = item(e_.nomGroupe, std::nullopt,
                                          si(!e_.scopeRacine, cmd(QStringLiteral("projet"))));
                groupe.coche = e_.scopeRacine ? EtatCoche::Coche : EtatCoche::Aucun;
                projet.sousMenu->push_back(std::move(groupe));
            }
            for (const auto &p : e_.projets) {
                const bool courant = !e_.scopeRacine && e_.projetCourant == p.id;
                ElementMenu it =
                    item(p.nom, std::nullopt,
                         si(!courant, cmd(QStringLiteral("projet"), QString::number(p.id))));
                it.coche = courant ? EtatCoche::Coche : EtatCoche::Aucun;
                projet.sousMenu->push_back(std::move(it));
            }
            m.elements.push_back(std::move(projet));
        }
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(QStringLiteral("Changer d’espace ou de projet…"),
                                  cmdTouche(Qt::Key_0, false, true),
                                  ecran(QStringLiteral("changerEspace"))));
        m.elements.push_back(item(QStringLiteral("Relier un autre espace…"), std::nullopt,
                                  ecran(QStringLiteral("relierEspace"))));
        m.elements.push_back(item(QStringLiteral("Gérer mes espaces…"), std::nullopt,
                                  ecran(QStringLiteral("gererEspaces"))));
        m.elements.push_back(ElementMenu::separateur());
        m.elements.push_back(item(QStringLiteral("Réglages du projet…"), std::nullopt,
                                  cmd(QStringLiteral("reglagesProjet"))));
        return m;
    }

    static MenuBarre fenetre()
    {
        return {
            QStringLiteral("Fenêtre"),
            RoleBarre::Fenetre,
            {role(QStringLiteral("Réduire"), RoleMenu::Reduire, cmdTouche(Qt::Key_M)),
             role(QStringLiteral("Zoom"), RoleMenu::Zoom), ElementMenu::separateur(),
             role(QStringLiteral("Tout ramener au premier plan"), RoleMenu::ToutAuPremierPlan)}};
    }

    MenuBarre aide() const
    {
        MenuBarre m{
            QStringLiteral("Aide"),
            RoleBarre::Aide,
            {item(QStringLiteral("Aide ") + kNomApp, cmdTouche(Qt::Key_Slash, false, false, true),
                  ecran(QStringLiteral("aide"))),
             item(QStringLiteral("Raccourcis clavier"), cmdTouche(Qt::Key_Slash),
                  cmd(QStringLiteral("raccourcisClavier"))),
             item(QStringLiteral("Demander à Brivo IA…"), std::nullopt,
                  si(e_.connecte, cmd(QStringLiteral("pousser"), QStringLiteral("/assistant")))),
             ElementMenu::separateur()}};
        const std::pair<const char *, const char *> articles[] = {
            {"premiers_pas", "Premiers pas"},
            {"devis", "Faire mon premier devis"},
            {"relancer", "Relancer un client qui n’a pas payé"},
            {"partager_fichier", "Partager un fichier"},
            {"chiffrement", "Mot de passe de chiffrement"}};
        for (const auto &[cle, titre] : articles)
            m.elements.push_back(item(QString::fromUtf8(titre), std::nullopt,
                                      ecran(QStringLiteral("article"), QString::fromLatin1(cle))));
        return m;
    }

private:
    const EtatMenus &e_;
    const AgirMenu &agir_;
};

}  // namespace

std::vector<MenuBarre> construireMenus(const EtatMenus &etat, const AgirMenu &agir)
{
    const Constructeur c(etat, agir);
    std::vector<MenuBarre> menus{c.application(), c.fichier(), c.edition(), c.presentation(),
                                 c.aller()};
    if (etat.connecte)
        menus.push_back(c.espace());
    menus.push_back(Constructeur::fenetre());
    menus.push_back(c.aide());
    return menus;
}

const QStringList CommandesEcrans::kCommandes = {
    QStringLiteral("reglages"),       QStringLiteral("aide"),
    QStringLiteral("article"),        QStringLiteral("changerEspace"),
    QStringLiteral("relierEspace"),   QStringLiteral("gererEspaces"),
    QStringLiteral("serveur"),        QStringLiteral("bureau3d"),
    QStringLiteral("basculerBureau"), QStringLiteral("barreLaterale")};

void CommandesEcrans::inscrire(const QString &commande, Ouvrir ouvrir)
{
    if (ouvrir)
        ouvreurs()[commande] = std::move(ouvrir);
    else
        ouvreurs().erase(commande);
}

QSet<QString> CommandesEcrans::prets()
{
    QSet<QString> p;
    for (const auto &[commande, ouvrir] : ouvreurs())
        p.insert(commande);
    return p;
}

bool CommandesEcrans::lancer(const QString &commande, const QString &argument)
{
    const auto it = ouvreurs().find(commande);
    if (it == ouvreurs().end())
        return false;
    const Ouvrir ouvrir = it->second;  // the opener may register again while it runs
    ouvrir(argument);
    return true;
}

void CommandesEcrans::effacer() { ouvreurs().clear(); }

}  // namespace brivo
