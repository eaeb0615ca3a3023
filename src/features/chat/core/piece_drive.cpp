#include "features/chat/core/piece_drive.h"

#include "core/crypto/e2ee_key_service.h"
#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_db.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_time.h"

#include "core/storage/fichiers_prives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace brivo::chat {

namespace {

std::shared_ptr<DriveService> &serviceCourant()
{
    static std::shared_ptr<DriveService> s = std::make_shared<DriveServiceChiffre>();
    return s;
}

QString texte(const Json &o, const char *key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

std::int64_t entier(const Json &o, const char *key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

[[noreturn]] void echecDrive(const QString &code, const QString &message)
{
    throw BrivoApiError(-1, code, message);
}

}  // namespace

std::optional<DriveFile> DriveFile::fromJson(const Json &o)
{
    if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer())
        return std::nullopt;
    DriveFile f;
    f.id = o["id"].get<std::int64_t>();
    f.mime = texte(o, "mime_type");
    f.size = entier(o, "size");
    f.encryptedKey = texte(o, "encrypted_key");
    f.keyNonce = texte(o, "file_key_nonce");
    f.encryptedName = texte(o, "encrypted_name");
    f.nameNonce = texte(o, "name_nonce");
    f.name = E2eeKeyService::decryptNameDmk(f.encryptedName, f.nameNonce).value_or(QString());
    return f;
}

std::optional<DriveUser> DriveUser::fromJson(const Json &o)
{
    if (!o.is_object() || !o.contains("id") || !o["id"].is_number_integer())
        return std::nullopt;
    DriveUser u;
    u.id = o["id"].get<std::int64_t>();
    u.email = texte(o, "email");
    u.displayName = texte(o, "display_name");
    u.publicKey = texte(o, "public_key");
    u.hasCrypto = o.value("has_crypto", false) == true;
    return u;
}

PlaceInsuffisanteErreur::PlaceInsuffisanteErreur(std::int64_t m, std::int64_t l, std::int64_t q,
                                                 std::int64_t c)
    : manque(m), libre(l), quota(q), corbeille(c)
{
}

DriveService &DriveService::instance() { return *serviceCourant(); }

void DriveService::setInstance(std::shared_ptr<DriveService> service)
{
    serviceCourant() = service ? std::move(service) : std::make_shared<DriveServiceChiffre>();
}

// --- the service's drive ---

QCoro::Task<std::optional<std::int64_t>> DriveServiceChiffre::televerserFichier(
    QString path, QString name, std::optional<std::int64_t> folder, QString mime,
    std::function<void(double)> progres)
{
    if (!E2eeKeyService::isUnlocked())
        echecDrive(QStringLiteral("drive"), QStringLiteral("Clé de chiffrement verrouillée."));
    if (QFileInfo(path).size() > kMaxFichier)
        echecDrive(QStringLiteral("drive"), QStringLiteral("Fichier trop volumineux."));
    const NouvelleCleFichier cle = E2eeKeyService::nouvelleCleFichier(name);
    const QByteArray key(cle.fileKey.view().data(), cle.fileKey.view().size());
    auto future = QtConcurrent::run([path, key]() -> std::optional<EncryptedFile> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFichier)
            return std::nullopt;
        return ChatCrypto::encryptFileWith(f.readAll(), key, ChatCrypto::randomBytes(12));
    });
    const std::optional<EncryptedFile> sealed = co_await future;
    if (!sealed)
        echecDrive(QStringLiteral("drive"), QStringLiteral("Fichier illisible."));
    MultipartForm form;
    form.addField(QStringLiteral("encrypted_name"), cle.encryptedName);
    form.addField(QStringLiteral("name_nonce"), cle.nameNonce);
    form.addField(QStringLiteral("encrypted_key"), cle.encryptedKey);
    form.addField(QStringLiteral("file_key_nonce"), cle.fileKeyNonce);
    form.addField(QStringLiteral("iv"), QString::fromLatin1(sealed->iv.toBase64()));
    form.addField(QStringLiteral("mime_type"), mime);
    if (folder)
        form.addField(QStringLiteral("folder"), QString::number(*folder));
    form.addFile(QStringLiteral("file"), QStringLiteral("blob"), "application/octet-stream",
                 sealed->data);
    HttpRequest req;
    req.method = "POST";
    req.path = QStringLiteral("/drive/files/");
    req.body = std::move(form);
    req.receiveTimeoutMs = 300000;
    if (progres)
        progres(0.0);
    HttpResponse r;
    try {
        r = co_await chatClient()->fetch(std::move(req));
    } catch (const HttpError &e) {
        if (e.status() == 507 && e.response() && e.response()->json) {
            const Json &b = *e.response()->json;
            throw PlaceInsuffisanteErreur(entier(b, "manque"), entier(b, "libre"),
                                          entier(b, "quota"), entier(b, "corbeille"));
        }
        throw;
    }
    if (progres)
        progres(1.0);
    const Json answer = r.json.value_or(Json());
    if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_number_integer())
        co_return std::nullopt;
    co_return answer["id"].get<std::int64_t>();
}

QCoro::Task<std::vector<DriveUser>> DriveServiceChiffre::collegues(std::int64_t myId)
{
    const Json list = co_await chatGet(QStringLiteral("/drive/users/"));
    std::vector<DriveUser> out;
    if (list.is_array())
        for (const Json &e : list)
            if (auto u = DriveUser::fromJson(e); u && u->id != myId)
                out.push_back(*u);
    co_return out;
}

QCoro::Task<DriveFile> DriveServiceChiffre::fichier(std::int64_t id)
{
    const Json answer = co_await chatGet(QStringLiteral("/drive/files/%1/").arg(id));
    const auto f = DriveFile::fromJson(answer);
    if (!f)
        echecDrive(QStringLiteral("drive"), QStringLiteral("Fichier du Drive illisible."));
    co_return *f;
}

QCoro::Task<void> DriveServiceChiffre::partagerFichier(DriveFile file, QString name,
                                                       DriveUser colleague)
{
    if (!colleague.canReceive())
        echecDrive(QStringLiteral("sans_cle"),
                   QStringLiteral("Ce collaborateur n’a pas encore de clé de chiffrement."));
    const auto key = E2eeKeyService::reEncryptFileKeyForUser(file.encryptedKey, file.keyNonce,
                                                             colleague.publicKey);
    const auto sealedName = E2eeKeyService::encryptNameForUser(name, colleague.publicKey);
    if (!key || !sealedName)
        echecDrive(QStringLiteral("illisible"),
                   QStringLiteral("Impossible de chiffrer pour ce destinataire."));
    Json body = {{"recipient_id", colleague.id}};
    for (const Json *part : {&*key, &*sealedName})
        for (auto it = part->begin(); it != part->end(); ++it)
            body[it.key()] = it.value();
    co_await chatPost(QStringLiteral("/drive/files/%1/share/").arg(file.id), std::move(body));
}

// --- deposit and sharing ---

QCoro::Task<Depot> PieceDrive::deposer(QString path, std::optional<std::int64_t> fileId,
                                       std::vector<std::int64_t> recipients, QString mime,
                                       std::int64_t myId, QString name,
                                       std::function<void(std::int64_t)> surDepot,
                                       std::function<void(double)> progres)
{
    DriveService &drive = DriveService::instance();
    if (!fileId) {
        const auto id = co_await drive.televerserFichier(path, name, std::nullopt, mime, progres);
        if (!id)
            echecDrive(QStringLiteral("drive"), kSansId);
        fileId = *id;
        if (surDepot)
            surDepot(*id);
        CopieEnvoi::liberer(path);
    }
    if (progres)
        progres(1.0);
    std::vector<std::int64_t> others;
    for (std::int64_t r : recipients)
        if (r != myId && std::find(others.begin(), others.end(), r) == others.end())
            others.push_back(r);
    if (others.empty())
        co_return Depot{*fileId, 0};
    DriveFile file;
    std::vector<DriveUser> colleagues;
    try {
        file = co_await drive.fichier(*fileId);
        colleagues = co_await drive.collegues(myId);
    } catch (const BrivoApiError &) {
        throw;
    } catch (...) {
        throw BrivoApiError::from(std::current_exception());
    }
    int sansCle = 0;
    for (std::int64_t r : others) {
        const auto it = std::find_if(colleagues.begin(), colleagues.end(),
                                     [r](const DriveUser &u) { return u.id == r; });
        if (it != colleagues.end() && it->canReceive())
            co_await drive.partagerFichier(file, name, *it);
        else
            ++sansCle;
    }
    co_return Depot{*fileId, sansCle};
}

QString PieceDrive::_taille(std::int64_t n)
{
    if (n >= 1073741824)
        return QString::number(double(n) / 1073741824.0, 'f', 1) + QStringLiteral(" Go");
    if (n < 1048576)
        return QString::number(std::int64_t(std::ceil(double(n) / 1024.0))) + QStringLiteral(" Ko");
    return QString::number(std::int64_t(std::ceil(double(n) / 1048576.0))) + QStringLiteral(" Mo");
}

QString PieceDrive::messageErreur(std::exception_ptr error, const QString &name)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlaceInsuffisanteErreur &e) {
        QString text = QStringLiteral("Pas assez de place dans le stockage de ton espace pour « ")
                       + name + QStringLiteral(" »");
        if (e.manque >= 1)
            text += QStringLiteral(" (il manque ") + _taille(e.manque) + u')';
        return text
               + QStringLiteral(
                   ". Vide la corbeille du Drive ou demande plus de stockage au "
                   "gérant.");
    } catch (...) {
        const BrivoApiError e = BrivoApiError::from(std::current_exception());
        if (e.code() == QLatin1String("annule"))
            return QStringLiteral("Envoi de « ") + name + QStringLiteral(" » annulé.");
        return QStringLiteral("Envoi de « ") + name
               + QStringLiteral(" » vers le Drive impossible : ") + e.message();
    }
}

// --- send copies ---

QString CopieEnvoi::dossier() { return ChatDb::racine() + QStringLiteral("/envois_drive"); }

QString CopieEnvoi::nouveauChemin(const QString &name)
{
    if (!creerDossierPrive(ChatDb::racine(), dossier()))
        return {};
    QString safe = name;
    safe.replace(u'/', u'_').replace(u'\\', u'_').replace(u':', u'_');
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("fichier");
    // Distinct within one run even within one microsecond.
    static std::int64_t last = 0;
    std::int64_t us = ChatTime::now().us;
    if (us <= last)
        us = last + 1;
    last = us;
    return dossier() + u'/' + QString::number(us) + u'_' + safe;
}

QCoro::Task<QString> CopieEnvoi::garder(QString source, QString name)
{
    const QString target = nouveauChemin(name);
    if (target.isEmpty())
        co_return QString();
    auto future = QtConcurrent::run([source, target]() {
        if (!QFile::copy(source, target))
            return QString();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    });
    co_return co_await future;
}

void CopieEnvoi::liberer(const QString &path)
{
    const QString folder = QFileInfo(dossier()).canonicalFilePath();
    const QFileInfo info(path);
    // The file's folder, resolved, must be the copies folder itself; a link is not followed.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent != folder || info.fileName().isEmpty()
        || info.fileName() == QLatin1String("..") || info.fileName() == QLatin1String("."))
        return;
    QFile::remove(info.absolutePath() + u'/' + info.fileName());
}

}  // namespace brivo::chat
