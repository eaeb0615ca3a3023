#pragma once

// The live collaboration session of one open document: its websocket, sealed updates and
// snapshots, presence, the synchronisation state shown by the frame, and reconnection with
// back-off. Every update leaves sealed with the document's content key.

#include "core/crypto/secret_bytes.h"
#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QWebSocket;

namespace brivo {
class YDoc;
enum class EtatCycleDeVie;
}  // namespace brivo

namespace brivo::editors {

class BoiteEnvoiCollab;

enum class EtatSynchro { connexion, synchronisation, enregistre, reconnexion, horsLigne };

// One remote participant: the presence state received for it.
struct Collaborateur {
    Json etat = Json::object();
    Json utilisateur = Json::object();
    QString nom;
    QString email;

    [[nodiscard]] static Collaborateur depuis(const Json &etat);
};

// "#24B4B1" … : the avatar colour of a text key (an e-mail).
[[nodiscard]] QString couleurAvatar(const QString &cle);

// The socket address of a document: "ws(s)://host/ws/<module>/<id>/?token=<token>".
[[nodiscard]] QString adresseSocket(const QString &baseUrl, const QString &module,
                                    const QString &documentId, const QString &token);

// Merges updates into one through the engine.
[[nodiscard]] QByteArray fusionnerMisesAJour(const QList<QByteArray> &updates);

class SessionCollab final : public QObject {
    Q_OBJECT
public:
    struct Reglages {
        std::int64_t delaiEnvoiMs = 30;
        std::int64_t intervallePresenceMs = 100;
    };
    static constexpr std::int64_t kDelaiConnexionMs = 20000;
    static constexpr std::int64_t kKeepAliveMs = 10000;
    static constexpr int kFlushesParInstantane = 50;
    // Largest frame accepted from the service.
    static constexpr qint64 kMaxTrame = 64 * 1024 * 1024;

    SessionCollab(SecretBytes cle, YDoc *doc, QString module, bool peutEcrire, QString documentId,
                  Reglages reglages, QObject *parent = nullptr);
    SessionCollab(SecretBytes cle, YDoc *doc, QString module, bool peutEcrire, QString documentId,
                  QObject *parent = nullptr)
        : SessionCollab(std::move(cle), doc, std::move(module), peutEcrire, std::move(documentId),
                        Reglages{}, parent)
    {
    }
    ~SessionCollab() override;

    // Where updates still pending at a stop while offline are kept until the next opening.
    void setBoiteEnvoi(std::shared_ptr<BoiteEnvoiCollab> boite) { boite_ = std::move(boite); }

    void demarrer();
    QCoro::Task<void> arreter();
    void liberer();
    void envoyerPresence(bool force = false);
    void envoyerInstantane();

    [[nodiscard]] EtatSynchro etat() const { return etat_; }
    [[nodiscard]] bool synchronisee() const { return synchronisee_; }
    [[nodiscard]] const std::map<QString, Collaborateur> &collaborateurs() const
    {
        return collaborateurs_;
    }
    [[nodiscard]] std::optional<int> codeFermeture() const { return codeFermeture_; }
    [[nodiscard]] bool connecte() const { return connecte_; }
    [[nodiscard]] bool peutEcrire() const { return peutEcrire_; }
    [[nodiscard]] const QString &module() const { return module_; }
    [[nodiscard]] const QString &documentId() const { return documentId_; }
    [[nodiscard]] const Reglages &reglages() const { return reglages_; }
    [[nodiscard]] int nonAcquittees() const { return nonAcquittees_; }
    [[nodiscard]] int enAttente() const { return int(enAttente_.size()); }

    std::function<std::optional<Json>()> fournirPresence;
    std::function<void()> surRenomme;

signals:
    void etatChange(brivo::editors::EtatSynchro etat);
    void synchroniseeChange();
    void collaborateursChange();
    void codeFermetureChange();

private:
    QCoro::Task<void> connecter();
    void prete(int tentative);
    void perdu(int tentative, std::optional<int> code);
    void recolter();
    void planifier(const QByteArray &update);
    void vider();
    void recevoir(const QString &texte);
    void recevoirSync(const Json &trame);
    void majEnregistrement();
    void fixerEtat(EtatSynchro etat);
    void envoyer(const Json &trame);
    void fermer();
    void reconnecterMaintenant();
    void auCycleDeVie(EtatCycleDeVie etat);
    void appliquerBoiteEnvoi();
    [[nodiscard]] std::optional<QByteArray> ouvrirTrame(const Json &trame) const;
    [[nodiscard]] Json sceller(const QByteArray &update) const;

    SecretBytes cle_;
    QPointer<YDoc> doc_;
    QString module_;
    bool peutEcrire_;
    QString documentId_;
    Reglages reglages_;
    std::shared_ptr<BoiteEnvoiCollab> boite_;

    EtatSynchro etat_ = EtatSynchro::connexion;
    bool synchronisee_ = false;
    std::map<QString, Collaborateur> collaborateurs_;
    std::optional<int> codeFermeture_;

    QWebSocket *socket_ = nullptr;
    QList<QByteArray> enAttente_;
    Timer flush_;
    Timer reconnexion_;
    Timer keepAlive_;
    Timer presenceDifferee_;
    Timer delaiConnexion_;
    std::int64_t dernierePresenceMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    int nonAcquittees_ = 0;
    int flushes_ = 0;
    int echecs_ = 0;
    int tentative_ = 0;
    bool demarre_ = false;
    bool arrierePlan_ = false;
    bool connecte_ = false;
    QList<QMetaObject::Connection> abonnements_;
};

}  // namespace brivo::editors
