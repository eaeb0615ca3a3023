// The menu bar's view of the running application, and where its commands go.

#include "app/bureau/plateau_mac.h"
#include "app/description_menus.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/routeur/historique_mac.h"
#include "core/annulation/brivo_annulation.h"
#include "core/bureau/canal_mac_app.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/feuille_raccourcis.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/kit/screen_task.h"

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcMenus, "brivo.app.menus")

bool champTexte(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *l = qobject_cast<QLineEdit *>(w))
            return !l->isReadOnly();
        if (auto *t = qobject_cast<QTextEdit *>(w))
            return !t->isReadOnly();
        if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            return !p->isReadOnly();
    }
    return false;
}

// The standard text-editing intention on the focused field, when no screen took the command.
void editerLeChamp(const QString &commande)
{
    QWidget *w = QApplication::focusWidget();
    const auto agir = [&commande](auto *champ) {
        if (commande == QLatin1String("couper"))
            champ->cut();
        else if (commande == QLatin1String("copier"))
            champ->copy();
        else if (commande == QLatin1String("coller"))
            champ->paste();
        else if (commande == QLatin1String("toutSelectionner"))
            champ->selectAll();
        else if (commande == QLatin1String("annuler"))
            champ->undo();
        else if (commande == QLatin1String("retablir"))
            champ->redo();
    };
    if (auto *l = qobject_cast<QLineEdit *>(w))
        agir(l);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        agir(t);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        agir(p);
}

void pousser(const QString &location)
{
    launch(nullptr, AppRouter::push(location));  // runs on; the menu does not wait for the page
}
}  // namespace

EtatMenus lireEtatMenus()
{
    EtatMenus e;
    e.connecte = AppSession::instance().user().has_value();
    const RegistreRaccourcis &r = RegistreRaccourcis::instance();
    if (RaccourcisEcran *s = r.nouveau()) {
        e.offreNouveau = true;
        e.libelleNouveau = s->commandes().libelleNouveau;
    }
    e.offreImprimer = r.imprimer() != nullptr;
    e.offreRecherche = r.rechercher() != nullptr;
    e.offreActualiser = r.actualiser() != nullptr;
    if (RaccourcisEcran *s = r.palette()) {
        e.offrePalette = true;
        e.libellePalette = s->commandes().libellePalette;
    }
    e.prendEdition = r.prendEdition();
    for (const auto &b : r.boutonsBarre())
        e.boutonsBarre.push_back({b.libelle, b.action});
    e.saisieActive = champTexte(QApplication::focusWidget());
    const BrivoAnnulation &a = BrivoAnnulation::instance();
    e.libelleAnnuler = a.libelleAnnuler();
    e.libelleRetablir = a.libelleRetablir();
    e.peutAnnuler = a.peutAnnuler();
    e.peutRetablir = a.peutRetablir();
    e.theme = ThemeController::instance().mode();
    e.peutReculer = HistoriqueMac::instance().peutReculer();
    e.peutAvancer = HistoriqueMac::instance().peutAvancer();
    e.sections = EspacesMenus::instance().noms();
    e.choisirSection = EspacesMenus::instance().choisir();
    for (const SavedServer &s : AppPreferences::getServers())
        e.serveurs.push_back({s.id, s.name});
    e.serveurActif = AppPreferences::getActiveServerId();
    const WorkspaceController &w = WorkspaceController::instance();
    for (const Workspace &p : w.workspaces())
        e.projets.push_back({p.id, p.name});
    e.canRoot = w.canRoot();
    e.scopeRacine = w.isRoot();
    e.projetCourant = w.currentId();
    e.nomGroupe = w.nomGroupe();
    e.ecransPrets = CommandesEcrans::prets();
    return e;
}

void agirMenu(const QString &commande, const QString &argument)
{
    RegistreRaccourcis &r = RegistreRaccourcis::instance();
    if (commande == QLatin1String("pousser")) {
        pousser(argument);
    } else if (commande == QLatin1String("allerOnglet")) {
        AppRouter::go(argument);
    } else if (commande == QLatin1String("notifications")) {
        launch(nullptr, AppNav::openNotifications());
    } else if (commande == QLatin1String("profil")) {
        launch(nullptr, AppNav::openProfile());
    } else if (commande == QLatin1String("reglagesProjet")) {
        launch(nullptr, AppNav::openReglages());
    } else if (commande == QLatin1String("nouveau")) {
        r.lancerNouveau();
    } else if (commande == QLatin1String("imprimer")) {
        r.lancerImprimer();
    } else if (commande == QLatin1String("rechercher")) {
        r.lancerRecherche();
    } else if (commande == QLatin1String("actualiser")) {
        r.lancerActualiser();
    } else if (commande == QLatin1String("rechercherPartout")) {
        if (!r.lancerEdition(QStringLiteral("rechercherPartout")))
            pousser(QStringLiteral("/recherche-locale"));
    } else if (commande == QLatin1String("palette")
               || commande == QLatin1String("ouvrirRecherche")) {
        if (commande == QLatin1String("ouvrirRecherche") || !r.lancerPalette())
            AppNav::openSearch(AppNav::rootContext());
    } else if (commande == QLatin1String("edition")) {
        if (!r.lancerEdition(argument))
            editerLeChamp(argument);
    } else if (commande == QLatin1String("annulerPile")) {
        launch(nullptr, BrivoAnnulation::instance().annuler());
    } else if (commande == QLatin1String("retablirPile")) {
        launch(nullptr, BrivoAnnulation::instance().retablir());
    } else if (commande == QLatin1String("theme")) {
        for (ThemeMode m : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark})
            if (ThemeController::modeName(m) == argument)
                ThemeController::instance().setMode(m);
    } else if (commande == QLatin1String("reculer")) {
        HistoriqueMac::instance().reculer();
    } else if (commande == QLatin1String("avancer")) {
        HistoriqueMac::instance().avancer();
    } else if (commande == QLatin1String("projet")) {
        launch(nullptr,
               WorkspaceController::instance().select(
                   argument.isEmpty() ? std::nullopt
                                      : std::optional<std::int64_t>(argument.toLongLong())));
    } else if (commande == QLatin1String("fermer")) {
        if (!r.lancerEdition(QStringLiteral("fermerOnglet")))
            CanalMac::masquer();
    } else if (commande == QLatin1String("quitter")) {
        // Through the desktop integration: the workstation stops, then the window may close.
        launch(nullptr, BureauMac::instance().quitter());
    } else if (commande == QLatin1String("misesAJour")) {
        BureauMac::instance().rechercherMisesAJour();
    } else if (commande == QLatin1String("raccourcisClavier")) {
        if (QWidget *contexte = AppNav::rootContext())
            launch(contexte, FeuilleRaccourcis::ouvrir(contexte));
    } else if (!CommandesEcrans::lancer(commande, argument)) {
        // Disabled in the menus until a feature registers the screen.
        qCInfo(lcMenus) << "commande de menu sans écran :" << commande << argument;
    }
}

}  // namespace brivo
