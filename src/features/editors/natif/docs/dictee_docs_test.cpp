// Dictation with a stand-in recorder writing real WAV files and a stand-in speech engine:
// files read by sox, distinct names, files gone after transcription, errors and cancelling.

#include "features/editors/natif/docs/dictee_docs.h"

#include "core/services/clock.h"
#include "core/transcription/whisper_transcription_service.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

namespace brivo::docs {
namespace {

// Writes a second of a 440 Hz tone through the WAV writer when stopped.
class EnregistreurFactice final : public EnregistreurAudio {
public:
    bool autorise = true;
    std::optional<QString> enCours;
    QStringList ecrits;
    bool microAutorise() override { return autorise; }
    bool demarrer(const QString &chemin) override
    {
        wav_ = std::make_unique<EcrivainWav>(chemin);
        if (!wav_->ouvrir())
            return false;
        enCours = chemin;
        return true;
    }
    std::optional<QString> arreter() override
    {
        if (!wav_)
            return std::nullopt;
        QByteArray pcm(16000 * 2, '\0');
        for (int i = 0; i < 16000; ++i)
            qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / 16000.0)),
                                    reinterpret_cast<uchar *>(pcm.data() + 2 * i));
        wav_->ecrire(pcm);
        wav_->fermer();
        wav_.reset();
        ecrits << *enCours;
        return enCours;
    }
    void annuler() override
    {
        if (wav_) {
            wav_->fermer();
            QFile::remove(wav_->chemin());
        }
        wav_.reset();
    }

private:
    std::unique_ptr<EcrivainWav> wav_;
};

class MoteurFactice final : public MoteurTranscription {
public:
    QString reponse;
    QStringList lus;  // what sox said of each file, read before it goes
    QCoro::Task<QString> transcrire(QString, QString audio, QString langue) override
    {
        EXPECT_EQ(langue, QStringLiteral("fr"));
        QProcess sox;
        sox.start(QStringLiteral("soxi"), {audio});
        sox.waitForFinished(10000);
        lus << QString::fromUtf8(sox.readAllStandardOutput());
        co_return QString(reponse);  // a copy: co_return of a member would move it out
    }
};

class DicteeDocsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&horloge);
        service = std::make_unique<WhisperTranscriptionService>(modeles.path(), QString());
        QFile m(service->cheminModele());
        QDir().mkpath(QFileInfo(m).path());
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("modele");
        m.close();
        moteur = std::make_shared<MoteurFactice>();
        service->setMoteur(moteur);
        auto e = std::make_unique<EnregistreurFactice>();
        enregistreur = e.get();
        dictee = std::make_unique<DicteeDocs>(std::move(e), *service,
                                              dossier.path() + QStringLiteral("/prive"));
    }
    void TearDown() override
    {
        dictee.reset();
        Clock::setInstance(nullptr);
    }
    FakeClock horloge;
    QTemporaryDir modeles, dossier;
    std::unique_ptr<WhisperTranscriptionService> service;
    std::shared_ptr<MoteurFactice> moteur;
    EnregistreurFactice *enregistreur = nullptr;
    std::unique_ptr<DicteeDocs> dictee;
};

TEST_F(DicteeDocsTest, TwoDictationsTwoFilesBothGone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty())
        GTEST_SKIP() << "sox is not installed";
    moteur->reponse = QStringLiteral("  Bonjour à tous  ");
    for (int i = 0; i < 2; ++i) {
        brivo::test::runTask(dictee->demarrer());
        EXPECT_EQ(dictee->etat(), QStringLiteral("ecoute"));
        EXPECT_EQ(brivo::test::runTask(dictee->terminer()), QStringLiteral("Bonjour à tous"));
        EXPECT_FALSE(dictee->enCours());
        horloge.advance(300);
    }
    ASSERT_EQ(enregistreur->ecrits.size(), 2);
    EXPECT_NE(enregistreur->ecrits[0], enregistreur->ecrits[1]);
    for (const QString &f : enregistreur->ecrits) {
        EXPECT_FALSE(QFileInfo::exists(f));
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("brivo-dictee-")));
    }
    // The files were 16 kHz mono 16-bit WAV of one second, as sox reads them.
    for (const QString &lu : moteur->lus) {
        EXPECT_TRUE(lu.contains(QStringLiteral("Channels       : 1"))) << lu.toStdString();
        EXPECT_TRUE(lu.contains(QStringLiteral("Sample Rate    : 16000"))) << lu.toStdString();
        EXPECT_TRUE(lu.contains(QStringLiteral("Precision      : 16-bit"))) << lu.toStdString();
        EXPECT_TRUE(lu.contains(QStringLiteral("00:00:01.00 = 16000 samples"))) << lu.toStdString();
    }
    // The folder is this user's alone.
    EXPECT_EQ(QFileInfo(dossier.path() + QStringLiteral("/prive")).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(DicteeDocsTest, SilenceRefusalAndCancel)
{
    moteur->reponse = QStringLiteral("   ");
    brivo::test::runTask(dictee->demarrer());
    try {
        brivo::test::runTask(dictee->terminer());
        ADD_FAILURE() << "an empty transcription must fail";
    } catch (const ErreurTranscription &e) {
        EXPECT_EQ(e.message(), WhisperTranscriptionService::kTranscriptionVide);
    }
    EXPECT_FALSE(dictee->enCours());
    EXPECT_FALSE(QFileInfo::exists(enregistreur->ecrits.value(0)));

    brivo::test::runTask(dictee->demarrer());
    brivo::test::runTask(dictee->annuler());
    EXPECT_FALSE(dictee->enCours());
    EXPECT_EQ(brivo::test::runTask(dictee->terminer()), QString());  // nothing recorded

    enregistreur->autorise = false;
    try {
        brivo::test::runTask(dictee->demarrer());
        ADD_FAILURE() << "a refused microphone must fail";
    } catch (const ErreurTranscription &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Autorise le micro dans les réglages pour dicter."));
    }
    EXPECT_FALSE(dictee->enCours());

    // Without a speech engine on this machine: a clear answer, and the file still goes.
    enregistreur->autorise = true;
    service->setMoteur(nullptr);
    brivo::test::runTask(dictee->demarrer());
    try {
        brivo::test::runTask(dictee->terminer());
        ADD_FAILURE() << "no engine must fail";
    } catch (const ErreurTranscription &e) {
        EXPECT_EQ(e.message(), WhisperTranscriptionService::kSansMoteur);
    }
    EXPECT_FALSE(QFileInfo::exists(enregistreur->ecrits.last()));
}

}  // namespace
}  // namespace brivo::docs
