#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/channels/method_channel.h"

namespace brivo {

// One file of the clipboard as the shell reports it.
struct EntreePressePapiers {
    QString chemin;
    QString nom;
    bool temporaire = false;
    bool operator==(const EntreePressePapiers &) const = default;
};

// App's side of "brivo/mac": every failure of the shell is swallowed into the negative answer.
class CanalMac final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/mac");
    static constexpr std::int64_t kLimiteJetonMs = 20000;
    static constexpr std::int64_t kLimiteMoteurMs = 40000;

    // The messenger towards Runner (set once at start; nullptr: every call fails quietly).
    static void setMessagerie(BinaryMessenger *messagerie);
    // The same messenger serves the shell's other channels ("brivo/medias", "brivo/scanner").
    [[nodiscard]] static BinaryMessenger *messagerie();

    static QCoro::Task<std::optional<QString>> jetonApns();
    static QCoro::Task<std::optional<QString>> textePdf(QByteArray octets);
    static QCoro::Task<std::optional<QByteArray>> vignettePdf(QByteArray octets, double taille);
    static QCoro::Task<std::vector<EntreePressePapiers>> pressePapiers();
    static QCoro::Task<std::optional<ChannelMap>> moteurIA();
    static QCoro::Task<std::optional<QString>> rendreClavierAVelto();
    static void haptique();
    static void masquer();
    static void montrer();
    // Dark, light, or none for the system's setting.
    static void apparence(std::optional<bool> sombre);
    static void badgeDock(std::int64_t n);
    static void pilule(ChannelMap pilule);
    // Sends a call whose answer nobody waits for (drop zones, drop reception).
    static void envoyer(const QString &methode, ChannelValue argument);
    // Calls a method and gives its answer, or none on any failure.
    static QCoro::Task<std::optional<ChannelValue>> appeler(QString methode,
                                                            ChannelValue argument = {});

    // Installs the handler of the shell's calls; the pill click runs ouvrirTableauDeBord.
    static void ecouter();
    static void setOuvrirTableauDeBord(std::function<void()> ouvrir);
};

}  // namespace brivo
