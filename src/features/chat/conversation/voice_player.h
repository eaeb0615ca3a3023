#pragma once

// Voice playback: one voice message at a time through QMediaPlayer, at ×1, ×1.5 or ×2, from
// the engine's decrypted temporary copy; published as the app's "now playing" entry.

#include "core/medias/medias_systeme.h"
#include "features/chat/conversation/bulle.h"
#include "features/chat/core/msg.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QMediaPlayer;
class QAudioOutput;

namespace brivo::conversation {

class VoicePlayer final : public QObject, public SourceALecoute {
    Q_OBJECT
public:
    static VoicePlayer &instance();
    ~VoicePlayer() override;

    // Plays the message, or pauses it when it is the one playing.
    QCoro::Task<void> basculer(chat::MsgPtr message, chat::MediaItem item, QString sender);
    // ×1 → ×1.5 → ×2 → ×1.
    void vitesseSuivante();
    [[nodiscard]] VoixEtat etat(const chat::Msg &m) const;
    [[nodiscard]] const chat::Msg *courant() const { return courant_.get(); }
    [[nodiscard]] double vitesse() const { return vitesse_; }
    void arreter();

    // SourceALecoute
    [[nodiscard]] bool enLecture() const override;
    void lecture() override;
    void pause() override;
    void positionner(std::int64_t ms) override;

signals:
    void changed();

private:
    VoicePlayer();
    void creer();
    void publier();
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audio_ = nullptr;
    chat::MsgPtr courant_;
    QString sender_;
    double vitesse_ = 1.0;
    std::int64_t dureeMs_ = 0;
};

}  // namespace brivo::conversation
