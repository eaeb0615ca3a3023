#include "runner/fond_depot.h"

#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPropertyAnimation>

namespace brivo::runner {

namespace {
constexpr int kTailleIcone = 48;
constexpr int kDureeVolMs = 280;
}  // namespace

FondDepot::FondDepot(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("FondDepot"));
    epurer();
}

void FondDepot::setDepotActif(bool actif)
{
    depotActif_ = actif;
    if (!actif)
        destinations_.clear();
}

void FondDepot::epurer()
{
    // The window's palette carries the appearance; the background follows it.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    update();
}

std::vector<QUrl> FondDepot::urls(const QMimeData *donnees)
{
    std::vector<QUrl> fichiers;
    if (!donnees || !donnees->hasUrls())
        return fichiers;
    for (const QUrl &url : donnees->urls())
        if (url.isLocalFile())
            fichiers.push_back(url);
    return fichiers;
}

QStringList FondDepot::chemins(const QMimeData *donnees)
{
    QStringList liste;
    for (const QUrl &url : urls(donnees))
        liste << url.toLocalFile();
    return liste;
}

ChannelMap FondDepot::position(const QPointF &point)
{
    return ChannelMap{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}};
}

void FondDepot::envoyer(const QString &evenement, ChannelValue arguments) const
{
    if (canal_)
        canal_->notify(evenement, std::move(arguments));
}

void FondDepot::dragEnterEvent(QDragEnterEvent *event)
{
    const std::vector<QUrl> fichiers = urls(event->mimeData());
    if (!depotActif_ || fichiers.empty()) {
        // Accepted without an action so that the drag's exit is still reported; the next
        // move refuses it.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    destinations_.clear();
    ChannelList entrees;
    for (const QUrl &url : fichiers) {
        const QFileInfo info(url.toLocalFile());
        entrees.push_back(ChannelValue::map(
            {{QStringLiteral("nom"), info.fileName()}, {QStringLiteral("dossier"), info.isDir()}}));
    }
    ChannelMap arguments = position(event->position());
    arguments.insert(QStringLiteral("entrees"), std::move(entrees));
    envoyer(QStringLiteral("depotSurvol"), std::move(arguments));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FondDepot::dragMoveEvent(QDragMoveEvent *event)
{
    if (!depotActif_ || chemins(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    envoyer(QStringLiteral("depotSurvol"), position(event->position()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FondDepot::dragLeaveEvent(QDragLeaveEvent *event)
{
    envoyer(QStringLiteral("depotSorti"));
    event->accept();
}

void FondDepot::dropEvent(QDropEvent *event)
{
    const QStringList liste = chemins(event->mimeData());
    if (!depotActif_ || liste.isEmpty()) {
        event->ignore();
        envoyer(QStringLiteral("depotSorti"));  // a refused drop ends the drag
        return;
    }
    voler(liste, event->position());
    ChannelMap arguments = position(event->position());
    ChannelList valeurs;
    for (const QString &chemin : liste)
        valeurs.emplace_back(chemin);
    arguments.insert(QStringLiteral("chemins"), std::move(valeurs));
    envoyer(QStringLiteral("depot"), std::move(arguments));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop is over: forget the zones and end the hover.
    destinations_.clear();
    envoyer(QStringLiteral("depotSorti"));
}

std::vector<QRectF> FondDepot::ciblesVol(qsizetype n, const std::vector<QRectF> &destinations)
{
    std::vector<QRectF> cibles;
    if (destinations.empty())
        return cibles;
    for (qsizetype k = 0; k < n; ++k)
        cibles.push_back(
            destinations[std::min<std::size_t>(std::size_t(k), destinations.size() - 1)]);
    return cibles;
}

void FondDepot::voler(const QStringList &liste, const QPointF &depart)
{
    derniersVols_ = ciblesVol(liste.size(), destinations_);
    QFileIconProvider icones;
    for (qsizetype k = 0; k < qsizetype(derniersVols_.size()); ++k) {
        auto *image = new QLabel(this);
        image->setPixmap(icones.icon(QFileInfo(liste[k])).pixmap(kTailleIcone));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QRect debut(depart.toPoint() - QPoint(kTailleIcone / 2, kTailleIcone / 2),
                          QSize(kTailleIcone, kTailleIcone));
        image->setGeometry(debut);
        image->show();
        auto *vol = new QPropertyAnimation(image, "geometry", image);
        vol->setDuration(kDureeVolMs);
        vol->setStartValue(debut);
        vol->setEndValue(derniersVols_[std::size_t(k)].toRect());
        vol->setEasingCurve(QEasingCurve::OutCubic);
        connect(vol, &QPropertyAnimation::finished, image, &QObject::deleteLater);
        vol->start();
    }
}

}  // namespace brivo::runner
