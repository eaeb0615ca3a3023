#pragma once

// The previews and the video window of "brivo/medias": local files shown one at a time (images,
// every page of a PDF, other files by name), and a video played in a window of its own, which
// can shrink to a small frameless window kept above the others (picture in picture). Each
// answers its call once, when it closes or when a newer call takes its place.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMediaPlayer;
class QPdfDocument;
class QPdfView;
class QScrollArea;
class QToolButton;

namespace brivo::runner {

class FenetreApercu final : public QWidget {
    Q_OBJECT
public:
    FenetreApercu(QStringList chemins, int index, QWidget *parent = nullptr);
    void montrerElement(int index);
    [[nodiscard]] int index() const { return index_; }
    // What is shown: "image", "pdf" or "fichier".
    [[nodiscard]] QString genre() const { return genre_; }
    // The pages of the PDF shown, one under the other; null for another kind.
    [[nodiscard]] QPdfView *vuePdf() const
    {
        return genre_ == QLatin1String("pdf") ? pdf_ : nullptr;
    }

signals:
    void fermee();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objet, QEvent *event) override;

private:
    QStringList chemins_;
    int index_ = 0;
    QString genre_;
    QLabel *image_ = nullptr;
    QScrollArea *defilement_ = nullptr;
    QPdfDocument *document_ = nullptr;
    QPdfView *pdf_ = nullptr;
};

// The size a video is shown at: its natural size turned by its rotation (degrees, clockwise),
// never enlarged, and at most 80 % of the room in either direction.
[[nodiscard]] QSize tailleVideo(QSize naturelle, int rotation, QSize place);

class FenetreVideo final : public QWidget {
    Q_OBJECT
public:
    // The small window's width, and its margin to the screen's corner.
    static constexpr int kLargeurImage = 360;
    static constexpr int kMargeImage = 16;

    FenetreVideo(const QUrl &url, const QString &titre, QWidget *parent = nullptr);
    [[nodiscard]] QMediaPlayer *lecteur() const { return lecteur_; }
    // Picture in picture: a small frameless window above the others, in the bottom-right
    // corner of the screen; leaving it puts the window back where and as it was.
    void basculerImageDansImage();
    [[nodiscard]] bool imageDansImage() const { return pipActif_; }

signals:
    void fermee();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void majBoutons();

    QMediaPlayer *lecteur_ = nullptr;
    QToolButton *lecture_ = nullptr;
    QToolButton *image_ = nullptr;
    QWidget *barre_ = nullptr;
    QSize naturelle_;
    bool pipActif_ = false;
    QRect cadreNormal_;
};

// The open preview and video, and the replies that wait for them.
class MediasOuverts final {
public:
    using Fin = std::function<void(bool)>;
    // False at once for no usable path; otherwise `fin(true)` when the preview ends.
    static bool apercu(QStringList chemins, int index, Fin fin);
    // False at once for a missing or unusable address; otherwise `fin(true)` when it ends.
    static bool video(const QString &url, const QString &titre, Fin fin);
    [[nodiscard]] static FenetreApercu *apercuOuvert();
    [[nodiscard]] static FenetreVideo *videoOuverte();
};

}  // namespace brivo::runner
