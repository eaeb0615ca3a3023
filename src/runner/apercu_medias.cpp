#include "runner/apercu_medias.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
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

QSize tailleVideo(QSize naturelle, int rotation, QSize place)
{
    if (naturelle.isEmpty())
        return {};
    if (((rotation % 180) + 180) % 180 == 90)
        naturelle.transpose();
    const QSize cadre(int(place.width() * 0.8), int(place.height() * 0.8));
    const double s = std::min({double(cadre.width()) / naturelle.width(),
                               double(cadre.height()) / naturelle.height(), 1.0});
    return (QSizeF(naturelle) * s).toSize();
}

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
    // A PDF shows all its pages, one under the other, each drawn when it scrolls into view.
    document_ = new QPdfDocument(this);
    pdf_ = new QPdfView;
    pdf_->setPageMode(QPdfView::PageMode::MultiPage);
    pdf_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pdf_->setPageSpacing(12);
    pdf_->hide();
    pdf_->installEventFilter(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(defilement_);
    col->addWidget(pdf_);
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
    pdf_->setDocument(nullptr);
    document_->close();
    pdf_->hide();
    defilement_->show();
    if (chemin.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        if (document_->load(chemin) == QPdfDocument::Error::None && document_->pageCount() > 0) {
            genre_ = QStringLiteral("pdf");
            pdf_->setDocument(document_);
            pdf_->pageNavigator()->jump(0, {}, 0);
            defilement_->hide();
            pdf_->show();
            return;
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

bool FenetreApercu::eventFilter(QObject *objet, QEvent *event)
{
    // The pages scroll up and down; left and right still go to the other files.
    if (objet == pdf_ && event->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(event);
        if (touche->key() == Qt::Key_Left || touche->key() == Qt::Key_Right
            || touche->key() == Qt::Key_Escape || touche->key() == Qt::Key_Space) {
            keyPressEvent(touche);
            return true;
        }
    }
    return QWidget::eventFilter(objet, event);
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
    col->setSpacing(0);
    col->addWidget(vue, 1);
    // Play or pause, and picture in picture, under the picture.
    auto *barre = new QWidget;
    barre_ = barre;
    auto *ligne = new QHBoxLayout(barre);
    ligne->setContentsMargins(6, 2, 6, 2);
    lecture_ = new QToolButton;
    lecture_->setAutoRaise(true);
    image_ = new QToolButton;
    image_->setAutoRaise(true);
    image_->setObjectName(QStringLiteral("image-dans-image"));
    ligne->addWidget(lecture_);
    ligne->addStretch(1);
    ligne->addWidget(image_);
    col->addWidget(barre);
    lecteur_ = new QMediaPlayer(this);
    lecteur_->setAudioOutput(new QAudioOutput(this));
    lecteur_->setVideoOutput(vue);
    connect(lecture_, &QToolButton::clicked, this, [this]() {
        lecteur_->playbackState() == QMediaPlayer::PlayingState ? lecteur_->pause()
                                                                : lecteur_->play();
    });
    connect(image_, &QToolButton::clicked, this, [this]() { basculerImageDansImage(); });
    connect(lecteur_, &QMediaPlayer::playbackStateChanged, this, [this]() { majBoutons(); });
    majBoutons();
    resize(960, 540);
    // Once the size of the picture is known, the window takes it, within 80 % of the screen. A
    // backend may read it while the source is being set: the watch starts before. (The rotation
    // applies where the backend reports one.)
    connect(lecteur_, &QMediaPlayer::metaDataChanged, this, [this]() {
        const QSize naturelle = lecteur_->metaData().value(QMediaMetaData::Resolution).toSize();
        if (naturelle.isEmpty())
            return;
        const int rotation = lecteur_->metaData().value(QMediaMetaData::Orientation).toInt();
        const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize taille =
            tailleVideo(naturelle, rotation, ecran ? ecran->availableSize() : QSize(960, 540));
        naturelle_ = taille;
        if (pipActif_)
            return;
        // The picture at that size, the controls under it.
        resize(taille.width(), taille.height() + barre_->sizeHint().height());
    });
    lecteur_->setSource(url);
}

void FenetreVideo::majBoutons()
{
    const bool enLecture = lecteur_->playbackState() == QMediaPlayer::PlayingState;
    lecture_->setIcon(
        style()->standardIcon(enLecture ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    lecture_->setToolTip(enLecture ? QStringLiteral("Pause") : QStringLiteral("Lecture"));
    lecture_->setAccessibleName(lecture_->toolTip());
    image_->setIcon(style()->standardIcon(pipActif_ ? QStyle::SP_TitleBarMaxButton
                                                    : QStyle::SP_TitleBarMinButton));
    image_->setToolTip(pipActif_ ? QStringLiteral("Quitter l’image dans l’image")
                                 : QStringLiteral("Image dans l’image"));
    image_->setAccessibleName(image_->toolTip());
}

void FenetreVideo::basculerImageDansImage()
{
    const bool visible = isVisible();
    if (!pipActif_) {
        cadreNormal_ = geometry();
        const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect dispo = ecran ? ecran->availableGeometry() : QRect(0, 0, 1280, 800);
        const QSize image = naturelle_.isEmpty() ? QSize(16, 9) : naturelle_;
        const int largeur = std::min(kLargeurImage, dispo.width() / 3);
        const QSize taille(largeur,
                           int(std::lround(double(largeur) * image.height() / image.width())));
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        pipActif_ = true;
        setGeometry(QRect(dispo.right() - kMargeImage - taille.width() + 1,
                          dispo.bottom() - kMargeImage - taille.height() + 1, taille.width(),
                          taille.height()));
    } else {
        setWindowFlags(Qt::Window);
        pipActif_ = false;
        setGeometry(cadreNormal_);
    }
    majBoutons();
    // Changing the flags hides the window: it comes back in front.
    if (visible) {
        show();
        raise();
        if (!pipActif_)
            activateWindow();
    }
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
