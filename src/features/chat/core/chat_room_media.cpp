// The operations of ChatRoom that send media: blob attachments uploaded then sent as one media
// or album message, and files sent through the drive, each as its own message.

#include "features/chat/core/chat_room.h"

#include "core/erreurs/launch.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/conv_summary.h"
#include "features/chat/core/media_prep.h"
#include "features/chat/core/piece_drive.h"

#include <QPointer>

namespace brivo::chat {

namespace {

const QString kTeleversementImpossible = QStringLiteral("Téléversement impossible.");

struct EnvoiMedia {
    std::vector<Outgoing> items;
    std::optional<QString> caption;
    std::optional<std::int64_t> replyTo;
    bool viewOnce = false;
    bool viewReplay = false;
};

// One drive send: what to deposit, the file id once the drive has it, the final payload.
struct EnvoiDrive {
    QString path;
    QString name;
    QString mime;
    std::optional<std::int64_t> fileId;
    std::optional<std::int64_t> replyTo;
    std::function<QString(std::int64_t)> payload;
    bool resetProgress = true;
    QString dejaEnvoye;  // "est dans ton Drive" or "est envoyé"
};

void echec(ChatStore &store, const MsgPtr &m, const QString &text)
{
    m->local = LocalState::failed;
    m->localError = text;
    m->notify();
    emit store.errors(text);
}

QCoro::Task<void> televerserPuisEnvoyer(QPointer<ChatRoom> room, MsgPtr m,
                                        std::shared_ptr<EnvoiMedia> e)
{
    if (!room)
        co_return;
    ChatStore &store = room->store;
    const ConvKey key = room->key;
    m->local = LocalState::uploading;
    m->localError.reset();
    m->setProgress(0.0);
    m->notify();
    qint64 total = 0;
    for (const Outgoing &o : e->items)
        total += o.bytes.size();
    qint64 done = 0;
    std::vector<MediaItem> items;
    QStringList ids;
    try {
        for (const Outgoing &o : e->items) {
            const qint64 size = o.bytes.size();
            // Named before the wait: a temporary inside the awaited call would be destroyed
            // twice by this compiler.
            std::function<void(double)> progres = [m, done, size, total](double fraction) {
                m->setProgress(
                    total == 0 ? 1.0 : (double(done) + fraction * double(size)) / double(total));
            };
            const BlobRef ref =
                co_await BlobStore::instance().upload(key, o.bytes, std::move(progres));
            done += size;
            MediaItem item;
            item.kind = o.kind;
            item.name = o.name;
            item.mime = o.mime;
            item.width = o.width;
            item.height = o.height;
            item.durationMs = o.durationMs;
            item.thumb = o.thumb;
            item.waveform = o.waveform;
            item.size = size;
            item.viewOnce = e->viewOnce;
            item.viewReplay = e->viewOnce && e->viewReplay;
            item.blob = ref;
            items.push_back(std::move(item));
            ids << ref.id;
            m->setProgress(total == 0 ? 1.0 : double(done) / double(total));
        }
    } catch (...) {
        echec(store, m,
              ChatStore::_detail(std::current_exception()).value_or(kTeleversementImpossible));
        co_return;
    }
    if (!room)
        co_return;
    const QString payload = items.size() == 1 ? buildMediaPayload(items.front(), e->caption)
                                              : buildAlbumPayload(items, e->caption);
    m->retryAction = nullptr;
    SendOptions options;
    options.attachments = ids;
    options.replyTo = e->replyTo;
    options.reuse = m;
    options.viewOnce = e->viewOnce;
    options.viewReplay = e->viewReplay;
    co_await room->sendPayload(payload, std::move(options));
}

QCoro::Task<void> deposerPuisEnvoyer(QPointer<ChatRoom> room, MsgPtr m,
                                     std::shared_ptr<EnvoiDrive> e)
{
    if (!room)
        co_return;
    ChatStore &store = room->store;
    m->local = LocalState::uploading;
    m->localError.reset();
    if (e->resetProgress)
        m->setProgress(0.0);
    m->notify();
    Depot depot;
    std::function<void(std::int64_t)> surDepot = [e](std::int64_t id) { e->fileId = id; };
    std::function<void(double)> progres = [m](double f) { m->setProgress(f); };
    std::vector<std::int64_t> recipients = room->_destinataires();
    try {
        depot = co_await PieceDrive::deposer(e->path, e->fileId, std::move(recipients), e->mime,
                                             store.myId(), e->name, std::move(surDepot),
                                             std::move(progres));
    } catch (...) {
        echec(store, m, PieceDrive::messageErreur(std::current_exception(), e->name));
        co_return;
    }
    if (!room)
        co_return;
    m->retryAction = nullptr;
    SendOptions options;
    options.replyTo = e->replyTo;
    options.reuse = m;
    QString payload = e->payload(depot.id);
    co_await room->sendPayload(std::move(payload), std::move(options));
    const QString head = QStringLiteral("« ") + e->name + QStringLiteral(" » ") + e->dejaEnvoye;
    if (depot.sansCle == 1)
        emit store.errors(
            head
            + QStringLiteral(", mais un destinataire n’a pas encore de clé de chiffrement : il ne "
                             "peut pas l’ouvrir."));
    else if (depot.sansCle > 1)
        emit store.errors(head + QStringLiteral(", mais ") + QString::number(depot.sansCle)
                          + QStringLiteral(" destinataires n’ont pas encore de clé de "
                                           "chiffrement."));
}

void relancer(ChatRoom *room, QCoro::Task<void> task)
{
    launch(room, std::move(task), [](const BrivoApiError &) {});
}

using Etape = std::function<QCoro::Task<void>(QPointer<ChatRoom>, MsgPtr)>;

// The local entry of a send that uploads first: shown at once as the conversation's last
// message, `uploading`, with its step kept as the retry action.
MsgPtr entreeLocale(ChatRoom *room, const QString &payload, std::optional<std::int64_t> replyTo,
                    bool viewOnce, bool viewReplay, Etape etape)
{
    MsgPtr m = room->_optimiste(payload, replyTo);
    m->local = LocalState::uploading;
    m->viewOnce = viewOnce;
    m->viewReplay = viewOnce && viewReplay;
    room->_ajouter({m});
    room->_commeDernier(m);
    QPointer<ChatRoom> self(room);
    std::weak_ptr<Msg> weak = m;
    m->retryAction = [self, weak, etape = std::move(etape)]() {
        if (auto msg = weak.lock(); msg && self)
            relancer(self, etape(self, msg));
    };
    return m;
}

}  // namespace

void ChatRoom::_commeDernier(const MsgPtr &m)
{
    auto s = summary();
    s->lastMessage = m;
    s->lastMessageTime = m->timestamp;
    s->notify();
    store.bumpList();
}

std::vector<std::int64_t> ChatRoom::_destinataires() const
{
    if (!key.isGroup())
        return {key.id};
    std::vector<std::int64_t> out;
    const std::int64_t me = store.myId();
    for (const Member &member : summary()->members)
        if (member.userId != me)
            out.push_back(member.userId);
    return out;
}

QCoro::Task<void> ChatRoom::sendMedia(std::vector<Outgoing> list, std::optional<QString> caption,
                                      std::optional<std::int64_t> replyTo, bool viewOnce,
                                      bool viewReplay)
{
    auto e = std::make_shared<EnvoiMedia>();
    std::vector<Outgoing> drive;
    for (Outgoing &o : list)
        (o.path ? drive : e->items).push_back(std::move(o));
    for (Outgoing &o : drive)
        relancer(this, _envoyerViaDrive(std::move(o), e->items.empty() ? replyTo : std::nullopt));
    if (e->items.empty())
        co_return;
    e->caption = caption;
    e->replyTo = replyTo;
    e->viewOnce = viewOnce;
    e->viewReplay = viewReplay;
    std::vector<MediaItem> previews;
    for (const Outgoing &o : e->items)
        previews.push_back(o.preview());
    const QString payload = previews.size() == 1 ? buildMediaPayload(previews.front(), caption)
                                                 : buildAlbumPayload(previews, caption);
    MsgPtr m = entreeLocale(
        this, payload, replyTo, viewOnce, viewReplay,
        [e](QPointer<ChatRoom> room, MsgPtr msg) { return televerserPuisEnvoyer(room, msg, e); });
    QPointer<ChatRoom> self(this);
    co_await televerserPuisEnvoyer(self, m, e);
}

QCoro::Task<void> ChatRoom::_envoyerViaDrive(Outgoing item, std::optional<std::int64_t> replyTo)
{
    auto e = std::make_shared<EnvoiDrive>();
    e->path = item.path.value_or(QString());
    e->name = item.name;
    e->mime = item.mime;
    e->replyTo = replyTo;
    e->dejaEnvoye = QStringLiteral("est dans ton Drive");
    e->payload = [item](std::int64_t id) { return item.drivePayload(id); };
    MsgPtr m = entreeLocale(
        this, item.drivePayload(0), replyTo, false, false,
        [e](QPointer<ChatRoom> room, MsgPtr msg) { return deposerPuisEnvoyer(room, msg, e); });
    QPointer<ChatRoom> self(this);
    co_await deposerPuisEnvoyer(self, m, e);
}

QCoro::Task<void> ChatRoom::envoyerDepuisDrive(DriveFile file, QString name,
                                               std::optional<std::int64_t> replyTo)
{
    auto e = std::make_shared<EnvoiDrive>();
    e->name = name;
    e->mime = file.mime.isEmpty() ? QStringLiteral("application/octet-stream") : file.mime;
    e->fileId = file.id;
    e->replyTo = replyTo;
    e->resetProgress = false;
    e->dejaEnvoye = QStringLiteral("est envoyé");
    e->payload = [name, mime = e->mime, size = file.size](std::int64_t id) {
        return buildDrivePayload(id, name, mime, size);
    };
    MsgPtr m = entreeLocale(
        this, buildDrivePayload(0, name, e->mime, file.size), replyTo, false, false,
        [e](QPointer<ChatRoom> room, MsgPtr msg) { return deposerPuisEnvoyer(room, msg, e); });
    QPointer<ChatRoom> self(this);
    co_await deposerPuisEnvoyer(self, m, e);
}

}  // namespace brivo::chat
