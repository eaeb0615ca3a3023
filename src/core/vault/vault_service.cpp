#include "core/vault/vault_service.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent/QtConcurrentRun>

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace brivo {

namespace {

struct Etat {
    std::shared_ptr<AuthentificationProprietaire> auth;
    AuthentificationPam::Demande demande;
    QProperty<bool> unlocked{false};
};

Etat &etat()
{
    static Etat e;
    return e;
}

// Answers PAM's password prompts with the one password; other prompts get nothing.
int conversation(int n, const pam_message **messages, pam_response **reponses, void *data)
{
    if (n <= 0 || n > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto *r = static_cast<pam_response *>(std::calloc(size_t(n), sizeof(pam_response)));
    if (!r)
        return PAM_BUF_ERR;
    const char *password = static_cast<const char *>(data);
    for (int i = 0; i < n; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            r[i].resp = strdup(password);
    }
    *reponses = r;
    return PAM_SUCCESS;
}

}  // namespace

bool AuthentificationPam::proprietaire() const { return bool(etat().demande); }

QString AuthentificationPam::utilisateurCourant()
{
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

bool AuthentificationPam::verifierBloquant(const QString &service, const QString &user,
                                           const QString &password)
{
    QByteArray secret = password.toUtf8();
    const QByteArray nom = user.toLocal8Bit();
    const QByteArray svc = service.toLocal8Bit();
    pam_conv conv{conversation, secret.data()};
    pam_handle_t *handle = nullptr;
    bool ok = false;
    if (pam_start(svc.constData(), nom.constData(), &conv, &handle) == PAM_SUCCESS) {
        ok = pam_authenticate(handle, PAM_SILENT) == PAM_SUCCESS
             && pam_acct_mgmt(handle, PAM_SILENT) == PAM_SUCCESS;
        pam_end(handle, PAM_SUCCESS);
    }
    secret.fill('\0');
    return ok;
}

QCoro::Task<bool> AuthentificationPam::verifier(QString raison)
{
    const Demande demande = etat().demande;
    if (!demande)
        co_return false;
    std::optional<QString> password;
    try {
        password = co_await demande(raison);
    } catch (...) {
        co_return false;
    }
    if (!password || password->isEmpty())
        co_return false;
    const QString user = utilisateurCourant();
    if (user.isEmpty())
        co_return false;
    const QString pw = *password;
    // Made outside the co_await (see e2ee_helper.cpp: GCC 12 and lambda temporaries).
    QFuture<bool> check =
        QtConcurrent::run([pw, user]() { return verifierBloquant(kServicePam, user, pw); });
    password->fill(QChar(0));
    const bool ok = co_await check;
    co_return ok;
}

void AuthentificationPam::setDemande(Demande demande) { etat().demande = std::move(demande); }

void VaultService::setAuthentification(std::shared_ptr<AuthentificationProprietaire> auth)
{
    etat().auth = std::move(auth);
}

AuthentificationProprietaire &VaultService::authentification()
{
    Etat &e = etat();
    if (!e.auth)
        e.auth = std::make_shared<AuthentificationPam>();
    return *e.auth;
}

QCoro::Task<VaultAvailability> VaultService::checkAvailability()
{
    try {
        const AuthentificationProprietaire &a = authentification();
        const bool bio = a.biometrie();
        const bool proprietaire = a.proprietaire();
        if (!bio && !proprietaire)
            co_return VaultAvailability::none;
        // No face or fingerprint reader is offered here: the owner's password is the means.
        co_return proprietaire ? VaultAvailability::deviceCredential : VaultAvailability::none;
    } catch (...) {
        co_return VaultAvailability::none;
    }
}

QCoro::Task<bool> VaultService::isAvailable()
{
    const VaultAvailability a = co_await checkAvailability();
    co_return a != VaultAvailability::none;
}

QCoro::Task<bool> VaultService::verifierIdentite(QString reason)
{
    if (!co_await isAvailable())
        co_return false;
    bool ok = false;
    try {
        ok = co_await authentification().verifier(std::move(reason));
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> VaultService::authenticate(QString reason)
{
    const bool ok = co_await verifierIdentite(std::move(reason));
    if (ok)
        etat().unlocked = true;
    co_return ok;
}

bool VaultService::isUnlocked() { return etat().unlocked.value(); }

void VaultService::lock() { etat().unlocked = false; }

QBindable<bool> VaultService::unlockedNotifier() { return QBindable<bool>(&etat().unlocked); }

QString VaultService::biometricLabel(VaultAvailability availability)
{
    switch (availability) {
    case VaultAvailability::faceId: return QStringLiteral("Face ID");
    case VaultAvailability::touchId: return QStringLiteral("Touch ID");
    case VaultAvailability::deviceCredential: return QStringLiteral("Code PIN");
    case VaultAvailability::none: break;
    }
    return QStringLiteral("Biométrie indisponible");
}

QString VaultService::biometricIcon(VaultAvailability availability)
{
    switch (availability) {
    case VaultAvailability::faceId: return QStringLiteral("visage");
    case VaultAvailability::touchId: return QStringLiteral("empreinte");
    case VaultAvailability::deviceCredential: return QStringLiteral("clavier");
    case VaultAvailability::none: break;
    }
    return QStringLiteral("cadenas");
}

}  // namespace brivo
