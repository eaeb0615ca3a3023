#pragma once

// The messaging settings: the two privacy flags kept by the service, the device's automatic
// downloads, sounds and quick reactions, and the local media cache (size, emptying).

#include "features/chat/core/blob_store.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brivo {
class BrivoLigne;
}

namespace brivo::chat::liste {

namespace textes_reglages {
inline const QString kTitre = QStringLiteral("Réglages de la messagerie");
inline const QString kVuA = QStringLiteral("Montrer « vu à »");
inline const QString kAccuses = QStringLiteral("Accusés de lecture");
inline const QString kViderCache = QStringLiteral("Vider le cache des médias");
}  // namespace textes_reglages

// "Toujours", "Wi-Fi", "Jamais".
[[nodiscard]] QString libelleAutoDl(AutoDl politique);
// Bytes as mebibytes with one decimal and a point: "12.3 Mo".
[[nodiscard]] QString tailleMo(qint64 octets);
// The regular files' bytes under a folder (0 when it does not exist).
[[nodiscard]] qint64 tailleDossier(const QString &dossier);

class ChatSettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ChatSettingsScreen(QWidget *parent = nullptr);

    [[nodiscard]] BrivoLigne *ligneVuA() const { return vuA_; }
    [[nodiscard]] BrivoLigne *ligneAccuses() const { return accuses_; }
    [[nodiscard]] std::optional<qint64> tailleCache() const { return taille_; }
    // Sets a privacy switch as the user would (the flag is its inverse).
    QCoro::Task<void> basculer(QString cle, bool montre);
    void mesurer();

private:
    void reconstruire();

    QVBoxLayout *contenu_ = nullptr;
    QWidget *corps_ = nullptr;
    BrivoLigne *vuA_ = nullptr;
    BrivoLigne *accuses_ = nullptr;
    std::optional<qint64> taille_;
};

}  // namespace brivo::chat::liste
