// The chat's audio player: one Qt Multimedia sound effect kept for the life of the process,
// stopped and started again for each sound; the two sounds are resources of the library.

#include "features/chat/core/chat_prefs.h"
#include "features/chat/core/chat_store.h"

#include <QCoreApplication>
#include <QSoundEffect>
#include <QUrl>

namespace brivo::chat {

namespace {

QSoundEffect *&lecteurQt()
{
    static QSoundEffect *player = nullptr;
    return player;
}

}  // namespace

QUrl ChatSounds::adresse(const QString &asset)
{
    return QUrl(QStringLiteral("qrc:/brivo/chat/") + asset);
}

QSoundEffect *ChatSounds::_lecteur()
{
    QSoundEffect *&player = lecteurQt();
    if (!player) {
        player = new QSoundEffect(QCoreApplication::instance());
        player->setObjectName(QStringLiteral("brivo-chat-sons"));
    }
    return player;
}

void ChatSounds::installer()
{
    ChatSounds &sounds = instance();
    sounds.lecteur = [](const QString &asset, double volume) {
        QSoundEffect *player = _lecteur();
        player->stop();
        const QUrl url = adresse(asset);
        if (player->source() != url)
            player->setSource(url);
        player->setVolume(float(volume));
        player->play();
    };
    ChatStore::instance().onReceivedSound = [](ConvKey) { ChatSounds::instance().recu(); };
}

}  // namespace brivo::chat
