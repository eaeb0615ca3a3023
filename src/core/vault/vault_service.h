#pragma once

// The owner's authentication on this computer: what it offers, its label, the prompt, and
// whether the owner authenticated since the last lock.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QProperty>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brivo {

enum class VaultAvailability { faceId, touchId, deviceCredential, none };

// How the owner proves who they are. The default asks PAM (the account's own password, read
// by the prompt the UI installs); tests install a fake.
class AuthentificationProprietaire {
public:
    virtual ~AuthentificationProprietaire() = default;
    // Whether biometrics can be evaluated now (never on this system by default).
    [[nodiscard]] virtual bool biometrie() const = 0;
    // Whether the owner can be authenticated at all.
    [[nodiscard]] virtual bool proprietaire() const = 0;
    // Runs the prompt with that reason; true when the owner authenticated. Never throws.
    virtual QCoro::Task<bool> verifier(QString raison) = 0;
};

// PAM: the account's password, checked by the system's own helper for the user running the
// app. Available when a prompt is installed.
class AuthentificationPam final : public AuthentificationProprietaire {
public:
    // Asks the owner's password with a reason; nothing when cancelled.
    using Demande = std::function<QCoro::Task<std::optional<QString>>(QString raison)>;
    static inline const QString kServicePam = QStringLiteral("brivo");

    [[nodiscard]] bool biometrie() const override { return false; }
    [[nodiscard]] bool proprietaire() const override;
    QCoro::Task<bool> verifier(QString raison) override;

    static void setDemande(Demande demande);
    // The blocking check of a password for a user (run off the UI thread).
    [[nodiscard]] static bool verifierBloquant(const QString &service, const QString &user,
                                               const QString &password);
    [[nodiscard]] static QString utilisateurCourant();
};

class VaultService final {
public:
    VaultService() = delete;

    [[nodiscard]] static QCoro::Task<VaultAvailability> checkAvailability();
    [[nodiscard]] static QCoro::Task<bool> isAvailable();
    // Shows the prompt; false without one, on failure and on cancellation. Never throws.
    [[nodiscard]] static QCoro::Task<bool> verifierIdentite(QString reason);
    // verifierIdentite, and on success the owner counts as authenticated until lock().
    [[nodiscard]] static QCoro::Task<bool> authenticate(QString reason);
    [[nodiscard]] static bool isUnlocked();
    static void lock();
    [[nodiscard]] static QBindable<bool> unlockedNotifier();

    [[nodiscard]] static QString biometricLabel(VaultAvailability availability);
    // The name of the design system's glyph of an availability.
    [[nodiscard]] static QString biometricIcon(VaultAvailability availability);

    // The authentication in use (PAM unless a test installed another).
    static void setAuthentification(std::shared_ptr<AuthentificationProprietaire> auth);
    [[nodiscard]] static AuthentificationProprietaire &authentification();
};

}  // namespace brivo
