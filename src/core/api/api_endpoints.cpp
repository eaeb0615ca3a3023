#include "core/api/api_endpoints.h"

#include <QUrl>

#include <stdexcept>

namespace brivo {

QString pathSegment(const QString &id)
{
    // Qt decodes "%2E" back to ".", so a dot segment cannot be escaped: refuse it.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        throw std::invalid_argument("identifier is a dot segment");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

namespace {
QString n(ApiEndpoints::Id id) { return QString::number(id); }
}  // namespace

QString ApiEndpoints::chatPubKey(Id userId) { return "/chat/users/" + n(userId) + "/pubkey/"; }
QString ApiEndpoints::chatGroupDetail(Id groupId) { return "/chat/groups/" + n(groupId) + "/"; }
QString ApiEndpoints::chatGroupKeyMe(Id groupId) { return "/chat/groups/" + n(groupId) + "/keys/"; }
QString ApiEndpoints::chatGroupAvatar(Id groupId)
{
    return "/chat/groups/" + n(groupId) + "/avatar/";
}
QString ApiEndpoints::chatGroupMember(Id groupId, Id userId)
{
    return "/chat/groups/" + n(groupId) + "/members/" + n(userId) + "/";
}
QString ApiEndpoints::chatEditMessage(Id messageId)
{
    return "/chat/messages/" + n(messageId) + "/edit/";
}
QString ApiEndpoints::chatGroupEditMessage(Id groupId, Id messageId)
{
    return "/chat/groups/" + n(groupId) + "/messages/" + n(messageId) + "/edit/";
}
QString ApiEndpoints::chatWallpaper(Id wallpaperId)
{
    return "/chat/wallpaper/" + n(wallpaperId) + "/";
}
QString ApiEndpoints::driveFile(Id fileId) { return "/drive/files/" + n(fileId) + "/"; }
QString ApiEndpoints::driveFileBlob(Id fileId) { return "/drive/files/" + n(fileId) + "/blob/"; }
QString ApiEndpoints::driveFileShare(Id fileId) { return "/drive/files/" + n(fileId) + "/share/"; }
QString ApiEndpoints::driveFileUnshare(Id fileId, Id shareId)
{
    return "/drive/files/" + n(fileId) + "/share/" + n(shareId) + "/";
}
QString ApiEndpoints::driveFileOtl(Id fileId) { return "/drive/files/" + n(fileId) + "/otl/"; }
QString ApiEndpoints::driveFolder(Id folderId) { return "/drive/folders/" + n(folderId) + "/"; }
QString ApiEndpoints::vault(Id vaultId) { return "/vault/vaults/" + n(vaultId) + "/"; }
QString ApiEndpoints::vaultShare(Id vaultId) { return "/vault/vaults/" + n(vaultId) + "/share/"; }
QString ApiEndpoints::vaultEntries(Id vaultId)
{
    return "/vault/vaults/" + n(vaultId) + "/entries/";
}
QString ApiEndpoints::vaultEntry(Id vaultId, Id entryId)
{
    return "/vault/vaults/" + n(vaultId) + "/entries/" + n(entryId) + "/";
}
QString ApiEndpoints::vaultEntryBlob(Id vaultId, Id entryId)
{
    return "/vault/vaults/" + n(vaultId) + "/entries/" + n(entryId) + "/blob/";
}
QString ApiEndpoints::visioMeetingDelete(const QString &meetingId)
{
    return "/visio/meetings/" + pathSegment(meetingId) + "/";
}
QString ApiEndpoints::visioMeetingInvite(const QString &meetingId)
{
    return "/visio/meetings/" + pathSegment(meetingId) + "/invite/";
}
QString ApiEndpoints::visioMeetingToken(const QString &meetingId)
{
    return "/visio/meetings/" + pathSegment(meetingId) + "/token/";
}
QString ApiEndpoints::visioGuestToken(const QString &meetingId)
{
    return "/visio/meetings/" + pathSegment(meetingId) + "/guest-token/";
}
QString ApiEndpoints::visioGuestInfo(const QString &meetingId)
{
    return "/visio/meetings/" + pathSegment(meetingId) + "/guest-info/";
}
QString ApiEndpoints::aiSession(Id sessionId)
{
    return "/accounts/ai/sessions/" + n(sessionId) + "/";
}

}  // namespace brivo
