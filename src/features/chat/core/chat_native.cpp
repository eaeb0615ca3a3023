#include "features/chat/core/chat_native.h"

#include "core/api/api_client.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/method_channel.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/transcription/whisper_transcription_service.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QUuid>

namespace brivo::chat {

namespace {

struct EtatNatif {
    QPointer<BinaryMessenger> ecoute;
    bool procheOreille = false;
};

EtatNatif &etat()
{
    static EtatNatif e;
    return e;
}

// The answer of a call, none on any failure (no host, no handler, an error answer).
QCoro::Task<std::optional<ChannelValue>> appeler(QString method, ChannelValue arguments)
{
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        co_return std::nullopt;
    const MethodChannel channel(ChatNative::kCanal, m);
    std::optional<ChannelValue> out;
    try {
        out = co_await channel.invokeMethod(std::move(method), std::move(arguments));
    } catch (...) {
        out.reset();
    }
    co_return out;
}

QString compte(const QString &account, const std::optional<QString> &hote)
{
    const QString h = hote.value_or(ChatNative::hote());
    return h.isEmpty() ? account : account + u'@' + h;
}

std::optional<QString> scelle(const QString &text)
{
    const auto dmk = E2eeKeyService::dmk();
    if (!dmk)
        return std::nullopt;
    const SealedText s = ChatCrypto::seal(dmk->view(), text);
    return QString::fromUtf8(toBytes(Json{{"ct", ss(s.ct)}, {"nonce", ss(s.nonce)}}));
}

std::optional<QString> ouvert(const Json &sealed)
{
    const auto dmk = E2eeKeyService::dmk();
    const auto ct = textOf(sealed, "ct");
    const auto nonce = textOf(sealed, "nonce");
    if (!dmk || !ct || !nonce)
        return std::nullopt;
    return ChatCrypto::open(dmk->view(), *ct, *nonce);
}

QString porteeCourante(const ChatStore &store) { return store.portee(); }

}  // namespace

// --- ChatNative ---

QString ChatNative::hote()
{
    const auto client = ApiClient::clientPrincipal();
    return client ? QUrl(client->baseUrl()).host().toLower() : QString();
}

bool ChatNative::procheOreille() { return etat().procheOreille; }

QCoro::Task<void> ChatNative::partager(QString account, QString value, std::optional<QString> hote)
{
    ChannelMap args;
    args.insert(QStringLiteral("compte"), compte(account, hote));
    args.insert(QStringLiteral("valeur"), std::move(value));
    co_await appeler(QStringLiteral("partager"), ChannelValue(std::move(args)));
}

QCoro::Task<void> ChatNative::partagerNoms(QMap<QString, QString> names)
{
    ChannelMap map;
    for (auto it = names.begin(); it != names.end(); ++it)
        map.insert(it.key(), it.value());
    ChannelMap args;
    args.insert(QStringLiteral("noms"), ChannelValue(std::move(map)));
    args.insert(QStringLiteral("cle"), compte(QStringLiteral("chat_noms"), std::nullopt));
    co_await appeler(QStringLiteral("partagerNoms"), ChannelValue(std::move(args)));
}

QCoro::Task<void> ChatNative::effacerPartage(std::optional<QString> hote)
{
    ChannelMap args;
    const QString h = hote.value_or(ChatNative::hote());
    if (!h.isEmpty())
        args.insert(QStringLiteral("hote"), h);
    co_await appeler(QStringLiteral("effacerPartage"), ChannelValue(std::move(args)));
}

QCoro::Task<void> ChatNative::partageTermine(QString shareId)
{
    ChannelMap args;
    args.insert(QStringLiteral("id"), std::move(shareId));
    co_await appeler(QStringLiteral("partageTermine"), ChannelValue(std::move(args)));
}

QCoro::Task<bool> ChatNative::wav16k(QString source, QString target)
{
    ChannelMap args;
    args.insert(QStringLiteral("in"), std::move(source));
    args.insert(QStringLiteral("out"), std::move(target));
    const auto answer = co_await appeler(QStringLiteral("wav16k"), ChannelValue(std::move(args)));
    co_return answer && answer->isBool() && answer->toBool();
}

QCoro::Task<void> ChatNative::proximite(bool on)
{
    if (BinaryMessenger *m = CanalMac::messagerie(); m && etat().ecoute != m) {
        etat().ecoute = m;
        MethodChannel(kCanal, m).setMethodCallHandler([](const MethodCall &call) -> MethodResult {
            if (call.method == QLatin1String("proximite"))
                etat().procheOreille = call.arguments.isBool() && call.arguments.toBool();
            return MethodResult();
        });
    }
    ChannelMap args;
    args.insert(QStringLiteral("on"), on);
    co_await appeler(QStringLiteral("proximite"), ChannelValue(std::move(args)));
    if (!on)
        etat().procheOreille = false;
}

std::optional<ConvKey> ChatNative::conversationDepuis(const QString &identifier)
{
    const qsizetype bar = identifier.lastIndexOf(u'|');
    if (bar < 0 || identifier.left(bar) != hote())
        return std::nullopt;
    return ConvKey::parse(identifier.mid(bar + 1));
}

bool ChatNative::estBrivoIA(const QString &identifier)
{
    return identifier == hote() + QStringLiteral("|brivo-ia");
}

// --- MyStickers ---

MyStickers &MyStickers::instance()
{
    static MyStickers s;
    return s;
}

void MyStickers::suivrePortee()
{
    const QString now = porteeCourante(ChatStore::instance());
    if (now == portee_)
        return;
    portee_ = now;
    stickers_.clear();
    loaded_ = false;
    emit stickersChanged();
}

const std::vector<MySticker> &MyStickers::stickers()
{
    suivrePortee();
    return stickers_;
}

QCoro::Task<void> MyStickers::load()
{
    suivrePortee();
    if (loaded_)
        co_return;
    ChatStore &store = ChatStore::instance();
    if (!store.db || !E2eeKeyService::dmk())
        co_return;
    const auto stored = co_await store.db->get(kKey);
    if (!E2eeKeyService::dmk() || loaded_)
        co_return;
    loaded_ = true;
    if (!stored)
        co_return;
    const auto list = parseJson(stored->toUtf8());
    if (!list || !list->is_array())
        co_return;
    std::vector<MySticker> out;
    for (const Json &e : *list) {
        if (!e.is_object())
            co_return;
        const auto id = textOf(e, "id");
        const auto text = ouvert(e);
        if (id && text)
            out.push_back({*id, QByteArray::fromBase64(text->toLatin1())});
    }
    stickers_ = std::move(out);
    emit stickersChanged();
}

QCoro::Task<void> MyStickers::add(QByteArray bytes)
{
    co_await load();
    stickers_.insert(stickers_.begin(),
                     {QUuid::createUuid().toString(QUuid::WithoutBraces), std::move(bytes)});
    if (int(stickers_.size()) > kMax)
        stickers_.resize(kMax);
    emit stickersChanged();
    co_await save();
}

QCoro::Task<void> MyStickers::remove(QString id)
{
    suivrePortee();
    std::erase_if(stickers_, [&id](const MySticker &s) { return s.id == id; });
    emit stickersChanged();
    co_await save();
}

QCoro::Task<void> MyStickers::save()
{
    ChatStore &store = ChatStore::instance();
    if (!store.db || !E2eeKeyService::dmk())
        co_return;
    Json list = Json::array();
    for (const MySticker &s : stickers_) {
        const auto sealed = scelle(QString::fromLatin1(s.bytes.toBase64()));
        if (!sealed)
            co_return;
        Json e = *parseJson(sealed->toUtf8());
        list.push_back({{"id", ss(s.id)}, {"ct", e["ct"]}, {"nonce", e["nonce"]}});
    }
    co_await store.db->set(kKey, QString::fromUtf8(toBytes(list)));
}

QCoro::Task<std::optional<QByteArray>> MyStickers::liftSubject(QString path)
{
    ChannelMap args;
    args.insert(QStringLiteral("path"), std::move(path));
    const auto answer =
        co_await appeler(QStringLiteral("liftSubject"), ChannelValue(std::move(args)));
    if (!answer || !answer->isBytes())
        co_return std::nullopt;
    co_return answer->toBytes();
}

// --- VoiceTranscripts ---

VoiceTranscripts &VoiceTranscripts::instance()
{
    static VoiceTranscripts v;
    return v;
}

void VoiceTranscripts::suivrePortee()
{
    const QString now = porteeCourante(ChatStore::instance());
    if (now == portee_)
        return;
    portee_ = now;
    texts_.clear();
    read_.clear();
    running_.clear();
}

void VoiceTranscripts::bump() { emit revisionChanged(++revision_); }

QString VoiceTranscripts::keyOf(const Msg &m)
{
    return QStringLiteral("transcription:") + m.conversation.tag() + u':' + QString::number(m.id);
}

std::optional<QString> VoiceTranscripts::of(const Msg &m)
{
    suivrePortee();
    const auto it = texts_.constFind(keyOf(m));
    return it == texts_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

bool VoiceTranscripts::isRunning(const Msg &m)
{
    suivrePortee();
    return running_.count(keyOf(m)) > 0;
}

bool VoiceTranscripts::modelReady()
{
    return modelReadyFor(WhisperTranscriptionService::instance().modelsSizeOnDisk());
}

QCoro::Task<void> VoiceTranscripts::load(MsgPtr m)
{
    suivrePortee();
    const QString key = keyOf(*m);
    if (!read_.insert(key).second)
        co_return;
    ChatStore &store = ChatStore::instance();
    if (!store.db)
        co_return;
    const auto stored = co_await store.db->get(key);
    if (!stored || !E2eeKeyService::dmk())
        co_return;
    const auto json = parseJson(stored->toUtf8());
    if (!json || !json->is_object())
        co_return;
    if (const auto text = ouvert(*json)) {
        texts_[key] = *text;
        bump();
    }
}

QCoro::Task<QString> VoiceTranscripts::transcribe(MsgPtr m, MediaItem item)
{
    suivrePortee();
    const QString key = keyOf(*m);
    if (const auto cached = of(*m))
        co_return *cached;
    running_.insert(key);
    bump();
    const QString wav = QDir::tempPath() + QStringLiteral("/transcription-")
                        + QString::number(m->id) + QStringLiteral(".wav");
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        const auto source = co_await BlobStore::instance().tempFile(item);
        if (!source)
            throw ErreurTranscription(kSansVocal);
        if (!co_await ChatNative::wav16k(*source, wav))
            throw ErreurTranscription(kIllisible);
        text =
            (co_await WhisperTranscriptionService::instance().transcribe(wav, QStringLiteral("fr")))
                .trimmed();
        texts_[key] = *text;
        ChatStore &store = ChatStore::instance();
        if (store.db)
            if (const auto sealed = scelle(*text))
                co_await store.db->set(key, *sealed);
    } catch (...) {
        failure = std::current_exception();
    }
    running_.erase(key);
    bump();
    QFile::remove(wav);
    if (failure)
        std::rethrow_exception(failure);
    co_return *text;
}

// --- SearchIndex ---

SearchIndex &SearchIndex::instance()
{
    static SearchIndex s;
    return s;
}

void SearchIndex::suivrePortee(const ChatStore &store)
{
    const QString now = porteeCourante(store);
    if (now == portee_)
        return;
    portee_ = now;
    convs_.clear();
}

QCoro::Task<std::vector<Cherchable>> SearchIndex::forConv(ChatStore &store, ConvKey key)
{
    suivrePortee(store);
    std::vector<Json> rows;
    if (store.db)
        rows = co_await store.db->all(key);
    suivrePortee(store);
    Conv &conv = convs_[key];
    const auto room = store.roomIfOpen(key);
    std::vector<MsgPtr> fresh;
    std::set<std::int64_t> seen;
    for (const Json &row : rows) {
        const auto id = intOf(row, "id");
        if (!id || *id < 1 || conv.entries.count(*id) || !seen.insert(*id).second)
            continue;
        MsgPtr m = room ? room->byId(*id) : MsgPtr();
        if (!m) {
            try {
                m = Msg::fromServer(key, row);
            } catch (...) {
                continue;
            }
        }
        if (m)
            fresh.push_back(std::move(m));
    }
    if (key.isGroup())
        co_await store.crypto.loadGroupKeys(key.id);
    std::vector<MsgPtr> toOpen;
    for (const MsgPtr &m : fresh)
        if (m->kind == QLatin1String("user") && !m->deletedAt && !m->plaintext)
            toOpen.push_back(m);
    if (!toOpen.empty())
        co_await store.decryptAll(toOpen);
    suivrePortee(store);
    Conv &now = convs_[key];
    for (const MsgPtr &m : fresh) {
        if (now.entries.count(m->id) || !m->content)
            continue;
        const QString text = searchableText(*m->content).trimmed();
        if (text.isEmpty())
            continue;
        now.entries[m->id] = {m, text.toLower()};
        now.order.push_back(m->id);
    }
    std::vector<Cherchable> out;
    for (std::int64_t id : now.order)
        out.push_back(now.entries[id]);
    co_return out;
}

QCoro::Task<std::vector<Cherchable>> SearchIndex::everything(ChatStore &store)
{
    std::map<ConvKey, std::vector<Json>> all;
    if (store.db)
        all = co_await store.db->everything();
    std::vector<Cherchable> out;
    for (const auto &[key, rows] : all) {
        auto part = co_await forConv(store, key);
        out.insert(out.end(), part.begin(), part.end());
    }
    co_return out;
}

}  // namespace brivo::chat
