#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/session/user_model.h"

#include <optional>

class QWidget;

namespace brivo {

// The native screen of a server module: the screen's name in the route screens and the
// arguments it is given.
struct EcranModule {
    QString ecran;
    QList<QPair<QString, QString>> arguments;
    bool operator==(const EcranModule &) const = default;
};

// Server module keys to their native screens. Built once, never changed; keys compare
// exactly (case-sensitive).
class ModulesNatifs final {
public:
    ModulesNatifs() = delete;

    // The operator console's keys, which all open its screens.
    static inline const QStringList kClesSaas = {
        QStringLiteral("saas_plans"),     QStringLiteral("saas_devis"),
        QStringLiteral("saas_tenants"),   QStringLiteral("saas_ai_stats"),
        QStringLiteral("saas_mailboxes"), QStringLiteral("saas_mail_domains"),
        QStringLiteral("saas_domaines"),  QStringLiteral("saas_pannes"),
        QStringLiteral("saas_app_mac"),   QStringLiteral("saas_developpement")};

    // The built-in kinds a module's mobile route may name, each with a screen of its own.
    static inline const QStringList kRoutesIntegrees = {
        QStringLiteral("chat"),          QStringLiteral("visio"),
        QStringLiteral("kanban"),        QStringLiteral("calendar"),
        QStringLiteral("drive"),         QStringLiteral("drive_shared"),
        QStringLiteral("vault"),         QStringLiteral("publications"),
        QStringLiteral("scanner_stock"), QStringLiteral("billetterie")};

    // The user's module of that key, searched through the dashboard sections in order.
    [[nodiscard]] static std::optional<DashboardModule> moduleDe(const UserModel &user,
                                                                 const QString &cle);
    // Whether the module has a native screen: in the table, or a built-in mobile route.
    [[nodiscard]] static bool aUnEcran(const DashboardModule &module);

    [[nodiscard]] static const QHash<QString, EcranModule> &table();
    // Adds a feature's key; a key of the table above keeps its own entry (false then).
    static bool ajouter(const QString &cle, EcranModule entree);
    // Forgets a key a feature added.
    static void retirer(const QString &cle);
    [[nodiscard]] static bool contient(const QString &cle);
    [[nodiscard]] static std::optional<EcranModule> pour(const QString &cle);
    // A fresh screen for the key (the "not available" page while its feature is missing);
    // nullptr when the key has no native screen.
    [[nodiscard]] static QWidget *construire(const QString &cle);
};

}  // namespace brivo
