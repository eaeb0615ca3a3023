#pragma once

#include "core/session/user_model.h"
#include "features/contrat/crochets_app.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace brivo {

// The navigation operations screens, menus and services call instead of the router.
class AppNav final {
public:
    AppNav() = delete;

    static inline const QString kModuleRefuse =
        QStringLiteral("Ce module n’est pas ouvert à ton rôle. Demande-le à ton administrateur.");

    // Pushes the location over the current screen; completes with what it returns on close.
    static QCoro::Task<QVariant> push(QString location);
    // Goes to the location (replaces the current one): how tabs are switched.
    static void goTab(const QString &location);
    // The root navigator's view, nullptr before it exists.
    [[nodiscard]] static QWidget *rootContext();
    // "/messagerie" for "communication", the only module key that is a tab.
    [[nodiscard]] static std::optional<QString> ongletPour(const QString &cle);

    // A web-admin URL: natively when the app has a screen for it, else in the browser.
    static QCoro::Task<void> openAdminUrl(QString url, std::optional<QString> label = std::nullopt);
    static void openModule(QWidget *context, const QString &cle);
    static void openDashboardModule(QWidget *context, const DashboardModule &module);
    static QCoro::Task<void> openProfile();
    static QCoro::Task<void> openNotifications();
    static QCoro::Task<void> openReglages(std::optional<QString> rubrique = std::nullopt);

    // The global search, for a signed-in user; `dictee` starts voice dictation.
    static void openSearch(QWidget *context, bool dictee = false);

    using OptionsIA = brivo::OptionsIA;
    [[nodiscard]] static bool aAssistant(const std::optional<UserModel> &user);
    // The assistant at the company level; elsewhere the user is first offered to go there.
    static void openAi(QWidget *context, OptionsIA options);
    static void openAi(QWidget *context) { openAi(context, OptionsIA()); }
    // Opens an agent's conversation in the messaging's discussions pane.
    static void ouvrirAgent(const QString &cle,
                            std::optional<std::int64_t> conversation = std::nullopt,
                            const QString &question = {},
                            std::optional<std::int64_t> tache = std::nullopt);
    // The first agent plan that waits for the user, else the discussions.
    static void ouvrirCeQuiAttend();
    static inline const QString kDiscussions = QStringLiteral("/messagerie?volet=discussions");

    using PlanEnAttente = brivo::PlanEnAttente;

    // Hooks of subsystems reached from here (in the app's hook slots); unset ones are skipped.
    using Crochets = CrochetsNavigation;
    static Crochets &crochets();
};

}  // namespace brivo
