#pragma once

#include <QString>

#include "core/channels/method_channel.h"

class QWidget;

namespace brivo::runner {

class MainWindow;

inline const QString kCodeApns = QStringLiteral("apns");
inline const QString kMessageApns =
    QStringLiteral("Les notifications à distance ne sont pas disponibles sur ce système.");
// Class-name prefix of App's own widgets.
inline const QString kPrefixeMoteur = QStringLiteral("brivo::");

// Installs Runner's handler of "brivo/mac" (window held weakly).
void installerCanalMac(const MethodChannel &canal, MainWindow *fenetre);

// Keyboard focus tests on class names.
[[nodiscard]] QString nomDeClasse(const QObject *objet);
[[nodiscard]] bool moteurALeClavier(const QWidget *fenetre);
[[nodiscard]] QWidget *vueDuClavier(QWidget *racine);
[[nodiscard]] QWidget *premiereVueWeb(QWidget *racine);

}  // namespace brivo::runner
