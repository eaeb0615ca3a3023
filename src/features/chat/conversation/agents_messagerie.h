#pragma once

// The agents' side of the messaging: the agent rows, the agents named with "@" in a text, the
// mention sent to the service, and the agents' answers posted sealed into the user's
// conversations. An answer goes only into a conversation the engine knows and can send to;
// any other is released for another device.

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <QColor>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace brivo::chat {
class ChatRoom;
}

namespace brivo::conversation {

struct AgentLigne {
    QString cle;
    QString prenom;
    QString metier;
    std::int64_t nonLus = 0;
    QString etat;
    std::optional<QColor> teinte;

    [[nodiscard]] static std::optional<AgentLigne> depuis(const Json &row);
};

class AgentsMessagerie final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxNommes = 2;
    static constexpr int kMaxSuggestions = 6;
    static constexpr int kMaxContexte = 20;
    static constexpr std::int64_t kRelireMs = 600;

    static AgentsMessagerie &instance();

    QCoro::Task<void> demarrer();
    void arreter();
    QCoro::Task<void> relire();
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] const std::vector<AgentLigne> &agents() const { return agents_; }
    [[nodiscard]] std::int64_t nonLusTotal() const { return nonLusTotal_; }

    [[nodiscard]] const AgentLigne *agentDuMot(const QString &word) const;
    [[nodiscard]] std::vector<const AgentLigne *> agentsNommes(const QString &text) const;
    [[nodiscard]] std::vector<const AgentLigne *> suggestions(const QString &prefix) const;
    [[nodiscard]] std::optional<QColor> teinte(const QString &cle) const;
    // Asks every agent named in the text to answer; the toast text, or none.
    QCoro::Task<std::optional<QString>> surEnvoi(std::shared_ptr<chat::ChatRoom> room,
                                                 QString text);
    // Posts the answers waiting for this user; the number posted.
    QCoro::Task<int> posterReponses();
    QCoro::Task<void> marquerLu(QString cle);

    [[nodiscard]] static QString plat(const QString &text);

signals:
    void agentsChanged();

private:
    AgentsMessagerie() = default;
    void surTrame(const Json &frame);
    void recompter();

    std::vector<AgentLigne> agents_;
    std::int64_t nonLusTotal_ = 0;
    bool started_ = false;
    bool posting_ = false;
    int generation_ = 0;
    QMetaObject::Connection sub_;
    Timer relecture_;
};

}  // namespace brivo::conversation
