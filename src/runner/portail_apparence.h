#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <optional>

namespace brivo::runner {

// The desktop's appearance preferences from the settings portal ("org.freedesktop.appearance":
// "color-scheme" and "contrast"), read at start and followed when they change. Nothing is
// known when no portal answers.
class PortailApparence final : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString kChemin = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString kEspace = QStringLiteral("org.freedesktop.appearance");

    explicit PortailApparence(QDBusConnection bus, QObject *parent = nullptr);

    // The process-wide reader on the session bus.
    static PortailApparence &instance();

    // Dark preferred (true), light preferred (false), or no preference / no portal.
    [[nodiscard]] std::optional<bool> sombre() const { return sombre_; }
    // High contrast asked, or unknown.
    [[nodiscard]] std::optional<bool> contrasteEleve() const { return contraste_; }
    // Asks for both values again; change() follows each answer.
    void relire();

signals:
    void change();

public slots:
    // The portal's SettingChanged (QtDBus calls public slots only).
    void surChangement(const QDBusMessage &message);

private:
    void lire(const QString &cle);
    void appliquer(const QString &cle, std::optional<uint> valeur);

    QDBusConnection bus_;
    std::optional<bool> sombre_;
    std::optional<bool> contraste_;
};

}  // namespace brivo::runner
