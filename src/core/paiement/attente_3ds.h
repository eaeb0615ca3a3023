#pragma once

// The 3-D Secure wait: the bank's page opens in the browser (http and https addresses only)
// while the waiting dialog polls the purchase every 3 s until it is settled, gives up after
// 10 minutes of "still waiting", or the user closes it.

#include "core/services/clock.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

namespace textes_3ds {
inline const QString kTitre = QStringLiteral("Valide le paiement auprès de ta banque");
inline const QString kTexte = QStringLiteral(
    "Ta banque demande une confirmation (3-D Secure). Elle s’est ouverte dans ton navigateur : "
    "valide-la, puis reviens ici — le paiement s’affiche tout seul.");
inline const QString kRouvrir = QStringLiteral("Rouvrir la page de la banque");
inline const QString kFermer = QStringLiteral("Fermer");
inline const QString kOuvertureImpossible =
    QStringLiteral("Impossible d’ouvrir la page de ta banque.");
}  // namespace textes_3ds

// Opens an address in the default browser; set by the UI layer. False when it failed.
using OuvreurNavigateur = std::function<bool(const QUrl &)>;
void setOuvreurNavigateur(OuvreurNavigateur ouvreur);
// Opens a server-supplied bank address: only an absolute http or https address with a host
// is handed to the browser; false otherwise or when the browser could not be opened.
[[nodiscard]] bool ouvrirAdresseBanque(const QString &adresse);

// The waiting dialog's state: polls `verification` (true paid, false failed, nullopt still
// waiting) and closes with its answer.
class Attente3DS final : public QObject {
    Q_OBJECT
public:
    using Verification = std::function<QCoro::Task<std::optional<bool>>()>;
    static constexpr std::int64_t kIntervalleMs = 3000;
    static constexpr std::int64_t kLimiteMs = 10 * 60 * 1000;

    Attente3DS(QString adresse, Verification verification, QObject *parent = nullptr);

    // Starts polling (first check 3 s later).
    void demarrer();
    // "Rouvrir la page de la banque".
    bool rouvrir() const { return ouvrirAdresseBanque(adresse_); }
    // Closes with a result ("Fermer" closes with nullopt); later calls are ignored.
    void fermer(std::optional<bool> resultat);
    [[nodiscard]] bool fermee() const { return fermee_; }
    [[nodiscard]] const std::optional<bool> &resultat() const { return resultat_; }

signals:
    void termine(std::optional<bool> resultat);

private:
    QCoro::Task<> verifier();

    QString adresse_;
    Verification verification_;
    Timer timer_;
    std::int64_t debutMs_ = 0;
    bool enCours_ = false;
    bool fermee_ = false;
    std::optional<bool> resultat_;
};

}  // namespace brivo
