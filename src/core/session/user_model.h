#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

#include "core/json/brivo_json.h"

namespace brivo {

// A module of the user's dashboard.
struct DashboardModule {
    static inline const QString kCouleurParDefaut = QStringLiteral("#24B4B1");
    static inline const QString kCouleurDegrade = QStringLiteral("#667EEA");

    QString id;     // the service's module key
    QString label;  // the short label the app shows
    QString color = kCouleurParDefaut;
    bool gradient = false;
    QString iconPath;
    std::optional<QString> mobileRoute;
    std::optional<QString> adminPath;

    // nullopt when "id" or "label" is missing or not a text, or an optional field has the
    // wrong type.
    [[nodiscard]] static std::optional<DashboardModule> fromJson(const Json &json);
    bool operator==(const DashboardModule &) const = default;
};

// A section of the user's dashboard: a key, a label and its modules in the service's order.
struct DashboardSection {
    QString id;
    QString label;
    QList<DashboardModule> modules;

    // nullopt when a module is not an object or does not decode.
    [[nodiscard]] static std::optional<DashboardSection> fromJson(const Json &json);
    bool operator==(const DashboardSection &) const = default;
};

// The signed-in staff user as read from "/accounts/me/". Immutable: a change is a new value.
struct UserModel {
    std::int64_t id = 0;
    QString email;
    std::optional<QString> username;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> profilePhotoUrl;
    bool isStaff = false;
    bool isSuperuser = false;
    std::optional<QString> roleName;
    QMap<QString, bool> permissions;
    QList<DashboardSection> dashboardSections;
    std::optional<QString> designTheme;  // "doux" whenever the service names one
    std::optional<QString> themeMode;
    Json json = Json::object();  // the whole answer, for the fields read elsewhere

    // nullopt when "id" is not an integer, "email" not a text, or a field has the wrong type.
    [[nodiscard]] static std::optional<UserModel> fromJson(const Json &json);

    [[nodiscard]] bool hasPerm(const QString &cle) const { return permissions.value(cle, false); }
    [[nodiscard]] bool canVisio() const
    {
        return isStaff && hasPerm(QStringLiteral("visioconferences"));
    }
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString firstNameOrName() const;
    // A copy with the given fields replaced; a field not given keeps its value.
    [[nodiscard]] UserModel copyWith(std::optional<QString> firstName = std::nullopt,
                                     std::optional<QString> lastName = std::nullopt,
                                     std::optional<QString> profilePhotoUrl = std::nullopt) const;

    // The short label the app shows for a module key.
    [[nodiscard]] static QString libelleMobile(const QString &cle, const QString &label);
    // The sections without settings, administration and store.
    [[nodiscard]] static QList<DashboardSection> sectionsHorsReglages(
        const QList<DashboardSection> &sections);

    bool operator==(const UserModel &) const = default;
};

}  // namespace brivo
