#include "features/editors/natif/boite_envoi_collab.h"

#include "core/crypto/e2ee_helper.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/fichiers_prives.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace brivo::editors {

BoiteEnvoiCollab::BoiteEnvoiCollab(QString dossier, QString serveur, std::int64_t userId)
    : dossier_(std::move(dossier)), serveur_(std::move(serveur)), userId_(userId)
{
}

std::shared_ptr<BoiteEnvoiCollab> BoiteEnvoiCollab::pourSessionActive()
{
    const std::optional<UserModel> &user = AppSession::instance().user();
    if (!user)
        return nullptr;
    const QString racine = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (racine.isEmpty())
        return nullptr;
    return std::make_shared<BoiteEnvoiCollab>(
        racine + QStringLiteral("/editeurs/boite"),
        ActiveServerState::instance().activeServerId().value_or(QStringLiteral("local")), user->id);
}

QString BoiteEnvoiCollab::chemin(const QString &module, const QString &documentId) const
{
    // Names come from the service: only a digest of them names the file.
    const QByteArray cle = serveur_.toUtf8() + '\n' + QByteArray::number(userId_) + '\n'
                           + module.toUtf8() + '\n' + documentId.toUtf8();
    return dossier_ + QLatin1Char('/')
           + QString::fromLatin1(E2eeHelper::sha256(cle).toHex().left(40))
           + QStringLiteral(".boite");
}

bool BoiteEnvoiCollab::garder(const QString &module, const QString &documentId, const Json &scelle)
{
    const QByteArray octets = toBytes(scelle);
    if (octets.size() > kMaxOctets || !creerDossierPrive(QFileInfo(dossier_).path(), dossier_))
        return false;
    return ecrireFichierPrive(chemin(module, documentId), octets);
}

std::optional<Json> BoiteEnvoiCollab::lire(const QString &module, const QString &documentId) const
{
    QFile f(chemin(module, documentId));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxOctets)
        return std::nullopt;
    std::optional<Json> json = parseJson(f.readAll());
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

void BoiteEnvoiCollab::retirer(const QString &module, const QString &documentId)
{
    QFile::remove(chemin(module, documentId));
}

}  // namespace brivo::editors
