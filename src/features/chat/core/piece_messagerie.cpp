#include "features/chat/core/piece_messagerie.h"

#include "core/api/api_client.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"

#include <QRegularExpression>

namespace brivo::chat {

QString _plat(const QString &text)
{
    static const std::pair<const char16_t *, char16_t> folds[] = {{u"àâä", u'a'}, {u"éèêë", u'e'},
                                                                  {u"îï", u'i'},  {u"ôö", u'o'},
                                                                  {u"ùûü", u'u'}, {u"ç", u'c'}};
    QString out = text.toLower();
    for (QChar &c : out)
        for (const auto &[from, to] : folds)
            if (QStringView(from).contains(c))
                c = QChar(to);
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return out.replace(spaces, QStringLiteral(" ")).trimmed();
}

namespace {

std::optional<MediaItem> chercher(const ChatRoom &room, const QString &target)
{
    for (auto it = room.messages.rbegin(); it != room.messages.rend(); ++it) {
        const auto *media = (*it)->content->as<MediaContent>();
        if (!media || media->item.kind != MediaKind::file)
            continue;
        if (target.isEmpty())
            return media->item;
        const QString name = _plat(media->item.name);
        if (!name.isEmpty() && (name == target || name.contains(target) || target.contains(name)))
            return media->item;
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<std::pair<MediaItem, QByteArray>>> retrouverPieceMessagerie(
    ConvKey key, QString recherche)
{
    ChatStore &store = ChatStore::instance();
    co_await store.start();
    std::shared_ptr<ChatRoom> room = store.room(key);
    co_await room->open();
    const QString target = _plat(recherche);
    std::optional<MediaItem> found = chercher(*room, target);
    for (int i = 0;
         !found && i < ChatRoom::kJumpPages && (room->hasMoreLocal || room->hasMoreRemote); ++i) {
        const std::size_t before = room->messages.size();
        co_await room->loadOlder();
        if (room->messages.size() == before)
            break;
        found = chercher(*room, target);
    }
    std::optional<std::pair<MediaItem, QByteArray>> result;
    if (found) {
        const std::optional<QByteArray> bytes = co_await BlobStore::instance().bytes(*found);
        if (bytes)
            result = std::pair{*found, *bytes};
    }
    co_return result;
}

QString chatMediaUrl(const std::optional<QString> &path)
{
    if (!path || path->isEmpty())
        return {};
    if (path->startsWith(QLatin1String("http")))
        return *path;
    const auto client = ApiClient::clientPrincipal();
    QString base = client ? client->baseUrl() : QString();
    if (base.endsWith(u'/'))
        base.chop(1);
    return base + *path;
}

std::optional<QString> chatPhotoUrl(const std::optional<QString> &path)
{
    const QString url = chatMediaUrl(path);
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

}  // namespace brivo::chat
