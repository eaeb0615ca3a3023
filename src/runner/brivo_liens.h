#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace brivo::runner {

// Action links of the application's own scheme ("dadididi://action/<name>?...") and the one
// pending link parked in the settings until App is ready.
class BrivoLiens final {
public:
    using Recepteur = std::function<void(const QUrl &lien)>;

    static inline const QString kSchema = QStringLiteral("dadididi");
    static inline const QString kCleAttente = QStringLiteral("systeme_lien_attente");
    // A parked link is handed out only while younger than this.
    static constexpr double kDureeAttenteS = 300.0;

    // The link of action with its non-empty parameters, ordered by name.
    [[nodiscard]] static QUrl action(const QString &nom, const QMap<QString, QString> &parametres);
    // Delivers the link to the receiver on a later turn of the event loop, or parks it.
    static void ouvrir(const QUrl &lien);
    // Takes the parked link (and removes it); nothing when none or too old.
    [[nodiscard]] static std::optional<QString> prendreEnAttente();

    static void setRecepteur(Recepteur recepteur);
    [[nodiscard]] static bool aUnRecepteur();
    // Back to the start state (tests).
    static void oublierRecepteur();
};

// The quick gestures and the link each one opens.
enum class GesteRapideBrivo { Sivane, Scanner, Note };

struct InfoGeste {
    QString valeur;  // raw value
    QString titre;
    QString symbole;
};
[[nodiscard]] InfoGeste infoGeste(GesteRapideBrivo geste);
[[nodiscard]] std::optional<GesteRapideBrivo> gesteDepuisValeur(const QString &valeur);
[[nodiscard]] QUrl lienGeste(GesteRapideBrivo geste);
// Opens a gesture's link; a gesture chosen by nobody is sivane.
void ouvrirGeste(GesteRapideBrivo geste = GesteRapideBrivo::Sivane);

}  // namespace brivo::runner
