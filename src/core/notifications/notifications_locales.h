#pragma once

// The platform's local notifications, behind an interface: categories of action buttons,
// showing, cancelling, and the user's answers handed back to one handler.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

struct ActionNotification {
    QString id;
    QString titre;
    bool texte = false;  // opens a one-line reply field
    QString placeholder;
    bool authentification = false;
    bool destructive = false;
    bool premierPlan = false;
};

struct CategorieNotification {
    QString id;
    std::vector<ActionNotification> actions;
};

enum class NiveauInterruption { Active, Passive, Urgente };

struct NotificationLocale {
    int id = 0;
    QString titre;
    QString corps;
    QString payload;  // JSON text, handed back with the answer
    std::optional<QString> sousTitre;
    std::optional<QString> fil;
    std::optional<QString> categorie;  // none: no buttons
    NiveauInterruption niveau = NiveauInterruption::Active;
    bool son = true;
};

// The user's answer to a notification: no action id for a plain click.
struct ReponseNotification {
    std::optional<QString> actionId;
    std::optional<QString> texte;
    std::optional<QString> payload;
};

// A platform refusal of the facility.
struct ErreurNotifications {
    QString code;
    QString message;
};

class NotificationsLocales {
public:
    using SurReponse = std::function<void(const ReponseNotification &)>;
    virtual ~NotificationsLocales() = default;

    virtual QCoro::Task<void> initialiser(std::vector<CategorieNotification> categories,
                                          SurReponse surReponse) = 0;
    // Throws ErreurNotifications when the platform refuses it.
    virtual QCoro::Task<void> afficher(NotificationLocale notification) = 0;
    virtual QCoro::Task<void> annulerTout() = 0;
    // The answer that launched the app, if any.
    virtual std::optional<ReponseNotification> reponseDeLancement() { return std::nullopt; }
};

// The freedesktop notification service on the session bus.
[[nodiscard]] std::unique_ptr<NotificationsLocales> notificationsFreedesktop();

}  // namespace brivo
