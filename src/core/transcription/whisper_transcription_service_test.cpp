// The speech model: one shared download from the stand-in with its progress, refused and
// failed downloads leaving nothing behind, the size on disk, and transcription through a
// fake engine (no speech engine ships with this system).

#include "core/transcription/whisper_transcription_service.h"

#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace brivo {
namespace {

using test::runTask;

class MoteurFactice final : public MoteurTranscription {
public:
    QString reponse;
    QStringList appels;
    QCoro::Task<QString> transcrire(QString modele, QString audio, QString langue) override
    {
        appels << QFileInfo(modele).fileName() + QLatin1Char('|') + audio + QLatin1Char('|')
                      + langue;
        QString r = reponse;
        co_return r;
    }
};

int requetesModele(test::ServiceLocalProcess &service)
{
    int n = 0;
    for (const test::Json &entry : service.requestLog())
        if (entry.dump().find("/modeles/") != std::string::npos)
            ++n;
    return n;
}

void ecrire(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

TEST(WhisperTranscription, OneSharedDownloadWithProgress)
{
    test::ServiceLocalProcess service;
    QTemporaryDir dir;
    const QString dossier = dir.filePath(QStringLiteral("Library"));
    WhisperTranscriptionService svc(
        dossier, service.url(QStringLiteral("/modeles/ggml.bin?taille=3000000")).toString());
    auto moteur = std::make_shared<MoteurFactice>();
    moteur->reponse = QStringLiteral("  Bonjour à tous \n");
    svc.setMoteur(moteur);
    QList<std::optional<ModelDownloadProgress>> vues;
    QObject::connect(&svc, &WhisperTranscriptionService::progressionChanged, &svc,
                     [&vues, &svc]() { vues.append(svc.progression()); });

    // Two transcriptions started before the model is there share one download.
    auto a = svc.transcribe(QStringLiteral("/tmp/a.wav"), QStringLiteral("fr"));
    auto b = svc.transcribe(QStringLiteral("/tmp/b.wav"), QStringLiteral("fr"));
    EXPECT_EQ(runTask(std::move(a)), QStringLiteral("Bonjour à tous"));
    EXPECT_EQ(runTask(std::move(b)), QStringLiteral("Bonjour à tous"));
    EXPECT_EQ(requetesModele(service), 1);
    EXPECT_EQ(moteur->appels.first(), QStringLiteral("ggml-large-v3-turbo.bin|/tmp/a.wav|fr"));

    ASSERT_GE(vues.size(), 3);
    EXPECT_EQ(vues.first(), (ModelDownloadProgress{0, 3000000}));
    EXPECT_EQ(vues.at(vues.size() - 2), (ModelDownloadProgress{3000000, 3000000}));
    EXPECT_FALSE(vues.last());
    EXPECT_EQ(QFileInfo(svc.cheminModele()).size(), 3000000);
    EXPECT_FALSE(QFile::exists(svc.cheminModele() + QStringLiteral(".part")));

    // Present: a new service makes no request and publishes nothing.
    WhisperTranscriptionService encore(dossier,
                                       service.url(QStringLiteral("/modeles/ggml.bin")).toString());
    QSignalSpy spy(&encore, &WhisperTranscriptionService::progressionChanged);
    runTask(encore.ensureReady());
    EXPECT_EQ(requetesModele(service), 1);
    EXPECT_EQ(spy.count(), 0);

    moteur->reponse = QStringLiteral(" \n ");
    try {
        runTask(svc.transcribe(QStringLiteral("/tmp/c.wav"), QStringLiteral("fr")));
        ADD_FAILURE();
    } catch (const ErreurTranscription &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Transcription vide — vérifie le fichier audio."));
    }
}

TEST(WhisperTranscription, FailedDownloadsLeaveNothingBehind)
{
    test::ServiceLocalProcess service;
    QTemporaryDir dir;
    struct Cas {
        QString adresse;
        QString debutMessage;
    };
    for (const Cas &c : {Cas{service.url(QStringLiteral("/modeles/absent.bin")).toString(),
                             QStringLiteral("Téléchargement du modèle échoué (HTTP 404).")},
                         Cas{QStringLiteral("http://127.0.0.1:1/modele.bin"), QString()},
                         Cas{QString(), WhisperTranscriptionService::kSansAdresse}}) {
        WhisperTranscriptionService svc(dir.path(), c.adresse);
        try {
            runTask(svc.ensureReady());
            ADD_FAILURE();
        } catch (const ErreurTranscription &e) {
            if (!c.debutMessage.isEmpty()) {
                EXPECT_EQ(e.message(), c.debutMessage);
            }
        }
        EXPECT_FALSE(svc.progression());
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.adresse.toStdString();
    }
}

TEST(WhisperTranscription, SizeOnDisk)
{
    QTemporaryDir dir;
    const QString d = dir.filePath(QStringLiteral("modeles"));
    WhisperTranscriptionService svc(d, QString());
    EXPECT_EQ(svc.modelsSizeOnDisk(), 0);  // missing folder
    ecrire(d + QStringLiteral("/ggml-base.bin"), 1000);
    ecrire(d + QStringLiteral("/ggml-large-v3-turbo.bin.part"), 200);
    ecrire(d + QStringLiteral("/ggml-encoder.mlmodelc/weights/w.bin"), 30);
    ecrire(d + QStringLiteral("/ggml-encoder.mlmodelc/m.json"), 4);
    ecrire(d + QStringLiteral("/autre.bin"), 5000);
    ecrire(d + QStringLiteral("/ggml-notes.txt"), 5000);
    ecrire(d + QStringLiteral("/encoder.mlmodelc/x"), 5000);
    EXPECT_EQ(svc.modelsSizeOnDisk(), 1234);
}

}  // namespace
}  // namespace brivo
