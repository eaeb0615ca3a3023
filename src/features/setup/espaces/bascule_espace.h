#pragma once

// Going from one saved space to another, and the sheets around it: linking a further space,
// re-linking a space whose device session ended, and the offer to open a space just linked.

#include "core/storage/app_preferences.h"

#include <QPointer>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class QWidget;

namespace brivo::setup {

// A project chosen on a space's card; no id for the company level.
struct ChoixProjet {
    std::optional<std::int64_t> id;
    QString nom;
    bool operator==(const ChoixProjet &) const = default;
};

class BasculeEspace final {
public:
    BasculeEspace() = delete;

    static inline const QString kChangerEspace = QStringLiteral("Changer d’espace ?");
    static inline const QString kChangerQuandMeme = QStringLiteral("Changer quand même");
    static inline const QString kRester = QStringLiteral("Rester");
    static inline const QString kQuitterSansEnregistrer =
        QStringLiteral("Quitter sans enregistrer ?");
    static inline const QString kSaisiePerdue =
        QStringLiteral("Ce que tu as saisi n’est pas enregistré et sera perdu.");

    // Within the active space only the project changes. Another space: after the guards (a
    // call under way, an open meeting, unsaved input: each a confirmation), a space without a
    // usable sign-in opens the reconnection sheet; otherwise its project is remembered and the app
    // reopens on it from the start route. A second call while one prepares is ignored.
    static QCoro::Task<void> basculer(QPointer<QWidget> context, SavedServer serveur,
                                      std::optional<ChoixProjet> projet = std::nullopt);
    // "Reconnecter " + name: the browser, a code, or e-mail and password on that address.
    static QCoro::Task<void> ouvrirReconnexion(QPointer<QWidget> context, SavedServer serveur);
    [[nodiscard]] static bool enCours();
};

// "Relier un autre espace": the browser, a code, or e-mail and password.
QCoro::Task<void> ouvrirRelierEspace(QPointer<QWidget> context);

// Closes the linking screens, then offers to open the space just linked.
QCoro::Task<void> proposerOuvertureEspace(QPointer<QWidget> context, SavedServer serveur);

// Pushes a linking screen; the offer after linking closes every one still open.
QCoro::Task<QVariant> routeRelier(QString location);
class RoutesRelier final {
public:
    RoutesRelier() = delete;
    [[nodiscard]] static int ouvertes();
};

}  // namespace brivo::setup
