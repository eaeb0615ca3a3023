#pragma once

// Paths of the service outside "/api/v1/" (chat, drive, vault, meetings, AI sessions).
// Identifiers are put in as one percent-encoded path segment each.

#include <QString>

#include <cstdint>

namespace brivo {

// One identifier as one path segment: every character but A-Z a-z 0-9 - . _ ~ is
// percent-encoded. "." and ".." cannot stay a single segment and throw std::invalid_argument.
[[nodiscard]] QString pathSegment(const QString &id);
[[nodiscard]] inline QString pathSegment(std::int64_t id) { return QString::number(id); }

struct ApiEndpoints final {
    using Id = std::int64_t;
    [[nodiscard]] static QString chatPubKey(Id userId);
    [[nodiscard]] static QString chatGroupDetail(Id groupId);
    [[nodiscard]] static QString chatGroupKeyMe(Id groupId);
    [[nodiscard]] static QString chatGroupAvatar(Id groupId);
    [[nodiscard]] static QString chatGroupMember(Id groupId, Id userId);
    [[nodiscard]] static QString chatEditMessage(Id messageId);
    [[nodiscard]] static QString chatGroupEditMessage(Id groupId, Id messageId);
    [[nodiscard]] static QString chatWallpaper(Id wallpaperId);
    [[nodiscard]] static QString driveFile(Id fileId);
    [[nodiscard]] static QString driveFileBlob(Id fileId);
    [[nodiscard]] static QString driveFileShare(Id fileId);
    [[nodiscard]] static QString driveFileUnshare(Id fileId, Id shareId);
    [[nodiscard]] static QString driveFileOtl(Id fileId);
    [[nodiscard]] static QString driveFolder(Id folderId);
    [[nodiscard]] static QString vault(Id vaultId);
    [[nodiscard]] static QString vaultShare(Id vaultId);
    [[nodiscard]] static QString vaultEntries(Id vaultId);
    [[nodiscard]] static QString vaultEntry(Id vaultId, Id entryId);
    [[nodiscard]] static QString vaultEntryBlob(Id vaultId, Id entryId);
    [[nodiscard]] static QString visioMeetingDelete(const QString &meetingId);
    [[nodiscard]] static QString visioMeetingInvite(const QString &meetingId);
    [[nodiscard]] static QString visioMeetingToken(const QString &meetingId);
    [[nodiscard]] static QString visioGuestToken(const QString &meetingId);
    [[nodiscard]] static QString visioGuestInfo(const QString &meetingId);
    [[nodiscard]] static QString aiSession(Id sessionId);
};

}  // namespace brivo
