#include "runner/moteur_ia.h"

#include "core/json/brivo_json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcMoteur, "brivo.runner.moteur")
constexpr qint64 kReponseMax = 64 * 1024;

ChannelMap etat(const char *e, std::optional<int> port = {}, const QString &message = {})
{
    ChannelMap m{{QStringLiteral("etat"), QString::fromLatin1(e)}};
    if (port)
        m.insert(QStringLiteral("port"), *port);
    if (!message.isEmpty())
        m.insert(QStringLiteral("message"), message);
    return m;
}
}  // namespace

MoteurIA &MoteurIA::partage()
{
    static MoteurIA *moteur = new MoteurIA;  // lives until the process ends
    return *moteur;
}

MoteurIA::MoteurIA()
{
    travail_ = new QObject;
    travail_->moveToThread(&fil_);
    fil_.setObjectName(QStringLiteral("moteur-ia"));
    fil_.start();
}

MoteurIA::~MoteurIA()
{
    arreter();
    QMetaObject::invokeMethod(
        travail_, [t = travail_]() { delete t; }, Qt::BlockingQueuedConnection);
    fil_.quit();
    fil_.wait();
}

bool MoteurIA::processusEnCours() const
{
    QMutexLocker l(&verrou_);
    return processus_ && processus_->state() != QProcess::NotRunning;
}

qint64 MoteurIA::pid() const
{
    QMutexLocker l(&verrou_);
    return processus_ ? processus_->processId() : 0;
}

void MoteurIA::demarrer(std::function<void(ChannelMap)> fini)
{
    QObject *contexte = QCoreApplication::instance();
    QMetaObject::invokeMethod(travail_, [this, fini = std::move(fini), contexte]() mutable {
        ChannelMap m = demarrerSurLaFile();
        QMetaObject::invokeMethod(
            contexte, [fini = std::move(fini), m = std::move(m)]() { fini(m); },
            Qt::QueuedConnection);
    });
}

void MoteurIA::arreter()
{
    arretVoulu_ = true;
    {
        QMutexLocker l(&verrou_);
        reveil_.wakeAll();  // a waiting status request gives up at once
    }
    if (QThread::currentThread() == &fil_)
        arreterSurLaFile();
    else
        QMetaObject::invokeMethod(
            travail_, [this]() { arreterSurLaFile(); }, Qt::BlockingQueuedConnection);
}

bool MoteurIA::dormir(int ms)
{
    QMutexLocker l(&verrou_);
    if (arretVoulu_)
        return false;
    reveil_.wait(&verrou_, QDeadlineTimer(ms));
    return !arretVoulu_;
}

std::optional<QString> MoteurIA::binaire() const
{
    QStringList candidats;
    if (!programme_.isEmpty())
        candidats << programme_;
    if (const QString reglage = QSettings().value(kCleChemin).toString(); !reglage.isEmpty())
        candidats << reglage;
    candidats << QStringLiteral("/usr/local/bin/ollama") << QStringLiteral("/usr/bin/ollama")
              << QDir::home().filePath(QStringLiteral(".local/bin/ollama"));
    for (const QString &c : candidats) {
        const QFileInfo f(c);
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    return std::nullopt;
}

QString MoteurIA::dossierSupport()
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                      + QStringLiteral("/MoteurIA");
    QDir().mkpath(d);
    return d;
}

QString MoteurIA::dossierModeles()
{
    const QString partages = QDir::home().filePath(QStringLiteral(".ollama/models"));
    if (QFileInfo(partages + QStringLiteral("/manifests")).isDir())
        return partages;
    const QString d = dossierSupport() + QStringLiteral("/modeles");
    QDir().mkpath(d);
    return d;
}

bool MoteurIA::repond(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!s.waitForConnected(1000))
        return false;
    s.write("GET /api/version HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    const QDeadlineTimer limite(2000);
    QByteArray reponse;
    while (reponse.size() <= kReponseMax && !limite.hasExpired()) {
        if (s.bytesAvailable() == 0
            && !s.waitForReadyRead(int(std::max<qint64>(1, limite.remainingTime()))))
            break;  // closed (HTTP/1.0 ends the answer so) or silent
        reponse += s.read(kReponseMax + 1 - reponse.size());
    }
    if (reponse.size() > kReponseMax)
        return false;
    const qsizetype fin = reponse.indexOf("\r\n\r\n");
    if (fin < 0)
        return false;
    const QList<QByteArray> ligne = reponse.left(reponse.indexOf("\r\n")).split(' ');
    if (ligne.size() < 2 || ligne[1] != "200")
        return false;
    const std::optional<Json> corps = parseJson(reponse.mid(fin + 4));
    return corps && corps->is_object() && corps->contains("version");
}

bool MoteurIA::libre(int port)
{
    QTcpServer essai;
    const bool ok = essai.listen(QHostAddress::LocalHost, quint16(port));
    essai.close();
    return ok;
}

std::optional<uint> MoteurIA::proprietaireDans(const QByteArray &table, quint16 port)
{
    const QByteArray cherche = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &ligne : table.split('\n')) {
        const QList<QByteArray> c = ligne.simplified().split(' ');
        // sl local remote st tx:rx tr:when retrnsmt uid ...
        if (c.size() < 8 || !c[1].endsWith(cherche) || c[3] != "0A")
            continue;
        bool ok = false;
        const uint uid = c[7].toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

std::optional<uint> MoteurIA::proprietairePort(quint16 port)
{
    for (const char *chemin : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(chemin));
        if (f.open(QIODevice::ReadOnly))
            if (const std::optional<uint> uid = proprietaireDans(f.readAll(), port))
                return uid;
    }
    return std::nullopt;
}

std::optional<QString> MoteurIA::lancer(const QString &programme, int port)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(port));
    env.insert(QStringLiteral("OLLAMA_MODELS"), dossierModeles());
    env.insert(QStringLiteral("OLLAMA_FLASH_ATTENTION"), QStringLiteral("1"));
    env.insert(QStringLiteral("OLLAMA_KV_CACHE_TYPE"), QStringLiteral("q8_0"));
    env.insert(QStringLiteral("OLLAMA_NUM_PARALLEL"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(dossierSupport());
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(dossierSupport() + QStringLiteral("/moteur.log"), QIODevice::Truncate);
    p->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(p, &QProcess::finished, travail_,
                     [this, p, port, programme]() { termine(p, port, programme); });
    p->start(programme, {QStringLiteral("serve")});
    if (!p->waitForStarted(5000)) {
        const QString erreur = p->errorString();
        delete p;
        return erreur;
    }
    QMutexLocker l(&verrou_);
    processus_ = p;
    return std::nullopt;
}

bool MoteurIA::attendre(int port)
{
    const QDeadlineTimer limite(kAttenteMs);
    while (!limite.hasExpired() && !arretVoulu_) {
        if (repond(port))
            return true;
        QProcess *p = nullptr;
        {
            QMutexLocker l(&verrou_);
            p = processus_;
        }
        // The held process's end is seen while waiting for it.
        if (p && (p->state() == QProcess::NotRunning || p->waitForFinished(kSondeMs)))
            return false;
        if (!p && !dormir(kSondeMs))
            return false;
    }
    return false;
}

ChannelMap MoteurIA::demarrerSurLaFile()
{
    arretVoulu_ = false;
    if (!processusEnCours())
        relancesDAffilee_ = 0;
    if (port_ && repond(*port_))
        return etat("pret", port_);
    if (processusEnCours() && port_) {
        if (attendre(*port_))
            return etat("pret", port_);
        return etat("echec", port_, QStringLiteral("Le moteur IA ne répond pas."));
    }
    const std::optional<QString> programme = binaire();
    if (!programme)
        return etat("absent", {},
                    QStringLiteral("Le moteur IA n'est pas inclus dans cette version de l'app."));
    for (int p = premierPort_; p < premierPort_ + kNombrePorts; ++p) {
        if (repond(p)) {
            // A server of this user's is adopted; one of another user's is never trusted.
            if (proprietairePort(quint16(p)) == uint(geteuid())) {
                port_ = p;
                return etat("pret", p);
            }
            qCInfo(lcMoteur) << "port" << p << ": serveur d’un autre utilisateur, ignoré";
            continue;
        }
        if (!libre(p))
            continue;
        if (const std::optional<QString> erreur = lancer(*programme, p))
            return etat("echec", {},
                        QStringLiteral("Le moteur IA n'a pas pu démarrer (") + *erreur
                            + QStringLiteral(")."));
        port_ = p;
        if (attendre(p)) {
            relancesDAffilee_ = 0;
            return etat("pret", p);
        }
        return etat("echec", p, QStringLiteral("Le moteur IA a démarré sans répondre."));
    }
    return etat("echec", {}, QStringLiteral("Aucun port local disponible pour le moteur IA."));
}

void MoteurIA::termine(QProcess *fin, int port, QString programme)
{
    {
        QMutexLocker l(&verrou_);
        if (processus_ != fin) {
            fin->deleteLater();
            return;
        }
        processus_ = nullptr;
    }
    fin->deleteLater();
    if (arretVoulu_)
        return;
    if (++relancesDAffilee_ > kRelancesMax) {
        port_.reset();
        return;
    }
    QTimer::singleShot(relanceMs_ * relancesDAffilee_, travail_, [this, port, programme]() {
        if (arretVoulu_ || processusEnCours())
            return;
        if (lancer(programme, port))
            return;  // a failed restart is not reported
        if (attendre(port))
            relancesDAffilee_ = 0;
    });
}

void MoteurIA::arreterSurLaFile()
{
    arretVoulu_ = true;
    QProcess *p = nullptr;
    {
        QMutexLocker l(&verrou_);
        p = processus_;
    }
    if (!p || p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(kGraceArretMs)) {
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(500);
    }
}

}  // namespace brivo::runner
