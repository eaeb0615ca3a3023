#include "runner/instance_unique.h"

#include "core/json/brivo_json.h"
#include "runner/brivo_liens.h"
#include "runner/dossier_prive.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcInstance, "brivo.runner.instance")
// A demand larger than this is not from Runner; it is dropped.
constexpr qint64 kTailleMax = 1024 * 1024;
}  // namespace

DemandeLancement lireArguments(const QStringList &arguments)
{
    DemandeLancement demande;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == BrivoLiens::kSchema) {
            demande.liens.push_back(url);
            continue;
        }
        const QString chemin = url.isValid() && url.isLocalFile() ? url.toLocalFile() : argument;
        const QFileInfo info(chemin);
        if (!chemin.isEmpty() && info.exists() && !info.isDir())
            demande.fichiers << info.absoluteFilePath();
    }
    return demande;
}

InstanceUnique::InstanceUnique(QString dossier, QObject *parent)
    : QObject(parent), dossier_(std::move(dossier))
{
}

InstanceUnique::~InstanceUnique() = default;

QString InstanceUnique::dossierParDefaut()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(base).filePath(QStringLiteral("brivo-runner"));
}

QString InstanceUnique::cheminSocket() const
{
    return QDir(dossier_).filePath(QStringLiteral("instance"));
}

bool InstanceUnique::devenirPrincipale()
{
    if (!rendrePrive(dossier_)) {
        qCWarning(lcInstance) << "dossier de l’instance non privé :" << dossier_;
        return true;  // run alone rather than not at all
    }
    {
        QLocalSocket sonde;
        sonde.connectToServer(cheminSocket());
        if (sonde.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(cheminSocket());  // a socket left by a process that died
    serveur_ = new QLocalServer(this);
    serveur_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!serveur_->listen(cheminSocket())) {
        qCWarning(lcInstance) << "écoute impossible :" << serveur_->errorString();
        return true;
    }
    connect(serveur_, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket *socket = serveur_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { lire(socket); });
        }
    });
    return true;
}

void InstanceUnique::lire(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kTailleMax) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const Json j = parseJson(socket->readLine()).value_or(Json());
    socket->disconnectFromServer();
    if (!j.is_object()) {
        qCWarning(lcInstance) << "demande illisible ignorée";
        return;
    }
    QStringList arguments;
    for (const char *cle : {"fichiers", "liens"})
        if (j.contains(cle) && j[cle].is_array())
            for (const Json &e : j[cle])
                if (e.is_string())
                    arguments << QString::fromStdString(e.get<std::string>());
    emit demandeRecue(lireArguments(arguments));
}

bool InstanceUnique::transmettre(const DemandeLancement &demande, int delaiMs)
{
    QLocalSocket socket;
    socket.connectToServer(cheminSocket());
    if (!socket.waitForConnected(delaiMs))
        return false;
    Json j{{"fichiers", Json::array()}, {"liens", Json::array()}};
    for (const QString &f : demande.fichiers)
        j["fichiers"].push_back(f.toStdString());
    for (const QUrl &l : demande.liens)
        j["liens"].push_back(l.toString(QUrl::FullyEncoded).toStdString());
    socket.write(QByteArray::fromStdString(j.dump()) + '\n');
    return socket.waitForBytesWritten(delaiMs);
}

}  // namespace brivo::runner
