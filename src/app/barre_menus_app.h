#pragma once

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

#include "app/description_menus.h"
#include "core/channels/method_channel.h"

namespace brivo {

// The wire form of a menu bar and the actions of its plain items by identifier.
struct DescriptionMenus {
    ChannelList menus;
    QHash<QString, std::function<void()>> actions;
};

[[nodiscard]] DescriptionMenus decrireMenus(const std::vector<MenuBarre> &menus);
// The "raccourci" map of a key combination, or none when the key has no native equivalent.
[[nodiscard]] std::optional<ChannelMap> toucheNative(const CombinaisonTouches &touches);

// App's end of "brivo/menus": sends descriptions with "poser" (only when they changed) and
// runs the action the native side reports.
class BarreMenusNative final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/menus");

    static void setMessagerie(BinaryMessenger *messagerie);
    static void ecouter();
    static QCoro::Task<> poser(std::vector<MenuBarre> menus);
    // The identifiers of the last description (tests).
    [[nodiscard]] static QStringList identifiants();
    static void reinitialiser();
};

// Republishes the menu bar once per turn of the event loop after any of its sources changed.
class BarreMenusApp final : public QObject {
    Q_OBJECT
public:
    explicit BarreMenusApp(QObject *parent = nullptr);
    void planifier();
    [[nodiscard]] int publications() const { return publications_; }

private:
    bool planifie_ = false;
    int publications_ = 0;
};

}  // namespace brivo
