#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace brivo {

// The app's navigation as a feature reaches it (the app's own AppNav behind it). Before the
// app fills it, and in a feature's tests that do not, each call does nothing and gives none.
class NavigationApp final {
public:
    NavigationApp() = delete;

    // Pushes the location over the current screen; completes with what it returns on close.
    static QCoro::Task<QVariant> push(QString location);
    // Goes to the location: how tabs are switched.
    static void goTab(const QString &location);
    // Closes the page on top with a value; false when nothing can be closed.
    static bool pop(QVariant valeur = {});
    // A web-admin address: natively when the app has a screen for it, else in the browser.
    static QCoro::Task<void> openAdminUrl(QString url,
                                          std::optional<QString> libelle = std::nullopt);
    // The module of the user's dashboard with that key.
    static void openModule(QWidget *context, const QString &cle);
    // Enters the app after a sign-in: the home tab, then the link that waited for it.
    static void entrerDansLApp();
    // The root navigator's view, nullptr before it exists.
    [[nodiscard]] static QWidget *rootContext();
};

}  // namespace brivo
