#pragma once

// Opening the signed-in user's session, the start of the user's live services, and the
// background hooks of mobile platforms, which answer without effect on this platform.

#include "core/session/user_model.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace brivo {

// Reopens the user's end-to-end keys (keychain, else the kept password), publishes the user,
// records the server's last use and starts the live services. Keychain and live-service
// failures propagate; keys that stay locked do not stop the opening.
QCoro::Task<void> ouvrirSessionActive(UserModel user);

// Starts the live services of the signed-in user in order: the steps registered before the
// realtime socket (push registration), the realtime socket, the background hooks, then the
// steps registered after it (calls, unread counter, uploads). Failures propagate.
QCoro::Task<void> bootstrapNotificationsForUser();

class DemarrageServices final {
public:
    using Etape = std::function<QCoro::Task<void>()>;
    static void avantSocket(Etape etape) { etapes().avant.push_back(std::move(etape)); }
    static void apresSocket(Etape etape) { etapes().apres.push_back(std::move(etape)); }
    static void effacer() { etapes() = {}; }  // tests

private:
    friend QCoro::Task<void> bootstrapNotificationsForUser();
    struct Etapes {
        std::vector<Etape> avant;
        std::vector<Etape> apres;
    };
    static Etapes &etapes();
};

// The realtime service a mobile platform keeps alive without a screen: nothing to do here.
class TempsReelAndroid final {
public:
    static QCoro::Task<void> demarrer() { co_return; }
    static QCoro::Task<void> restaurerSiSansEcran() { co_return; }
    static QCoro::Task<bool> avantPartageEcran() { co_return true; }
};

// The registry of per-server listeners of mobile platforms: creating it has no effect here.
class EcouteEspaces final {
public:
    static EcouteEspaces &instance();

private:
    EcouteEspaces() = default;
};

// The upload activity reporter of mobile platforms: only the instance exists here.
class ActiviteEnvoi final {
public:
    static void demarrer() { instance(); }
    static ActiviteEnvoi &instance();

private:
    ActiviteEnvoi() = default;
};

}  // namespace brivo
