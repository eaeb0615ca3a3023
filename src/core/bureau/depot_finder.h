#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/channels/channel_value.h"

namespace brivo {

// One item of the drag in progress.
struct EntreeDepot {
    QString nom;
    bool dossier = false;
    bool operator==(const EntreeDepot &) const = default;
};

// Files dropped on the window or opened on the application: screens register as drop targets
// (the last registered receives), the hub switches native reception and publishes the hover.
class DepotFinder final : public QObject {
    Q_OBJECT
public:
    using SurDepot = std::function<void(const QStringList &chemins, QPointF position)>;
    using SurDock = std::function<void(const QStringList &chemins)>;

    static DepotFinder &instance();

    void accueillir(const void *hote, SurDepot surDepot);
    void accueillirAuFond(const void *hote, SurDepot surDepot);
    void liberer(const void *hote);
    [[nodiscard]] const void *hoteActif() const;
    void destinations(const std::vector<QRectF> &zones);
    void setSurDock(SurDock surDock);
    QCoro::Task<> lireDock();
    void recevoirDuSysteme(const QString &methode, const ChannelMap &arguments);
    void recevoirEntrees(const ChannelValue &entrees);

    [[nodiscard]] std::optional<QPointF> survol() const { return survol_; }
    [[nodiscard]] const std::vector<EntreeDepot> &entrees() const { return entrees_; }

    // Back to the start state (tests).
    void reinitialiser();

signals:
    void survolChange();
    void entreesChange();

private:
    DepotFinder() = default;
    void survoler(std::optional<QPointF> position);
    void deposer(const QStringList &chemins, QPointF position);
    static void activer(bool actif);

    std::optional<QPointF> survol_;
    std::vector<EntreeDepot> entrees_;
    std::vector<QRectF> zones_;
    std::vector<std::pair<const void *, SurDepot>> hotes_;
    SurDock surDock_;
    QStringList enAttente_;
};

}  // namespace brivo
