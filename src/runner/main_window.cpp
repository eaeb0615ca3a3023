#include "runner/main_window.h"

#include "runner/barre_menus.h"
#include "runner/brivo_identite.h"
#include "runner/brivo_systeme.h"
#include "runner/canal_mac.h"
#include "runner/canal_medias.h"
#include "runner/fond_depot.h"
#include "runner/plateau_bureau.h"
#include "runner/plateforme_accessibilite.h"
#include "runner/portail_apparence.h"
#include "runner/poste_build.h"
#include "runner/reglages_bureau.h"
#include "runner/vision_photo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace brivo::runner {

namespace {
const QString kTitre = QStringLiteral("Brivo");

QStringList &ordreCanaux()
{
    static QStringList ordre;
    return ordre;
}

QPalette paletteSombre()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(30, 30, 32));
    p.setColor(QPalette::WindowText, QColor(235, 235, 240));
    p.setColor(QPalette::Base, QColor(22, 22, 24));
    p.setColor(QPalette::AlternateBase, QColor(38, 38, 42));
    p.setColor(QPalette::Text, QColor(235, 235, 240));
    p.setColor(QPalette::Button, QColor(44, 44, 48));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    p.setColor(QPalette::Highlight, QColor(36, 180, 177));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The launcher-entry count that docks and task bars of the Linux desktops display.
void publierCompteur(qint64 n)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/com/brivo/Runner"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    signal << QStringLiteral("application://brivo.desktop")
           << QVariantMap{{QStringLiteral("count"), n}, {QStringLiteral("count-visible"), n >= 1}};
    bus.send(signal);
}
}  // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), fond_(new FondDepot(this))
{
    setWindowTitle(kTitre);
    setMinimumSize(960, 620);
    setCentralWidget(fond_);
    auto *layout = new QVBoxLayout(fond_);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ctrl+W hides like the close button.
    auto *fermer = new QShortcut(QKeySequence::Close, this);
    connect(fermer, &QShortcut::activated, this, &MainWindow::masquer);
    // Following the system: the desktop's colour scheme, from its settings portal.
    connect(&PortailApparence::instance(), &PortailApparence::change, this, [this]() {
        if (apparence_ == Apparence::Systeme)
            setApparence(Apparence::Systeme);
    });
}

MainWindow::~MainWindow() = default;

const QStringList &MainWindow::canauxEnregistres() { return ordreCanaux(); }

void MainWindow::demarrer(BinaryMessenger *messagerie)
{
    restaurerCadre();
    // Photo vision, the build station, media and identity services come first once they
    // exist on this system; then system, platform and menus, then "brivo/mac".
    ordreCanaux().clear();
    BrivoVisionPhoto::enregistrer(messagerie);
    ordreCanaux() << BrivoVisionPhoto::kCanal;
    CanalMedias::enregistrer(messagerie);
    ordreCanaux() << CanalMedias::kCanal;
    PosteBuildNatif::enregistrer(messagerie);
    ordreCanaux() << PosteBuildNatif::kCanal;
    BrivoIdentite::enregistrer(messagerie);
    ordreCanaux() << BrivoIdentite::kCanalCle << BrivoIdentite::kCanalCles;
    BrivoSysteme::enregistrer(messagerie);
    ordreCanaux() << BrivoSysteme::kCanal;
    PlateformeAccessibilite::instance().brancher(messagerie);
    ordreCanaux() << PlateformeAccessibilite::kCanal;
    BarreMenus::partage().brancher(messagerie, this);
    ordreCanaux() << BarreMenus::kCanal;
    PlateauBureau::partage().brancher(messagerie);
    ordreCanaux() << PlateauBureau::kCanal;
    canal_.emplace(kCanalMac, messagerie);
    fond_->setCanal(canal_);
    installerCanalMac(*canal_, this);
    ordreCanaux() << kCanalMac;
}

QRect MainWindow::cadreCentre(std::optional<QRect> zone)
{
    const QRect aire = zone.value_or(QRect(0, 0, 1440, 900));
    const QSize taille(std::min(aire.width(), kLargeurMax), std::min(aire.height(), kHauteurMax));
    const QPoint milieu(aire.x() + aire.width() / 2, aire.y() + aire.height() / 2);
    return QRect(milieu - QPoint(taille.width() / 2, taille.height() / 2), taille);
}

void MainWindow::restaurerCadre()
{
    QSettings reglages;
    if (restoreGeometry(reglages.value(kCleCadre).toByteArray()))
        return;
    QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    setGeometry(
        cadreCentre(ecran ? std::optional<QRect>(ecran->availableGeometry()) : std::nullopt));
}

void MainWindow::setContenu(QWidget *racine)
{
    racine->setParent(fond_);
    fond_->layout()->addWidget(racine);
}

void MainWindow::sauverCadre()
{
    if (isVisible() && !isFullScreen())
        QSettings().setValue(kCleCadre, saveGeometry());
}

void MainWindow::envoyer(const QString &evenement) const
{
    if (canal_)
        canal_->notify(evenement);
}

void MainWindow::masquer()
{
    if (isFullScreen()) {
        masquerApresPleinEcran_ = true;
        // Hidden once the window has left full screen (changeEvent).
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        return;
    }
    hide();
}

void MainWindow::montrer()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    envoyer(QStringLiteral("visible"));
}

QStringList &MainWindow::fichiersDock()
{
    static QStringList fichiers;
    return fichiers;
}

void MainWindow::recevoirFichiersDock(const QStringList &chemins)
{
    fichiersDock() << chemins;
    montrer();
    envoyer(QStringLiteral("fichiersDock"));
}

void MainWindow::setApparence(Apparence apparence)
{
    apparence_ = apparence;
    switch (apparence) {
    case Apparence::Sombre: setPalette(paletteSombre()); break;
    case Apparence::Clair: setPalette(QApplication::style()->standardPalette()); break;
    case Apparence::Systeme:
        if (PortailApparence::instance().sombre() == true) {
            setPalette(paletteSombre());
        } else {
            setPalette(QPalette());
            setAttribute(Qt::WA_SetPalette, false);
        }
        break;
    }
}

void MainWindow::setBadge(qint64 n)
{
    badge_ = std::max<qint64>(n, 0);
    setWindowTitle(badge_ >= 1 ? QStringLiteral("%1 (%2)").arg(kTitre).arg(badge_) : kTitre);
    publierCompteur(badge_);
}

void MainWindow::doubleClicBarre()
{
    const std::optional<QString> action = ReglagesBureau::instance().actionDoubleClic();
    if (action == QLatin1String("Minimize"))
        showMinimized();
    else if (action == QLatin1String("None"))
        return;
    else if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; the application's own quit lets it close.
    if (!quitter_) {
        event->ignore();
        masquer();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::quitterApplication()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *fenetre = qobject_cast<MainWindow *>(w))
            fenetre->quitter_ = true;
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (!isFullScreen() && masquerApresPleinEcran_) {
        masquerApresPleinEcran_ = false;
        hide();
    }
    emit etatFenetreChange();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    sauverCadre();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    sauverCadre();
}

}  // namespace brivo::runner
