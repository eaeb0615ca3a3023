#include "features/chat/conversation/voice_player.h"

#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace brivo::conversation {

using namespace chat;

VoicePlayer &VoicePlayer::instance()
{
    static VoicePlayer *p = new VoicePlayer;
    return *p;
}

VoicePlayer::VoicePlayer() = default;

void VoicePlayer::creer()
{
    if (player_)
        return;
    // The FFmpeg backend plays without the GStreamer plugins this system may lack; chosen
    // before the first player, unless the environment names another.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    connect(player_, &QMediaPlayer::positionChanged, this, [this]() { emit changed(); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this]() {
        publier();
        emit changed();
    });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 d) {
        if (d > 0)
            dureeMs_ = d;
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia) {
            if (courant_) {
                // The sender learns that the voice message was listened to.
                if (auto room = ChatStore::instance().roomIfOpen(courant_->conversation))
                    room->markPlayed(courant_);
            }
            player_->setPosition(0);
            emit changed();
        }
    });
}

VoicePlayer::~VoicePlayer() { ALecoute::instance().effacer(this); }

QCoro::Task<void> VoicePlayer::basculer(MsgPtr message, MediaItem item, QString sender)
{
    creer();
    if (courant_ == message) {
        if (player_->playbackState() == QMediaPlayer::PlayingState)
            player_->pause();
        else
            player_->play();
        co_return;
    }
    player_->stop();
    courant_ = message;
    sender_ = std::move(sender);
    dureeMs_ = item.durationMs.value_or(0);
    emit changed();
    // Decrypted voice notes are opened from the engine's private temporary folder.
    const std::optional<QString> path = co_await BlobStore::instance().tempFile(item);
    if (!path || courant_ != message)
        co_return;
    player_->setSource(QUrl::fromLocalFile(*path));
    player_->setPlaybackRate(vitesse_);
    player_->play();
}

void VoicePlayer::vitesseSuivante()
{
    vitesse_ = vitesse_ == 1.0 ? 1.5 : vitesse_ == 1.5 ? 2.0 : 1.0;
    if (player_)
        player_->setPlaybackRate(vitesse_);
    publier();
    emit changed();
}

VoixEtat VoicePlayer::etat(const Msg &m) const
{
    VoixEtat e;
    e.speed = vitesse_;
    if (courant_.get() != &m || !player_)
        return e;
    e.playing = player_->playbackState() == QMediaPlayer::PlayingState;
    const std::int64_t d = player_->duration() > 0 ? player_->duration() : dureeMs_;
    e.position = d > 0 ? double(player_->position()) / double(d) : 0;
    return e;
}

void VoicePlayer::arreter()
{
    if (player_)
        player_->stop();
    courant_.reset();
    ALecoute::instance().effacer(this);
    emit changed();
}

bool VoicePlayer::enLecture() const
{
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

void VoicePlayer::lecture()
{
    if (player_)
        player_->play();
}
void VoicePlayer::pause()
{
    if (player_)
        player_->pause();
}
void VoicePlayer::positionner(std::int64_t ms)
{
    if (player_)
        player_->setPosition(ms);
}

void VoicePlayer::publier()
{
    if (!courant_) {
        ALecoute::instance().effacer(this);
        return;
    }
    ALecoute::instance().publier(this, QStringLiteral("Messagerie"), dureeMs_,
                                 player_ ? player_->position() : 0, QStringLiteral("Message vocal"),
                                 sender_, vitesse_);
}

}  // namespace brivo::conversation
