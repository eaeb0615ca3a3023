#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "core/channels/method_channel.h"

namespace brivo::runner {

class ReglagesBureau;

// Runner's side of "brivo/plateforme": the desktop's accessibility display options, and an
// event pair on each change.
class PlateformeAccessibilite final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/plateforme");
    // Error answered when the desktop gives no readable value for an option.
    static inline const QString kCodeAbsent = QStringLiteral("absent");
    static inline const QString kMessageAbsent =
        QStringLiteral("Réglage d’accessibilité indisponible sur ce système.");

    static PlateformeAccessibilite &instance();

    // Opens the channel and follows the changes of reglages (the desktop's when null).
    void brancher(BinaryMessenger *messagerie, ReglagesBureau *reglages = nullptr);

private:
    PlateformeAccessibilite() = default;
    void surChangement();
    [[nodiscard]] ReglagesBureau &reglages() const;

    std::optional<MethodChannel> canal_;
    QPointer<ReglagesBureau> reglages_;
    QMetaObject::Connection observateur_;
};

}  // namespace brivo::runner
