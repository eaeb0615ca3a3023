#pragma once

#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/channels/method_channel.h"

class QMimeData;

namespace brivo::runner {

// The main window's background and its target for files dragged from the file manager:
// while App has switched drops on it reports the drag ("depotSurvol", "depotSorti") and the
// drop ("depot") on "brivo/mac", and flies the files' icons into App's drop zones. Dropped
// files are referenced by path; nothing is copied or written.
class FondDepot final : public QWidget {
    Q_OBJECT
public:
    explicit FondDepot(QWidget *parent = nullptr);

    // The channel the events go through; nothing is sent while unset.
    void setCanal(std::optional<MethodChannel> canal) { canal_ = std::move(canal); }

    void setDepotActif(bool actif);
    [[nodiscard]] bool depotActif() const { return depotActif_; }
    void setDestinations(std::vector<QRectF> destinations)
    {
        destinations_ = std::move(destinations);
    }
    [[nodiscard]] const std::vector<QRectF> &destinations() const { return destinations_; }
    // The rectangles the last drop's items flew to, one per item.
    [[nodiscard]] const std::vector<QRectF> &derniersVols() const { return derniersVols_; }

    // Re-applies the background of the current appearance.
    void epurer();

    // Where item k of n flies with these destinations: the k-th, or the last one.
    [[nodiscard]] static std::vector<QRectF> ciblesVol(qsizetype n,
                                                       const std::vector<QRectF> &destinations);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    [[nodiscard]] static std::vector<QUrl> urls(const QMimeData *donnees);
    [[nodiscard]] static QStringList chemins(const QMimeData *donnees);
    [[nodiscard]] static ChannelMap position(const QPointF &point);
    void envoyer(const QString &evenement, ChannelValue arguments = {}) const;
    void voler(const QStringList &chemins, const QPointF &depart);

    std::optional<MethodChannel> canal_;
    bool depotActif_ = false;
    std::vector<QRectF> destinations_;
    std::vector<QRectF> derniersVols_;
};

}  // namespace brivo::runner
