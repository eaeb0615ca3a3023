#include "features/editors/natif/docs/dictee_docs.h"

#include "core/services/clock.h"
#include "core/transcription/whisper_transcription_service.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QtEndian>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcDictee, "brivo.docs.dictee")

namespace brivo::docs {

namespace {

void le32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian<quint32>(v, reinterpret_cast<uchar *>(b.data() + at));
}

QByteArray entete(int frequence, int canaux, quint32 donnees)
{
    QByteArray h(44, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    le32(h, 4, 36 + donnees);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    le32(h, 16, 16);
    qToLittleEndian<quint16>(1, reinterpret_cast<uchar *>(h.data() + 20));  // PCM
    qToLittleEndian<quint16>(quint16(canaux), reinterpret_cast<uchar *>(h.data() + 22));
    le32(h, 24, quint32(frequence));
    le32(h, 28, quint32(frequence * canaux * 2));
    qToLittleEndian<quint16>(quint16(canaux * 2), reinterpret_cast<uchar *>(h.data() + 32));
    qToLittleEndian<quint16>(16, reinterpret_cast<uchar *>(h.data() + 34));
    std::memcpy(h.data() + 36, "data", 4);
    le32(h, 40, donnees);
    return h;
}

// Writes what the audio source delivers into the WAV file.
class PuitsWav final : public QIODevice {
public:
    explicit PuitsWav(EcrivainWav &wav) : wav_(wav) {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        wav_.ecrire(QByteArray(data, len));
        return len;
    }

private:
    EcrivainWav &wav_;
};

class EnregistreurQt final : public EnregistreurAudio {
public:
    bool microAutorise() override { return !QMediaDevices::defaultAudioInput().isNull(); }

    bool demarrer(const QString &chemin) override
    {
        arreterSource();
        QAudioFormat f;
        f.setSampleRate(16000);
        f.setChannelCount(1);
        f.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice micro = QMediaDevices::defaultAudioInput();
        if (micro.isNull() || !micro.isFormatSupported(f))
            return false;
        wav_ = std::make_unique<EcrivainWav>(chemin);
        if (!wav_->ouvrir()) {
            wav_.reset();
            return false;
        }
        puits_ = std::make_unique<PuitsWav>(*wav_);
        puits_->open(QIODevice::WriteOnly);
        source_ = std::make_unique<QAudioSource>(micro, f);
        source_->start(puits_.get());
        return true;
    }

    std::optional<QString> arreter() override
    {
        if (!wav_)
            return std::nullopt;
        arreterSource();
        const QString chemin = wav_->chemin();
        const bool ecrit = wav_->fermer();
        wav_.reset();
        return ecrit ? std::optional(chemin) : std::nullopt;
    }

    void annuler() override
    {
        if (!wav_)
            return;
        arreterSource();
        const QString chemin = wav_->chemin();
        wav_->fermer();
        wav_.reset();
        QFile::remove(chemin);
    }

private:
    void arreterSource()
    {
        if (source_)
            source_->stop();
        source_.reset();
        puits_.reset();
    }

    std::unique_ptr<EcrivainWav> wav_;
    std::unique_ptr<PuitsWav> puits_;
    std::unique_ptr<QAudioSource> source_;
};

}  // namespace

EcrivainWav::EcrivainWav(QString chemin, int frequence, int canaux)
    : chemin_(std::move(chemin)), frequence_(frequence), canaux_(canaux)
{
}

EcrivainWav::~EcrivainWav()
{
    if (fichier_)
        fermer();
}

bool EcrivainWav::ouvrir()
{
    fichier_ = std::make_unique<QFile>(chemin_);
    if (!fichier_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fichier_.reset();
        return false;
    }
    fichier_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    donnees_ = 0;
    return fichier_->write(entete(frequence_, canaux_, 0)) == 44;
}

void EcrivainWav::ecrire(const QByteArray &echantillons)
{
    if (!fichier_)
        return;
    // A WAV file cannot describe more than 4 GiB of samples.
    const qint64 place = qint64(0xFFFFFFFFu) - 36 - donnees_;
    const QByteArray part = echantillons.left(std::min<qint64>(place, echantillons.size()));
    if (fichier_->write(part) == part.size())
        donnees_ += part.size();
}

bool EcrivainWav::fermer()
{
    if (!fichier_)
        return false;
    const QByteArray h = entete(frequence_, canaux_, quint32(donnees_));
    const bool ok = fichier_->seek(0) && fichier_->write(h) == 44 && fichier_->flush();
    fichier_->close();
    fichier_.reset();
    return ok;
}

std::unique_ptr<EnregistreurAudio> enregistreurSysteme()
{
    return std::make_unique<EnregistreurQt>();
}

QString DicteeDocs::dossierPrive()
{
    return QDir::tempPath() + QStringLiteral("/brivo-dictee-") + QString::number(getuid());
}

DicteeDocs::DicteeDocs(QObject *parent)
    : DicteeDocs(enregistreurSysteme(), WhisperTranscriptionService::instance(), dossierPrive(),
                 parent)
{
}

DicteeDocs::DicteeDocs(std::unique_ptr<EnregistreurAudio> enregistreur,
                       WhisperTranscriptionService &transcription, QString dossier, QObject *parent)
    : QObject(parent),
      enregistreur_(std::move(enregistreur)),
      transcription_(&transcription),
      dossier_(std::move(dossier))
{
}

DicteeDocs::~DicteeDocs() { liberer(); }

void DicteeDocs::poserEtat(std::optional<QString> etat)
{
    etat_ = std::move(etat);
    emit etatChange();
}

QCoro::Task<void> DicteeDocs::demarrer()
{
    if (!enregistreur_ || etat_)
        co_return;
    if (!enregistreur_->microAutorise())
        throw ErreurTranscription(kMicroRefuse);
    // A folder only this user reads; a path planted there by someone else is refused.
    QDir().mkpath(dossier_);
    QFile::setPermissions(dossier_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QFileInfo info(dossier_);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != getuid())
        throw ErreurTranscription(kDossierPeuSur);
    QString chemin = dossier_ + QStringLiteral("/brivo-dictee-")
                     + QString::number(Clock::instance().now().toMSecsSinceEpoch())
                     + QStringLiteral(".wav");
    for (int n = 1; QFileInfo::exists(chemin); ++n)
        chemin = dossier_ + QStringLiteral("/brivo-dictee-")
                 + QString::number(Clock::instance().now().toMSecsSinceEpoch())
                 + QStringLiteral("-%1.wav").arg(n);
    chemin_ = chemin;
    if (!enregistreur_->demarrer(chemin))
        throw ErreurTranscription(kMicroRefuse);
    poserEtat(QStringLiteral("ecoute"));
}

QCoro::Task<QString> DicteeDocs::terminer()
{
    if (!enregistreur_ || etat_ != QStringLiteral("ecoute"))
        co_return QString();
    std::optional<QString> chemin = enregistreur_->arreter();
    if (!chemin)
        chemin = chemin_;
    if (!chemin || !QFileInfo::exists(*chemin)) {
        poserEtat(std::nullopt);
        co_return QString();
    }
    poserEtat(QStringLiteral("transcription"));
    QPointer<DicteeDocs> self(this);
    const QString fichier = *chemin;
    QString texte;
    try {
        co_await transcription_->ensureReady();
        texte = (co_await transcription_->transcribe(fichier, QStringLiteral("fr"))).trimmed();
    } catch (...) {
        QFile::remove(fichier);
        if (self)
            self->poserEtat(std::nullopt);
        throw;
    }
    QFile::remove(fichier);
    if (self)
        self->poserEtat(std::nullopt);
    co_return texte;
}

QCoro::Task<void> DicteeDocs::annuler()
{
    if (enregistreur_)
        enregistreur_->annuler();
    poserEtat(std::nullopt);
    co_return;
}

void DicteeDocs::liberer()
{
    if (enregistreur_ && etat_ == QStringLiteral("ecoute"))
        enregistreur_->annuler();
    enregistreur_.reset();
    etat_.reset();
}

}  // namespace brivo::docs
