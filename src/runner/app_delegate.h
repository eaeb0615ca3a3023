#pragma once

#include <QObject>
#include <QPointer>

#include "runner/instance_unique.h"

namespace brivo::runner {

class MainWindow;
struct ActiviteUtilisateur;

// The application's side of the desktop: it keeps running with no window shown, brings the
// window back from the tray icon or from a second launch, and receives the files and links
// of later launches.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);

    void setFenetre(MainWindow *fenetre) { fenetre_ = fenetre; }
    // Listens to the launches that the running instance receives.
    void suivre(InstanceUnique *instance);
    // Shows an icon in the system tray when the desktop has one. Returns whether it did.
    bool installerPlateau();

    // A later launch, the tray icon or the desktop asks for the window.
    void rouvrir();
    // Files opened with the application.
    void ouvrirFichiers(const QStringList &chemins);
    void traiter(const DemandeLancement &demande);
    // An activity of the desktop: search items open their link.
    bool continuer(const ActiviteUtilisateur &activite);

private:
    QPointer<MainWindow> fenetre_;
};

}  // namespace brivo::runner
