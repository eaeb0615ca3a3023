#pragma once

// Opening what a service payload names: a native target (a module or screen key and an
// optional tab), a module, or a web page of the space.

#include "core/json/brivo_json.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace brivo::onboarding {

struct CibleNative {
    QString navId;
    std::optional<QString> onglet;
    // None for a value that is not an object or whose "nav_id" is missing or null.
    [[nodiscard]] static std::optional<CibleNative> fromJson(const Json &json);
};

using OuvrirModule = std::function<void(QWidget *context, const QString &cle)>;

inline const QString kSessionExpiree =
    QStringLiteral("Ta session a expiré : reconnecte-toi pour ouvrir cet écran.");
inline const QString kSurOrdinateur =
    QStringLiteral("Cet écran n’existe que sur ordinateur : ouvre Brivo DAV dans ton navigateur.");

// The first matching rule wins: the native keys ("admins", "app_store", "configuration",
// "dashboard"), the module through onOpenModule, the web page, then one of the two toasts.
QCoro::Task<void> ouvrirCible(QPointer<QWidget> context, QString titre,
                              std::optional<CibleNative> cible, std::optional<QString> url,
                              OuvrirModule onOpenModule);
// Where the payment collection set-up opens.
inline const QString kRouteEncaissement = QStringLiteral("/paiements");

// The appearance screen, then the choice recorded; nothing when the app has no such screen.
QCoro::Task<void> choisirStyle(QPointer<QWidget> context);
// Whether the appearance was already chosen on this computer (false when unknown).
QCoro::Task<bool> styleDejaChoisi();

// A step (or a choice) of the walkthrough: "style" chooses the appearance, "encaissement" opens
// the payment set-up, any other opens its target, module or page.
QCoro::Task<void> openStep(QPointer<QWidget> context, Json step, OuvrirModule onOpenModule);
// A server path made absolute on the active server; an address beginning with "http" as it is.
[[nodiscard]] QString adresseAbsolue(const QString &url);

}  // namespace brivo::onboarding
