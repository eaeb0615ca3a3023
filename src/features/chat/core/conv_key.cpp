#include "features/chat/core/conv_key.h"

#include <QStringList>

namespace brivo::chat {

QString ConvKey::tag() const
{
    return (isGroup() ? QStringLiteral("g:") : QStringLiteral("dm:")) + QString::number(id);
}

QString ConvKey::genre() const
{
    return isGroup() ? QStringLiteral("group") : QStringLiteral("dm");
}

QString ConvKey::threadId() const
{
    return (isGroup() ? QStringLiteral("chat-groupe-") : QStringLiteral("chat-dm-"))
           + QString::number(id);
}

std::optional<ConvKey> ConvKey::parse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const qlonglong id = parts[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (parts[0] == QLatin1String("g"))
        return ConvKey::group(id);
    if (parts[0] == QLatin1String("dm"))
        return ConvKey::dm(id);
    return std::nullopt;
}

}  // namespace brivo::chat
