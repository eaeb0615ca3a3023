#include "app/racine/dadid_idi_app.h"

#include "core/erreurs/launch.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>

#include "app/barre_menus_app.h"
#include "app/racine/transition_theme.h"
#include "app/racine/verrou_app.h"
#include "app/routeur/app_router.h"
#include "core/session/theme_controller.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_app_theme.h"

namespace brivo {

namespace {

// The system's brightness, read from the palette the platform gave before ours replaced it.
bool systemeSombre()
{
    static const bool sombre = [] {
        const QColor fond = QGuiApplication::palette().color(QPalette::Window);
        return fond.lightness() < 128;
    }();
    return sombre;
}

// The window whose look fades on a theme change, once the application runs.
QPointer<QWidget> &fenetreTheme()
{
    static QPointer<QWidget> fenetre;
    return fenetre;
}

void appliquerTheme()
{
    const ThemeMode mode = ThemeController::instance().mode();
    const bool sombre = mode == ThemeMode::Dark || (mode == ThemeMode::System && systemeSombre());
    const bool contraste = BrivoPlateforme::instance().contrasteEleve();
    BrivoTheme::instance().setTokens(
        AppTheme::tokens(sombre ? Brightness::Dark : Brightness::Light, contraste, false));
}

}  // namespace

void DadidIdiApp::installerTheme()
{
    (void)systemeSombre();
    static bool branche = false;
    if (!branche) {
        branche = true;
        QObject::connect(&ThemeController::instance(), &ThemeController::changed,
                         &BrivoTheme::instance(),
                         []() { TransitionTheme::appliquer(fenetreTheme(), appliquerTheme); });
        QObject::connect(&BrivoPlateforme::instance(), &BrivoPlateforme::contrasteEleveChanged,
                         &BrivoTheme::instance(), []() { appliquerTheme(); });
    }
    appliquerTheme();
}

DadidIdiApp::DadidIdiApp(WindowRoot *racine) : QObject(racine), racine_(racine)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (QWidget *fenetre = racine->window())
        fenetre->setWindowTitle(kTitre);

    // Every routed page sits under the menu bar's follower and the app-lock gate.
    new BarreMenusApp(racine);
    fenetreTheme() = racine->window();
    QPointer<QWidget> vue = AppRouter::instance().view();
    launch(racine, racine->navigator()->push(Route{
                       QStringLiteral("app"),
                       [vue](const QVariant &) -> QWidget * { return new VerrouAppGate(vue); },
                       {},
                       true}));
    AppRouter::go(QStringLiteral("/"));
}

}  // namespace brivo
