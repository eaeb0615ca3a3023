#pragma once

#include <QString>

#include <functional>

namespace brivo {

// Named haptic cues. None produces feedback on this platform; tests may observe which cue a
// component asked for.
class BrivoHaptique final {
public:
    // Whether this computer can play haptic feedback: never here, the cues are only named.
    [[nodiscard]] static constexpr bool disponible() { return false; }

    static void selection() { jouer(QStringLiteral("selection")); }
    static void succes() { jouer(QStringLiteral("succes")); }
    static void echec() { jouer(QStringLiteral("echec")); }
    static void alerte() { jouer(QStringLiteral("alerte")); }
    static void appuiLong() { jouer(QStringLiteral("appuiLong")); }
    static void contact(bool fort = false)
    {
        jouer(fort ? QStringLiteral("contactFort") : QStringLiteral("contact"));
    }

    // Receives the name of every cue played (nothing by default).
    static void setObserver(std::function<void(const QString &)> observer)
    {
        observer_() = std::move(observer);
    }

private:
    static void jouer(const QString &cue)
    {
        if (observer_())
            observer_()(cue);
    }
    static std::function<void(const QString &)> &observer_()
    {
        static std::function<void(const QString &)> o;
        return o;
    }
};

}  // namespace brivo
