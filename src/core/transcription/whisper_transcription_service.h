#pragma once

// The on-device speech-to-text model: one download of the model file, its progress for the
// installation sheet, the size the models take on disk, and transcription through an engine
// behind an interface. No engine ships with this system: the user provides one with its model.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace brivo {

template <typename T>
class SharedPending;

// Bytes received so far and the total, when the server gave one.
struct ModelDownloadProgress {
    qint64 recus = 0;
    std::optional<qint64> total;
    bool operator==(const ModelDownloadProgress &) const = default;
};

class ErreurTranscription final : public std::exception {
public:
    explicit ErreurTranscription(QString message)
        : message_(std::move(message)), what_(message_.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

// The speech engine: transcribes a 16 kHz WAV file with a ggml Whisper model.
class MoteurTranscription {
public:
    virtual ~MoteurTranscription() = default;
    virtual QCoro::Task<QString> transcrire(QString cheminModele, QString cheminAudio,
                                            QString langue) = 0;
};

class WhisperTranscriptionService final : public QObject {
    Q_OBJECT
public:
    static inline const QString kModele = QStringLiteral("large-v3-turbo");
    static inline const QString kTranscriptionVide =
        QStringLiteral("Transcription vide — vérifie le fichier audio.");
    static inline const QString kSansMoteur =
        QStringLiteral("Aucun moteur de transcription n’est installé sur cet ordinateur.");
    static inline const QString kSansAdresse = QStringLiteral(
        "Le modèle de transcription n’est pas installé : place le fichier du modèle dans son "
        "dossier.");
    // The chat treats the model as installed above this size.
    static constexpr qint64 kSeuilInstalle = 104857600;

    // `dossier`: the model directory; `adresse`: the model file's download address.
    WhisperTranscriptionService(QString dossier, QString adresse, QObject *parent = nullptr);
    ~WhisperTranscriptionService() override;
    static WhisperTranscriptionService &instance();

    void setMoteur(std::shared_ptr<MoteurTranscription> moteur) { moteur_ = std::move(moteur); }
    [[nodiscard]] QString cheminModele() const;
    [[nodiscard]] const std::optional<ModelDownloadProgress> &progression() const
    {
        return progression_;
    }

    // Completes when the model file is present; every call of this run shares one download.
    QCoro::Task<> ensureReady();
    // The trimmed text of a WAV file, in French.
    QCoro::Task<QString> transcribe(QString cheminAudio, QString langue);
    // Bytes taken by model files (and partial downloads, compiled encoders) in the directory.
    [[nodiscard]] qint64 modelsSizeOnDisk() const;

signals:
    void progressionChanged();

private:
    QCoro::Task<> telecharger(std::shared_ptr<SharedPending<std::optional<QString>>> issue);
    void publier(std::optional<ModelDownloadProgress> p);

    QString dossier_;
    QString adresse_;
    std::shared_ptr<MoteurTranscription> moteur_;
    std::shared_ptr<SharedPending<std::optional<QString>>> telechargement_;
    std::optional<ModelDownloadProgress> progression_;
};

}  // namespace brivo
