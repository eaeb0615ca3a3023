#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/bureau/etat_instantane.h"
#include "core/json/brivo_json.h"
#include "core/services/clock.h"

namespace brivo {

// App's side of "brivo/systeme": the links the shell opened before the app was ready, and the
// search items of the signed-in user, sent in batches under the user's domain and cleared on
// user change, sign-out and server removal.
class SystemeApple final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/systeme");
    static constexpr std::int64_t kAttenteIndexMs = 2000;
    static constexpr std::size_t kLotMax = 200;
    static constexpr std::int64_t kAttenteEcritureMs = 800;
    // A calendar agenda newer than this stays over the home's day overview.
    static constexpr std::int64_t kAgendaFraisS = 1800;

    static SystemeApple &instance();

    // Where incoming links go (the router's link opening) and where the active host comes from.
    void setOuvrirLien(std::function<void(const QUrl &)> ouvrir);
    void setHoteActif(std::function<std::optional<QString>()> hote);

    // Once at start: listens to the session, installs the handler, says "pret" and collects the
    // pending link.
    QCoro::Task<> demarrer();
    // Rows read from a REST resource.
    void surLignes(const QString &ressource, const Json &lignes);
    // Search items to send (appointments, tasks, records).
    void indexerBloc(const Json &items);
    QCoro::Task<> indexerMaintenant();
    // Feeders of the home snapshot: a home load (with its raw JSON), the calendar's upcoming
    // groups, the chat engine's unread conversations.
    void surAccueil(const TableauAccueil &accueil, const Json &brut);
    void surProchains(const std::vector<GroupeProchains> &groupes);
    void surConversations(const std::vector<NonLuSysteme> &nonLus, std::int64_t total);
    // Writes the snapshot now (the feeders write 800 ms after the last update).
    QCoro::Task<> ecrireMaintenant();
    [[nodiscard]] const std::optional<EtatInstantane> &etat() const { return etat_; }
    QCoro::Task<> oublierSession();
    QCoro::Task<> oublierInstance(QString hote);
    QCoro::Task<> oublierTout();

    [[nodiscard]] std::size_t enAttente() const { return attente_.size(); }
    // Back to the start state (tests).
    void reinitialiser();

private:
    SystemeApple() = default;
    [[nodiscard]] std::optional<QString> hote() const;
    void surSession();
    EtatInstantane *etatCourant();
    void planifierEcriture();
    QCoro::Task<> appeler(QString methode, std::optional<Json> argument);
    QCoro::Task<> effacer();
    // Search items of the domain (null: every item of the app).
    QCoro::Task<> vider(Json domaine);
    QCoro::Task<> effacerPuisVider(Json domaine);

    std::function<void(const QUrl &)> ouvrirLien_;
    std::function<std::optional<QString>()> hoteActif_;
    std::vector<std::pair<QString, Json>> attente_;  // by link, in insertion order
    Timer minuterie_;
    Timer ecriture_;
    std::optional<EtatInstantane> etat_;
    // Whose items were sent last: host and user id.
    std::optional<std::pair<QString, std::int64_t>> proprietaire_;
    bool ecoute_ = false;
};

}  // namespace brivo
