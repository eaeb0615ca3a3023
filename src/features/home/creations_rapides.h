#pragma once

#include "core/session/user_model.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QWidget;

namespace brivo::home {

// One quick creation: what the create sheet, the tray menu and the search offer.
struct CreationRapideAccueil {
    QString id;
    QString libelle;
    QString glyphe;  // icon key
    QStringList permissions;
    std::function<QCoro::Task<void>(QWidget *)> action;
};

[[nodiscard]] const std::vector<CreationRapideAccueil> &creationsRapides();
// The entries the user may use, in table order: all for a superuser, else those with one of
// their permissions granted.
[[nodiscard]] std::vector<CreationRapideAccueil> creationsPour(const UserModel &user);
// Whether the AI-assisted variants are offered: a signed-in superuser or "ai_assistant".
[[nodiscard]] bool _avecIA();
// The create sheet: "message" first when present; a toast when nothing may be created.
QCoro::Task<void> ouvrirCreer(QWidget *contexte, UserModel user);
// A kanban board a task may go to.
struct TableauKanban {
    QString slug, titre;
};
// The user's kanban boards (GET "/kanban/boards/"); any failure gives none. Replaceable.
using LireTableaux = std::function<QCoro::Task<std::vector<TableauKanban>>()>;
LireTableaux &lireTableaux();
// The AI card creation in a board, with a text to prefill (filled by the AI form filling;
// unset, the board's module opens).
using OuvrirCarteIA = std::function<QCoro::Task<void>(QWidget *, TableauKanban, QString texte)>;
OuvrirCarteIA &ouvrirCarteIA();
// The quick task flow: with the AI variants, the board chosen ("Dans quel tableau ?" when
// there are several) and the AI card creation; else, or without boards, the quick card sheet.
QCoro::Task<void> nouvelleTache(QWidget *contexte, QString texte = {});

// The veil laid over the shell's content while files from the desktop are dragged over the
// window and the drop goes to the incoming-share handler (no screen took the drop itself).
class VoileDepotMac final : public QWidget {
    Q_OBJECT
public:
    explicit VoileDepotMac(QWidget *parent);
    // The incoming-share handler's drop target, registered by the chat when it lands.
    static const void *&partageEntrant();
    [[nodiscard]] bool affiche() const { return affiche_; }
    [[nodiscard]] QString titre() const;
    [[nodiscard]] QString ligne() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void suivre();
    bool affiche_ = false;
};

}  // namespace brivo::home
