#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace brivo {

class WindowRoot;

// The root application: shows the router in the window root under the layers every routed
// page shares (the menu bar's follower, then the app-lock gate), sets the title and the French
// locale, and keeps the app's theme in step with the appearance settings.
class DadidIdiApp final : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitre = QStringLiteral("Brivo DAV");

    // Lives as long as the window root (its child).
    explicit DadidIdiApp(WindowRoot *racine);

    // Installs the theme from the saved appearance, the system and its contrast setting, and
    // follows their changes (once per process; later calls apply it again).
    static void installerTheme();

private:
    QPointer<WindowRoot> racine_;
};

}  // namespace brivo
