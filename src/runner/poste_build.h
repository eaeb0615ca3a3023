#pragma once

// Runner's side of "brivo/poste-build": the serial ports of this computer (listed, opened raw at
// any rate, written to, their DTR and RTS lines set) with their input streamed on
// "brivo/poste-build/serie", and the signing of the store tokens. The ports live on a worker
// thread; the main thread never waits on a device.

#include "core/channels/event_channel.h"
#include "core/channels/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QThread>

namespace brivo::runner {

class PortsSerie;

class PosteBuildNatif final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/poste-build");
    static inline const QString kCanalSerie = QStringLiteral("brivo/poste-build/serie");
    static inline const QString kPortInvalide = QStringLiteral("Port série invalide.");
    static inline const QString kDebranche = QStringLiteral("Appareil débranché.");
    static constexpr qint64 kDebitParDefaut = 115200;

    // The shared instance (created on first use, lives until the process ends).
    static PosteBuildNatif &partage();
    static void enregistrer(BinaryMessenger *messagerie);

    explicit PosteBuildNatif(QObject *parent = nullptr);
    ~PosteBuildNatif() override;

    [[nodiscard]] MethodResult traiter(const MethodCall &appel);
    // A path this computer's serial devices may have; anything else is refused before opening.
    [[nodiscard]] static bool cheminValide(const QString &chemin);
    void setPuits(std::optional<EventSink> puits) { puits_ = std::move(puits); }

private:
    void emettre(ChannelMap evenement);

    QThread fil_;
    PortsSerie *ports_ = nullptr;  // lives on fil_
    std::optional<EventSink> puits_;
};

}  // namespace brivo::runner
