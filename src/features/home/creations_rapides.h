#pragma once

#include "core/session/user_model.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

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
// The quick task flow.
QCoro::Task<void> nouvelleTache(QWidget *contexte, QString texte = {});

}  // namespace brivo::home
