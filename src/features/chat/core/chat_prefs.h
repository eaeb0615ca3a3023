#pragma once

// The user's chat preferences on this machine ("chat_prefs_v1"), observable; and the throttle
// of the two chat sounds.

#include "features/chat/core/blob_store.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QSoundEffect;

namespace brivo::chat {

class ChatPrefs final : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("chat_prefs_v1");
    static ChatPrefs &instance();

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    [[nodiscard]] Json toJson() const;
    void resetForTests();

    AutoDl photos = AutoDl::always;
    AutoDl voice = AutoDl::always;
    AutoDl videos = AutoDl::wifi;
    AutoDl files = AutoDl::wifi;
    bool sounds = true;
    std::optional<qint64> bubble;
    double scale = 1.0;
    QStringList reactions = defaultReactions();
    bool enter = false;

    [[nodiscard]] static QStringList defaultReactions();
    [[nodiscard]] AutoDl forFamily(const QString &family) const;

signals:
    void changed();

private:
    ChatPrefs() = default;
    void loadNow();
    bool loaded_ = false;
};

class ChatSounds final {
public:
    // Plays through Qt Multimedia, and the store's received sound through this player.
    static void installer();
    [[nodiscard]] static QUrl adresse(const QString &asset);
    static QSoundEffect *_lecteur();
    static constexpr std::int64_t kGapUs = 700000;
    static ChatSounds &instance();
    void recu() { jouer(QStringLiteral("sounds/recu.wav"), 0.6); }
    void envoi() { jouer(QStringLiteral("sounds/envoi.wav"), 0.55); }
    // The audio player (asset, volume); none is set where the platform has none.
    std::function<void(const QString &, double)> lecteur;
    void resetForTests() { dernierSon_ = 0; }

private:
    void jouer(const QString &asset, double volume);
    std::int64_t dernierSon_ = 0;
};

}  // namespace brivo::chat
