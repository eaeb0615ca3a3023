#pragma once

// The access banner that the service composes for some list pages ("signature", "code",
// "sivane"): its text, its action label, hiding it and asking for access. The widget only
// shows this state.

#include "core/json/brivo_json.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo {

struct RangeesEntreprise {
    QString texte;   // never empty
    QString action;  // may be empty

    bool operator==(const RangeesEntreprise &) const = default;

    [[nodiscard]] static std::optional<RangeesEntreprise> depuis(const Json &valeur);
    // The banner of a page; nullopt on any failure.
    static QCoro::Task<std::optional<RangeesEntreprise>> lire(QString page);
    // The button's label: the action, or "Demander l’accès".
    [[nodiscard]] QString libelleAction() const;
};

namespace textes_rangees {
inline const QString kDemanderAcces = QStringLiteral("Demander l’accès");
inline const QString kFermer = QStringLiteral("Fermer");
inline const QString kPartie = QStringLiteral("Ta demande est partie.");
inline const QString kEchec = QStringLiteral("Ça n’a pas abouti. Réessaie dans un instant.");
}  // namespace textes_rangees

// The state of one page's banner.
class BandeauRangeesEtat final : public QObject {
    Q_OBJECT
public:
    explicit BandeauRangeesEtat(QString page, QObject *parent = nullptr);

    [[nodiscard]] const std::optional<RangeesEntreprise> &bandeau() const { return bandeau_; }
    [[nodiscard]] bool occupe() const { return occupe_; }

    QCoro::Task<> charger();
    // Hides at once; brings the banner back with an error toast when the request fails.
    QCoro::Task<> fermer();
    // Asks for access and shows the service's answer in a toast.
    QCoro::Task<> demander();

signals:
    void changed();
    // A toast to show: success (with `important`) or error.
    void toast(const QString &texte, bool succes, bool important);
    // A hide request has been answered (or has failed).
    void masquageTermine();

private:
    QString page_;
    std::optional<RangeesEntreprise> bandeau_;
    bool occupe_ = false;
};

}  // namespace brivo
