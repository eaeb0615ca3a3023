#pragma once

#include "app/liens_systeme.h"
#include "features/contrat/crochets_app.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace brivo {

class UserModel;

// Performs the desktop's quick actions ("/action/<gesture>?...") once the app can show them.
class ActionsSysteme final {
public:
    ActionsSysteme() = delete;

    static constexpr std::int64_t kAttenteConversationsMs = 500;
    static constexpr int kAttentesConversations = 6;

    // Runs the action now (not awaited), or keeps it as the router's pending location.
    static void executer(const QString &location);
    // The action itself, for a shown context and a signed-in user.
    static QCoro::Task<void> jouer(QWidget *contexte, UserModel user, ActionSysteme action);

    // The screens and services of other subsystems (in the app's hook slots); an unset one
    // falls back to the module's page through the router.
    using Cibles = CiblesActions;
    static Cibles &cibles();
};

}  // namespace brivo
