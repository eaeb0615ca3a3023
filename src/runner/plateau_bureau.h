#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/channels/method_channel.h"
#include "runner/raccourci_global.h"

class QAction;
class QMenu;
class QWidget;
class QSystemTrayIcon;

namespace brivo::runner {

// The tray item that App describes on "brivo/plateau": its tooltip, its menu and its icon
// (idle, or one of the six frames of the busy wave). Chosen items go back to App as "action".
// It also carries the assistant's hot key ("raccourci") and the update feed ("flux",
// "intervalle", "verifier"); a verified update is offered at the top of the menu.
class PlateauBureau final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/plateau");
    static constexpr int kImages = 6;

    static PlateauBureau &partage();

    void brancher(BinaryMessenger *messagerie);
    // The item Runner shows until App describes its own: open the window, or quit.
    void poserInitial(std::function<void()> ouvrir, std::function<void()> quitter);
    // Creates the item when needed and replaces its tooltip and menu.
    void poser(const ChannelMap &description);
    // "repos" or "onde0" to "onde5".
    void poserIcone(const QString &nom);
    void retirer();
    // "Rechercher des mises à jour…": checks now and tells the result in a box over the window.
    void rechercherMisesAJour();
    // The window that in-app hot keys belong to (default: the main window).
    void setFenetre(QWidget *fenetre) { fenetre_ = fenetre; }
    [[nodiscard]] const RaccourciGlobal &raccourci() const { return raccourci_; }

    [[nodiscard]] QSystemTrayIcon *icone() const { return icone_; }
    [[nodiscard]] QMenu *menu() const { return menu_; }
    [[nodiscard]] QString nomIcone() const { return nomIcone_; }
    // The drawn icon of a name: a mark at rest, a wave for each busy frame.
    [[nodiscard]] static QIcon dessiner(const QString &nom);

private:
    PlateauBureau() = default;
    void remplir(QMenu *menu, const ChannelList &elements);
    void installer(QMenu *menu, const QString &infobulle);
    void poserOffre();
    [[nodiscard]] QWidget *fenetre() const;

    std::optional<MethodChannel> canal_;
    QPointer<QSystemTrayIcon> icone_;
    QPointer<QMenu> menu_;
    QString nomIcone_ = QStringLiteral("repos");
    QPointer<QWidget> fenetre_;
    RaccourciGlobal raccourci_;
    QPointer<QAction> offre_;
    QPointer<QAction> separateurOffre_;
    bool raccourciBranche_ = false;
};

}  // namespace brivo::runner
