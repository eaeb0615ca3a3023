#pragma once

#include "core/session/user_model.h"
#include "features/contrat/crochets_app.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace brivo {

// The offers walked through when the signed-in shell first shows (encryption, welcome of a
// new member, handover welcome or workspace creation, notifications), and the appearance
// choice the onboarding asks about.
class PremierLancement final {
public:
    PremierLancement() = delete;

    static inline const QString kThemeChoisi = QStringLiteral("premier_lancement_theme_v1");
    static inline const QString kThemeHerite = QStringLiteral("premier_lancement_theme_herite_v1");
    static inline const QString kThemeDesign = QStringLiteral("brivo-design-theme");
    static inline const QString kNotificationsProposees =
        QStringLiteral("notifications_proposees_le");
    static inline const QString kCheminStyle = QStringLiteral("/api/v1/premiere-tache/style/");
    static inline const QString kNotificationsActivees = QStringLiteral("Notifications activées.");
    static constexpr std::int64_t kReposNotificationsS = 432'000;  // 5 days

    // Runs the series; a second call while it runs returns at once.
    static QCoro::Task<void> deroulerPremierLancement(QPointer<QWidget> context, UserModel user);
    // Whether the user already went through (or inherited) an appearance choice.
    static QCoro::Task<bool> styleDejaChoisi();
    // Opens the appearance choice, records it and reports the style to the service.
    static QCoro::Task<void> choisirStyle(QPointer<QWidget> context);
    static QCoro::Task<void> proposerNotificationsSiOpportun(QPointer<QWidget> context);
    // Shows the notification sheet; true when notifications ended up allowed.
    static QCoro::Task<bool> ouvrirFeuilleNotifications(QPointer<QWidget> context);

    // The offers of other subsystems and the system's facilities (in the app's hook slots);
    // unset ones are skipped.
    using Crochets = CrochetsPremierLancement;
    static Crochets &crochets();

    // Forgets the process state (tests).
    static void reinitialiser();
};

// The body of the notification permission sheet.
class ExplicationNotifications final : public QWidget {
    Q_OBJECT
public:
    explicit ExplicationNotifications(bool refusees, QWidget *parent = nullptr);
};

}  // namespace brivo
