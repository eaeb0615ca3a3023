#pragma once

// Dictation: the microphone recorded into a 16 kHz mono WAV file in a private folder, then
// transcribed on the device in French; the file is deleted once transcribed.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QFile;

namespace brivo {
class WhisperTranscriptionService;
}

namespace brivo::docs {

// A WAV file of 16-bit PCM samples: the header is written first and its sizes set at the end.
class EcrivainWav final {
public:
    EcrivainWav(QString chemin, int frequence = 16000, int canaux = 1);
    ~EcrivainWav();
    [[nodiscard]] bool ouvrir();
    void ecrire(const QByteArray &echantillons);
    // Sets the sizes in the header and closes; false when the file could not be written.
    bool fermer();
    [[nodiscard]] const QString &chemin() const { return chemin_; }

private:
    QString chemin_;
    int frequence_;
    int canaux_;
    std::unique_ptr<QFile> fichier_;
    qint64 donnees_ = 0;
};

// The platform's recorder, behind an interface so that machines without a microphone (and
// tests) can stand in.
class EnregistreurAudio {
public:
    virtual ~EnregistreurAudio() = default;
    [[nodiscard]] virtual bool microAutorise() = 0;
    // Starts recording into the file; false when it cannot.
    virtual bool demarrer(const QString &chemin) = 0;
    // Stops; the path of the file written, none when nothing was.
    virtual std::optional<QString> arreter() = 0;
    // Stops and discards the recording.
    virtual void annuler() = 0;
};

// The default microphone through QAudioSource at 16 kHz, mono, 16 bits.
[[nodiscard]] std::unique_ptr<EnregistreurAudio> enregistreurSysteme();

class DicteeDocs final : public QObject {
    Q_OBJECT
public:
    static inline const QString kMicroRefuse =
        QStringLiteral("Autorise le micro dans les réglages pour dicter.");
    static inline const QString kDossierPeuSur =
        QStringLiteral("Le dossier des enregistrements n’est pas sûr : la dictée est arrêtée.");

    explicit DicteeDocs(QObject *parent = nullptr);
    DicteeDocs(std::unique_ptr<EnregistreurAudio> enregistreur,
               WhisperTranscriptionService &transcription, QString dossier,
               QObject *parent = nullptr);
    ~DicteeDocs() override;

    QCoro::Task<void> demarrer();
    QCoro::Task<QString> terminer();
    QCoro::Task<void> annuler();
    [[nodiscard]] bool enCours() const { return etat_.has_value(); }
    // None: idle; "ecoute": recording; "transcription": transcribing.
    [[nodiscard]] const std::optional<QString> &etat() const { return etat_; }
    [[nodiscard]] const std::optional<QString> &chemin() const { return chemin_; }
    void liberer();

    // The private folder of the recordings.
    [[nodiscard]] static QString dossierPrive();

signals:
    void etatChange();

private:
    void poserEtat(std::optional<QString> etat);

    std::unique_ptr<EnregistreurAudio> enregistreur_;
    WhisperTranscriptionService *transcription_;
    QString dossier_;
    std::optional<QString> etat_;
    std::optional<QString> chemin_;
};

}  // namespace brivo::docs
