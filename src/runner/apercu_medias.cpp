#include "runner/apercu_medias.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QScreen>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace brivo::runner {

namespace {
// Pictures larger than this are read scaled down: a preview never decodes a huge image whole.
constexpr int kCoteMax = 4096;

struct Etat {
    QPointer<FenetreApercu> apercu;
    MediasOuverts::Fin finApercu;
    QPointer<FenetreVideo> video;
    MediasOuverts::Fin finVideo;
};
Etat &etat()
{
    static Etat e;
    return e;
}
void terminer(MediasOuverts::Fin &fin)
{
    if (MediasOuverts::Fin f = std::exchange(fin, nullptr))
        f(true);
}
QSize tailleAffichage()
{
    const QScreen *ecran = QGuiApplication::primaryScreen();
    const QSize dispo = ecran ? ecran->availableSize() : QSize(1280, 800);
    return QSize(int(dispo.width() * 0.8), int(dispo.height() * 0.8));
}
}  // namespace

FenetreApercu::FenetreApercu(QStringList chemins, int index, QWidget *parent)
    : QWidget(parent, Qt::Window), chemins_(std::move(chemins))
{
    setObjectName(QStringLiteral("apercu-medias"));
    setAttribute(Qt::WA_DeleteOnClose);
    image_ = new QLabel;
    image_->setAlignment(Qt::AlignCenter);
    defilement_ = new QScrollArea;
    defilement_->setWidget(image_);
    defilement_->setWidgetResizable(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(defilement_);
    resize(960, 640);
    montrerElement(std::clamp(index, 0, int(chemins_.size()) - 1));
}

void FenetreApercu::montrerElement(int index)
{
    index_ = index;
    const QString chemin = chemins_.value(index);
    setWindowTitle(QFileInfo(chemin).fileName());
    const QSize cadre = tailleAffichage();
    QImage rendu;
    if (chemin.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfDocument doc;
        if (doc.load(chemin) == QPdfDocument::Error::None && doc.pageCount() > 0) {
            const QSizeF page = doc.pagePointSize(0);
            const double s = std::min(cadre.width() / page.width(), cadre.height() / page.height());
            rendu = doc.render(0, (page * s).toSize());
            genre_ = QStringLiteral("pdf");
        }
    } else {
        QImageReader lecteur(chemin);
        lecteur.setAutoTransform(true);
        if (lecteur.canRead()) {
            QSize taille = lecteur.size();
            if (taille.isValid() && (taille.width() > kCoteMax || taille.height() > kCoteMax))
                lecteur.setScaledSize(taille.scaled(kCoteMax, kCoteMax, Qt::KeepAspectRatio));
            rendu = lecteur.read();
            genre_ = QStringLiteral("image");
        }
    }
    if (rendu.isNull()) {
        genre_ = QStringLiteral("fichier");
        image_->setPixmap({});
        image_->setText(QFileInfo(chemin).fileName());
        return;
    }
    if (rendu.width() > cadre.width() || rendu.height() > cadre.height())
        rendu = rendu.scaled(cadre, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image_->setPixmap(QPixmap::fromImage(rendu));
}

void FenetreApercu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Right:
    case Qt::Key_Down: montrerElement(std::min(index_ + 1, int(chemins_.size()) - 1)); return;
    case Qt::Key_Left:
    case Qt::Key_Up: montrerElement(std::max(index_ - 1, 0)); return;
    default: QWidget::keyPressEvent(event);
    }
}

void FenetreApercu::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit fermee();
}

FenetreVideo::FenetreVideo(const QUrl &url, const QString &titre, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // The FFmpeg backend plays without the GStreamer plugins this system may lack; chosen before
    // the first player, unless the environment names another.
    static const bool backend = [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    Q_UNUSED(backend);
    setObjectName(QStringLiteral("video-medias"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titre.isEmpty() ? QStringLiteral("Vidéo") : titre);
    auto *vue = new QVideoWidget;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(vue);
    lecteur_ = new QMediaPlayer(this);
    lecteur_->setAudioOutput(new QAudioOutput(this));
    lecteur_->setVideoOutput(vue);
    lecteur_->setSource(url);
    resize(960, 540);
    // Once the size of the picture is known, the window takes it, within 80 % of the screen.
    connect(lecteur_, &QMediaPlayer::metaDataChanged, this, [this]() {
        const QSize naturelle = lecteur_->metaData().value(QMediaMetaData::Resolution).toSize();
        if (naturelle.isEmpty())
            return;
        const QSize cadre = tailleAffichage();
        const double s = std::min({double(cadre.width()) / naturelle.width(),
                                   double(cadre.height()) / naturelle.height(), 1.0});
        resize((QSizeF(naturelle) * s).toSize());
    });
}

void FenetreVideo::closeEvent(QCloseEvent *event)
{
    lecteur_->pause();
    QWidget::closeEvent(event);
    emit fermee();
}

bool MediasOuverts::apercu(QStringList chemins, int index, Fin fin)
{
    chemins.removeAll(QString());
    if (chemins.isEmpty())
        return false;
    Etat &e = etat();
    if (e.apercu) {
        // A new preview answers the earlier one.
        e.apercu->disconnect();
        e.apercu->close();
    }
    terminer(e.finApercu);
    auto *fenetre = new FenetreApercu(std::move(chemins), index);
    e.apercu = fenetre;
    e.finApercu = std::move(fin);
    QObject::connect(fenetre, &FenetreApercu::fermee, fenetre, [fenetre]() {
        if (etat().apercu == fenetre)
            terminer(etat().finApercu);
    });
    fenetre->show();
    fenetre->raise();
    fenetre->activateWindow();
    return true;
}

bool MediasOuverts::video(const QString &adresse, const QString &titre, Fin fin)
{
    if (adresse.isEmpty())
        return false;
    const QUrl url = adresse.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(adresse)
                                                          : QUrl(adresse, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    Etat &e = etat();
    if (e.video) {
        e.video->disconnect();
        e.video->close();
    }
    terminer(e.finVideo);
    auto *fenetre = new FenetreVideo(url, titre);
    e.video = fenetre;
    e.finVideo = std::move(fin);
    QObject::connect(fenetre, &FenetreVideo::fermee, fenetre, [fenetre]() {
        if (etat().video == fenetre)
            terminer(etat().finVideo);
    });
    fenetre->show();
    fenetre->raise();
    fenetre->lecteur()->play();
    return true;
}

FenetreApercu *MediasOuverts::apercuOuvert() { return etat().apercu; }
FenetreVideo *MediasOuverts::videoOuverte() { return etat().video; }

}  // namespace brivo::runner
