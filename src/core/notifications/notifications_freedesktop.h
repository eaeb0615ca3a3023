#pragma once

// Local notifications through the freedesktop notification service (org.freedesktop.Notifications
// on the session bus): buttons as actions, the reply field as the inline reply where the
// service offers it, body text escaped where the service reads markup.

#include "core/notifications/notifications_locales.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <map>

namespace brivo {

class NotificationsFreedesktop final : public QObject, public NotificationsLocales {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kChemin = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kNomApp = QStringLiteral("Brivo DAV");
    static constexpr std::size_t kSuivisMax = 200;

    NotificationsFreedesktop();

    QCoro::Task<void> initialiser(std::vector<CategorieNotification> categories,
                                  SurReponse surReponse) override;
    QCoro::Task<void> afficher(NotificationLocale notification) override;
    QCoro::Task<void> annulerTout() override;

    [[nodiscard]] const QStringList &capacites() const { return capacites_; }
    // The actions list of the Notify call for a category (pairs of key and label).
    [[nodiscard]] QStringList actionsDe(const std::optional<QString> &categorie) const;

private slots:
    void surAction(uint id, const QString &cle);
    void surReponseTapee(uint id, const QString &texte);

private:
    struct Suivie {
        QString payload;
        std::optional<QString> categorie;
    };
    [[nodiscard]] bool reponseEnLigne() const;
    [[nodiscard]] const ActionNotification *actionTexte(
        const std::optional<QString> &categorie) const;

    std::map<QString, CategorieNotification> categories_;
    SurReponse surReponse_;
    QStringList capacites_;
    std::map<uint, Suivie> suivies_;
    std::deque<uint> ordre_;
    std::map<int, uint> parIdLocal_;
};

}  // namespace brivo
