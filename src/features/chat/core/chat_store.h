#pragma once

// The chat engine's entry point for the signed-in user of the active server: the summaries
// of every conversation, the rooms held in memory, the outbox, the local database, drafts,
// privacy flags, the unread total, presence, and the stream of user-facing error texts; the
// synchronisation after each connection and the realtime frames of the chat.

#include "core/json/brivo_json.h"
#include "core/services/clock.h"
#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_db.h"
#include "features/chat/core/conv_summary.h"
#include "features/chat/core/msg.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProperty>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace brivo {
template <typename T>
class SharedPending;
}

namespace brivo::chat {

class ChatRoom;

namespace chat_texts {
inline const QString kActionImpossible = QStringLiteral("Action impossible pour le moment.");
inline const QString kEnvoiRefuse = QStringLiteral("Envoi refusé.");
inline const QString kStockagePlein = QStringLiteral(
    "Le stockage de ton espace est plein : libère de la place ou demande plus de stockage à ton "
    "administrateur.");
inline const QString kAttenteCle =
    QStringLiteral("En attente de la clé… Un membre connecté te la transmettra automatiquement.");
inline const QString kCleGroupe =
    QStringLiteral("Clé du groupe indisponible : un admin du groupe doit te la transmettre.");
inline const QString kCleCollegue =
    QStringLiteral("Ce collègue n’a pas encore de clé de chiffrement.");
inline const QString kModificationImpossible =
    QStringLiteral("Modification impossible pour le moment.");
inline const QString kCleIndisponible = QStringLiteral("Clé indisponible");
inline const QString kCleChiffrement = QStringLiteral("Clé de chiffrement indisponible.");
inline const QString kProgrammation = QStringLiteral("Programmation impossible pour le moment.");
inline const QString kToi = QStringLiteral("Toi");
inline const QString kAncienMembre = QStringLiteral("Ancien membre");
inline const QString kEvenement = QStringLiteral("Évènement");
}  // namespace chat_texts

class ChatStore final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRooms = 8;
    static constexpr int kSyncPages = 20;
    static constexpr std::int64_t kReceiptsDelayMs = 250;
    static constexpr std::int64_t kNamesDelayMs = 2000;

    static ChatStore &instance();
    ~ChatStore() override;

    // --- lifecycle ---
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<void> wipe();
    [[nodiscard]] std::int64_t myId() const;
    [[nodiscard]] bool started() const { return started_; }
    // Raised by each live change of a stored message.
    [[nodiscard]] std::uint64_t liveSeq() const { return liveSeq_; }
    // "server id:user id" of the engine's run; empty while stopped.
    [[nodiscard]] QString portee() const
    {
        return started_ ? serverId_.value_or(QString()) + u':' + QString::number(myId_.value_or(0))
                        : QString();
    }

    // --- list ---
    QCoro::Task<void> refreshList();
    QCoro::Task<void> refreshGroup(std::int64_t groupId);
    SummaryPtr summary(ConvKey key, QString title = {});
    [[nodiscard]] SummaryPtr summaryIfAny(ConvKey key) const { return conversations_.value(key); }
    [[nodiscard]] const std::vector<SummaryPtr> &conversations() const { return order_; }
    [[nodiscard]] std::vector<SummaryPtr> ordered(bool archived = false) const;
    [[nodiscard]] QString displayName(std::int64_t userId, const ConvSummary *summary) const;
    QCoro::Task<void> entretenirGeneral(std::int64_t groupId);
    [[nodiscard]] static std::optional<QString> _detail(std::exception_ptr failure);

    // --- state, privacy, drafts ---
    QCoro::Task<std::optional<QString>> setState(ConvKey key, Json state);
    QCoro::Task<void> setPrivacy(QString flag, bool value);
    // As setPrivacy, but a refused or failed request puts the previous value back and gives
    // the error text.
    QCoro::Task<std::optional<QString>> changerConfidentialite(QString flag, bool value);
    QCoro::Task<void> saveDraft(ConvKey key, QString text);
    QCoro::Task<std::optional<QString>> loadDraft(ConvKey key);
    QCoro::Task<void> loadAllDrafts();
    QCoro::Task<void> markConversationRead(ConvKey key);

    // --- rooms ---
    std::shared_ptr<ChatRoom> room(ConvKey key);
    [[nodiscard]] std::shared_ptr<ChatRoom> roomIfOpen(ConvKey key) const;
    void releaseRoom();
    [[nodiscard]] int roomCount() const { return int(rooms_.size()); }

    // --- outbox ---
    QCoro::Task<void> enqueue(MsgPtr message, Json frame);
    QCoro::Task<std::vector<MsgPtr>> pendingFor(ConvKey key);
    QCoro::Task<void> resend(MsgPtr message);
    QCoro::Task<void> discardPending(MsgPtr message);
    [[nodiscard]] const std::map<QString, MsgPtr> &outbox() const { return outbox_; }

    // --- realtime and decryption ---
    void applyReaction(Msg &message, std::int64_t userId, const QString &emoji,
                       const QString &action);
    QCoro::Task<void> decryptAll(std::vector<MsgPtr> messages, bool retry = true);
    [[nodiscard]] ContentPtr _contenuSansChiffre(const Msg &message) const;
    QCoro::Task<void> _dechiffrerVotes(std::vector<MsgPtr> messages);
    // The frame listener (also fed directly by tests).
    QCoro::Task<void> _onEvent(Json frame);
    QCoro::Task<void> _synchroniser();

    // --- observable values ---
    [[nodiscard]] int listVersion() const { return listVersion_; }
    [[nodiscard]] int unreadTotal() const { return unreadTotal_; }
    [[nodiscard]] const std::optional<QSet<std::int64_t>> &onlineIds() const { return onlineIds_; }
    [[nodiscard]] const std::vector<Json> &onlineUsers() const { return onlineUsers_; }
    [[nodiscard]] const QMap<QString, bool> &privacy() const { return privacy_; }

    std::shared_ptr<ChatDb> db;
    ChatCrypto &crypto;

    // The sound of a received message in a conversation on screen (set by the sounds).
    std::function<void(ConvKey)> onReceivedSound;

signals:
    void errors(const QString &text);
    void listVersionChanged(int version);
    void unreadTotalChanged(int total);
    void onlineChanged();
    void privacyChanged();

private:
    ChatStore();
    friend class ChatRoom;

    void bumpList();
    void _recompter();
    void _partagerNoms();
    void _partagerCle();
    QCoro::Task<void> _refreshList();
    QCoro::Task<void> _appliquerListe(Json list, bool local);
    void _appliquerGroupe(ConvSummary &summary, const Json &group);
    MsgPtr _msgListe(ConvKey key, const Json &object, ConvSummary &summary);
    QCoro::Task<void> _chargerListeLocale();
    QCoro::Task<void> _chargerConfidentialite();
    void _entretenirGenerauxEnAttente();
    QCoro::Task<void> _apresClesGeneral(std::int64_t groupId, std::int64_t previous,
                                        bool toujours = false);
    QCoro::Task<void> _auDeverrouillage();
    QCoro::Task<void> _auChangementDeProjet();
    void _onConnected();
    QCoro::Task<void> _apresConnexion();
    QCoro::Task<void> _rejouerFile();
    void _rattraperSallesOuvertes();
    QCoro::Task<void> _recevoir(ConvKey key, Json object, bool live);
    void _programmerAccuses();
    [[nodiscard]] MsgPtr _trouver(std::optional<ConvKey> key, std::int64_t id) const;
    // The message of that conversation being received right now, if any.
    [[nodiscard]] MsgPtr _enReception(ConvKey key, std::int64_t id) const;
    [[nodiscard]] ConvKey _dmDe(const Json &frame) const;
    void _echec(std::optional<QString> clientId, QString text);
    void _accuse(ConvKey key, const Json &frame);
    void _accuseGroupe(ConvKey key, const Json &frame);
    void _supprime(ConvKey key, const Json &frame);
    void _reaction(std::optional<ConvKey> key, const Json &frame);
    QCoro::Task<void> _edite(std::optional<ConvKey> key, Json frame);
    void _epingle(std::optional<ConvKey> key, const Json &frame);
    void _marque(const Json &frame);
    QCoro::Task<void> _vote(Json frame);
    void _vu(const Json &frame);
    void _premiereVue(const Json &frame);
    void _saisie(ConvKey key, const Json &frame);
    void _etat(const Json &frame);
    QCoro::Task<void> _groupeChange(Json frame);
    QCoro::Task<void> _clesRecues(std::int64_t groupId);
    void storeJson(const MsgPtr &message);
    void startQuietly(QCoro::Task<void> task);

    QHash<ConvKey, SummaryPtr> conversations_;
    std::vector<SummaryPtr> order_;
    std::vector<std::pair<ConvKey, std::shared_ptr<ChatRoom>>> rooms_;
    std::map<QString, MsgPtr> outbox_;
    std::map<std::int64_t, MsgPtr> arrivants_;  // messages being received, by id
    int listVersion_ = 0;
    int unreadTotal_ = 0;
    std::optional<QSet<std::int64_t>> onlineIds_;
    std::vector<Json> onlineUsers_;
    QMap<QString, bool> privacy_;
    std::set<std::int64_t> deliveredDm_;
    std::set<std::int64_t> deliveredGroup_;
    Clock::TimerId receiptsTimer_ = 0;
    Clock::TimerId namesTimer_ = 0;
    std::map<QString, Clock::TimerId> typingTimers_;
    QMetaObject::Connection eventsSub_;
    QMetaObject::Connection workspaceSub_;
    std::function<void()> connectedHook_;
    std::optional<QPropertyNotifier> unlockListener_;
    bool started_ = false;
    int syncGeneration_ = 0;
    std::uint64_t liveSeq_ = 0;
    std::shared_ptr<SharedPending<bool>> refreshing_;
    std::optional<std::int64_t> myId_;
    std::optional<QString> serverId_;
    bool wipeHooked_ = false;
    QSet<ConvKey> draftsLoaded_;
};

}  // namespace brivo::chat
