#pragma once

// The buttons of notifications carried out in place, on the server the notification came
// from, and the failure notices that tell the user nothing left.

#include "core/api/http_client.h"
#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brivo {

class ActionsNotification final {
public:
    ActionsNotification() = delete;
    using Client = std::shared_ptr<HttpClient>;
    using Phrase = std::optional<QString>;  // none: done

    static constexpr std::int64_t kLimitePlanMs = 15000;
    static constexpr int kCoupeReponse = 60;

    // Dispatches the action message (payload, "actionIdentifier", "userText").
    static QCoro::Task<void> surAction(Json message);

    // Hooks of subsystems built elsewhere; unset ones answer as when nothing could be done.
    struct Crochets {
        // Seals and sends a chat reply: conversation, group, hosts (empty: active server), text.
        std::function<QCoro::Task<bool>(std::int64_t, bool, QStringList, QString)> envoyerReponse;
        // The decrypted secrets of a project's launch kind (none when they cannot be read).
        std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(std::int64_t, Client)>
            secretsProjet;
        // Reloads the agents' state soon.
        std::function<void()> relireAgents;
    };
    static Crochets &crochets();

    // What each button asks of the server: none on success, else the sentence to show.
    static QCoro::Task<Phrase> repondreGit(Json message, QString texte, Client client);
    static QCoro::Task<Phrase> agirExploitation(Json message, QString actionId, Client client);
    static QCoro::Task<Phrase> agirPublication(
        Json message, QString actionId, Client client,
        std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(std::int64_t)> secrets);
    static QCoro::Task<Phrase> agirHebergement(Json message, QString actionId, Client client);
    static QCoro::Task<Phrase> enChantier(Json message, Client client);
    static QCoro::Task<Phrase> correctif(Json message, Client client);
    static QCoro::Task<bool> relancer(Json message, Client client);
    static QCoro::Task<bool> repondreDev(Json message, QString actionId, Client client);
    static QCoro::Task<Phrase> validerPlan(Client client, std::optional<std::int64_t> espace,
                                           std::optional<QString> plan,
                                           std::optional<QString> prenom,
                                           std::optional<std::int64_t> tache, bool validable);
    [[nodiscard]] static QString refusAccordIA(const std::optional<QString> &prenom);
    [[nodiscard]] static QString nom(const std::optional<QString> &prenom);
    // The reply as the failure notice quotes it: 60 user-perceived characters at most.
    [[nodiscard]] static QString couper(const QString &texte);
};

}  // namespace brivo
