#pragma once

#include "app/liens_systeme.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace brivo {

class UserModel;

// One conversation of the chat store, as the "message" gesture looks for it.
struct ConversationResume {
    QString nom;
    std::int64_t id = 0;
    bool groupe = false;
    bool archivee = false;
};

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

    // The screens and services of other subsystems; an unset one falls back to the module's
    // page through the router.
    struct Cibles {
        using Ouvrir = std::function<QCoro::Task<void>(QWidget *, QString texte)>;
        Ouvrir assistantDevis, factureDirecte, nouvelleTache, evenementIA, nouvelEvenement, contactIA;
        // The global search with a query.
        Ouvrir recherche;
        // The quick task sheet: true when it made a card.
        std::function<QCoro::Task<bool>(QWidget *)> tacheRapide;
        // The chat store's summaries, in its order, and a draft saved for one of them.
        std::function<std::vector<ConversationResume>()> conversations;
        std::function<QCoro::Task<void>(ConversationResume, QString)> brouillon;
        // Asks the conversation list to open its new-conversation chooser.
        std::function<void()> nouvelleConversation;
        // Sends a scanned PDF to the user's drive; the number of files sent.
        std::function<QCoro::Task<int>(QByteArray, QString nom)> envoyerVersDrive;
    };
    static Cibles &cibles();
};

}  // namespace brivo
