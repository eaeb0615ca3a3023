#include "core/transcription/whisper_transcription_service.h"

#include "core/api/shared_pending.h"
#include "core/erreurs/launch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>

namespace brivo {
namespace {

// Streams one GET answer into a file piece by piece; `fin` completes with the error, if any.
struct Telechargeur {
    QFile fichier;
    qint64 recus = 0;
    bool entete = false;
    std::optional<QString> erreur;
    std::function<void(ModelDownloadProgress)> progression;
    std::shared_ptr<SharedPending<bool>> fin = SharedPending<bool>::create();
};

void suivre(QNetworkReply *reply, std::shared_ptr<Telechargeur> t)
{
    const auto lireEntete = [reply, t]() {
        if (t->entete)
            return !t->erreur;
        const QVariant statut = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statut.isValid())
            return false;
        t->entete = true;
        if (statut.toInt() != 200) {
            t->erreur =
                QStringLiteral("Téléchargement du modèle échoué (HTTP %1).").arg(statut.toInt());
            return false;
        }
        if (!t->fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            t->erreur = t->fichier.errorString();
            return false;
        }
        const qint64 longueur = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        t->progression({0, longueur > 0 ? std::optional<qint64>(longueur) : std::nullopt});
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, lireEntete]() {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
            && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull()
            && !lireEntete())
            reply->abort();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, t, lireEntete]() {
        if (!lireEntete()) {
            reply->abort();
            return;
        }
        const QByteArray morceau = reply->readAll();
        if (t->fichier.write(morceau) != morceau.size()) {
            t->erreur = t->fichier.errorString();
            reply->abort();
            return;
        }
        t->recus += morceau.size();
        const qint64 longueur = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        t->progression({t->recus, longueur > 0 ? std::optional<qint64>(longueur) : std::nullopt});
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, t, lireEntete]() {
        if (!t->erreur && reply->error() == QNetworkReply::NoError && lireEntete()) {
            const QByteArray reste = reply->readAll();
            if (t->fichier.write(reste) != reste.size())
                t->erreur = t->fichier.errorString();
            else if (!t->fichier.flush())
                t->erreur = t->fichier.errorString();
        } else if (!t->erreur) {
            t->erreur = reply->errorString();
        }
        if (t->fichier.isOpen())
            t->fichier.close();
        reply->deleteLater();
        t->fin->complete(true);
    });
}

}  // namespace

WhisperTranscriptionService::WhisperTranscriptionService(QString dossier, QString adresse,
                                                         QObject *parent)
    : QObject(parent), dossier_(std::move(dossier)), adresse_(std::move(adresse))
{
}

WhisperTranscriptionService::~WhisperTranscriptionService() = default;

WhisperTranscriptionService &WhisperTranscriptionService::instance()
{
    static WhisperTranscriptionService service(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
        QStringLiteral(BRIVO_MODELE_WHISPER_ADRESSE));
    return service;
}

QString WhisperTranscriptionService::cheminModele() const
{
    return QDir(dossier_).filePath(QStringLiteral("ggml-") + kModele + QStringLiteral(".bin"));
}

void WhisperTranscriptionService::publier(std::optional<ModelDownloadProgress> p)
{
    progression_ = std::move(p);
    emit progressionChanged();
}

QCoro::Task<> WhisperTranscriptionService::ensureReady()
{
    if (!telechargement_) {
        telechargement_ = SharedPending<std::optional<QString>>::create();
        launch(this, telecharger(telechargement_));
    }
    auto issue = telechargement_;
    const std::optional<QString> erreur = co_await issue->wait();
    if (erreur) {
        // The failed download left a clean state; the next call may try again.
        if (telechargement_ == issue)
            telechargement_.reset();
        throw ErreurTranscription(*erreur);
    }
}

QCoro::Task<> WhisperTranscriptionService::telecharger(
    std::shared_ptr<SharedPending<std::optional<QString>>> issue)
{
    const QString modele = cheminModele();
    const QFileInfo info(modele);
    if (info.isFile() && info.size() >= 1) {
        issue->complete(std::nullopt);
        co_return;
    }
    if (QUrl(adresse_).scheme() != u"https" && QUrl(adresse_).scheme() != u"http") {
        issue->complete(kSansAdresse);
        co_return;
    }
    QPointer<WhisperTranscriptionService> self(this);
    const QString partiel = modele + QStringLiteral(".part");
    auto t = std::make_shared<Telechargeur>();
    if (!QDir().mkpath(dossier_)) {
        issue->complete(QStringLiteral("Impossible de créer le dossier du modèle."));
        co_return;
    }
    t->fichier.setFileName(partiel);
    t->progression = [self](ModelDownloadProgress p) {
        if (self)
            self->publier(p);
    };
    auto nam = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest requete{QUrl(adresse_)};
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    suivre(nam->get(requete), t);
    auto fin = t->fin;
    co_await fin->wait();

    std::optional<QString> erreur = t->erreur;
    if (!erreur) {
        QFile::remove(modele);
        if (!QFile::rename(partiel, modele))
            erreur = QStringLiteral("Impossible d’enregistrer le modèle.");
    }
    if (erreur)
        QFile::remove(partiel);
    if (self)
        self->publier(std::nullopt);
    nam.reset();
    issue->complete(erreur);
}

QCoro::Task<QString> WhisperTranscriptionService::transcribe(QString cheminAudio,
                                                             QString /*langue*/)
{
    QPointer<WhisperTranscriptionService> self(this);
    co_await ensureReady();
    if (!self)
        throw ErreurTranscription(kSansMoteur);
    std::shared_ptr<MoteurTranscription> moteur = moteur_;
    if (!moteur)
        throw ErreurTranscription(kSansMoteur);
    QString modele = cheminModele();
    QString langue = QStringLiteral("fr");
    const QString texte =
        (co_await moteur->transcrire(std::move(modele), std::move(cheminAudio), std::move(langue)))
            .trimmed();
    if (texte.isEmpty())
        throw ErreurTranscription(kTranscriptionVide);
    co_return texte;
}

qint64 WhisperTranscriptionService::modelsSizeOnDisk() const
{
    const QDir dossier(dossier_);
    if (!dossier.exists())
        return 0;
    qint64 total = 0;
    const QFileInfoList entrees = dossier.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entrees) {
        const QString nom = e.fileName();
        if (!nom.startsWith(QLatin1String("ggml-")) || e.isSymLink())
            continue;
        if (e.isFile()
            && (nom.endsWith(QLatin1String(".bin")) || nom.endsWith(QLatin1String(".bin.part")))) {
            total += e.size();
        } else if (e.isDir() && nom.endsWith(QLatin1String(".mlmodelc"))) {
            QDirIterator it(e.filePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                total += it.fileInfo().size();
            }
        }
    }
    return total;
}

}  // namespace brivo
