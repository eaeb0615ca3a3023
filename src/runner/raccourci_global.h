#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <optional>

#include "core/channels/channel_value.h"

class QShortcut;
class QWidget;

namespace brivo::runner {

// The assistant's hot key as App describes it ("keyId" or "usageCode", "modifiers", "scope").
// The desktop gives no portable system-wide hot key: a key of scope "system" stays
// unregistered. A key of scope "inapp" works while the application has the focus.
class RaccourciGlobal final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Drops the previous key, then registers this one on fenetre. Returns whether it is live.
    bool enregistrer(const ChannelMap &raccourci, QWidget *fenetre);
    void retirer();
    [[nodiscard]] bool enregistre() const { return !raccourci_.isNull(); }
    // The key combination, or none when a key or a modifier has no equivalent here.
    [[nodiscard]] static std::optional<QKeySequence> sequence(const ChannelMap &raccourci);

signals:
    void declenche();

private:
    QPointer<QShortcut> raccourci_;
};

}  // namespace brivo::runner
