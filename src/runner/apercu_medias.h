#pragma once

// The previews and the video window of "brivo/medias": local files shown one at a time (images,
// PDF pages, other files by name), and a video played in a window of its own. Each answers its
// call once, when it closes or when a newer call takes its place.

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMediaPlayer;
class QScrollArea;

namespace brivo::runner {

class FenetreApercu final : public QWidget {
    Q_OBJECT
public:
    FenetreApercu(QStringList chemins, int index, QWidget *parent = nullptr);
    void montrerElement(int index);
    [[nodiscard]] int index() const { return index_; }
    // What is shown: "image", "pdf" or "fichier".
    [[nodiscard]] QString genre() const { return genre_; }

signals:
    void fermee();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList chemins_;
    int index_ = 0;
    QString genre_;
    QLabel *image_ = nullptr;
    QScrollArea *defilement_ = nullptr;
};

class FenetreVideo final : public QWidget {
    Q_OBJECT
public:
    FenetreVideo(const QUrl &url, const QString &titre, QWidget *parent = nullptr);
    [[nodiscard]] QMediaPlayer *lecteur() const { return lecteur_; }

signals:
    void fermee();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMediaPlayer *lecteur_ = nullptr;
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
