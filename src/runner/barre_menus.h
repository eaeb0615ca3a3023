#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "core/channels/method_channel.h"

class QAction;
class QMenu;
class QMenuBar;

namespace brivo::runner {

class MainWindow;

// Builds the window's menu bar from App's description on "brivo/menus" and reports the chosen
// items back with "action".
class BarreMenus final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/menus");
    static inline const QString kPasserPleinEcran = QStringLiteral("Passer en plein écran");
    static inline const QString kQuitterPleinEcran = QStringLiteral("Quitter le plein écran");

    // What an item that reports to App carries.
    struct Etat {
        std::optional<QString> id;
        bool actif = true;
    };

    static BarreMenus &partage();

    // Opens the channel and installs the initial menu bar on fenetre.
    void brancher(BinaryMessenger *messagerie, MainWindow *fenetre);
    // Builds and installs the bar described by menus (a list of menu maps).
    void poser(const ChannelList &menus);
    [[nodiscard]] QMenuBar *barre() const;

    // The action of an item that reports to App.
    void choisir(QAction *item);
    // Enables items and retitles the full-screen item for the window's state.
    void valider(QMenu *menu);
    [[nodiscard]] MainWindow *fenetre() const;

private:
    BarreMenus() = default;
    void remplir(QMenu *menu, const ChannelList &elements);
    void poserRole(QAction *item, const QString &role, QMenu *menu);
    static void poserRaccourci(QAction *item, const ChannelMap &raccourci);
    void remplirFenetres(QMenu *menu);
    void poserInitiale();

    std::optional<MethodChannel> canal_;
    QPointer<MainWindow> fenetre_;
};

}  // namespace brivo::runner

Q_DECLARE_METATYPE(brivo::runner::BarreMenus::Etat)
