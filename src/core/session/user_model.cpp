#include "core/session/user_model.h"

namespace brivo {

namespace {

// An optional text member: absent or null gives none; another type is an error.
bool texteOptionnel(const Json &json, const char *cle, std::optional<QString> &sortie)
{
    const Json *v = member(json, cle);
    if (!v || v->is_null()) {
        sortie.reset();
        return true;
    }
    if (!v->is_string())
        return false;
    sortie = QString::fromStdString(v->get<std::string>());
    return true;
}

// An optional boolean member defaulting to false; another type is an error.
bool booleen(const Json &json, const char *cle, bool &sortie)
{
    const Json *v = member(json, cle);
    if (!v || v->is_null()) {
        sortie = false;
        return true;
    }
    if (!v->is_boolean())
        return false;
    sortie = v->get<bool>();
    return true;
}

}  // namespace

std::optional<DashboardModule> DashboardModule::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const std::optional<QString> id = textOf(json, "id");
    const std::optional<QString> label = textOf(json, "label");
    if (!id || !label)
        return std::nullopt;
    DashboardModule m;
    m.id = *id;
    m.label = UserModel::libelleMobile(*id, *label);
    std::optional<QString> couleur, icone;
    if (!texteOptionnel(json, "color", couleur) || !texteOptionnel(json, "icon_path", icone)
        || !texteOptionnel(json, "mobile_route", m.mobileRoute)
        || !texteOptionnel(json, "admin_path", m.adminPath))
        return std::nullopt;
    const Json *degrade = member(json, "gradient");
    if (degrade && !degrade->is_null()) {
        if (!degrade->is_boolean())
            return std::nullopt;
        m.gradient = degrade->get<bool>();
    } else {
        m.gradient = couleur && couleur->toLower() == QLatin1String("gradient");
    }
    m.color = m.gradient ? kCouleurDegrade : couleur.value_or(kCouleurParDefaut);
    m.iconPath = icone.value_or(QString());
    return m;
}

std::optional<DashboardSection> DashboardSection::fromJson(const Json &json)
{
    DashboardSection s;
    s.id = textOf(json, "id").value_or(QString());
    s.label = textOf(json, "label").value_or(QString());
    if (const Json *modules = member(json, "modules"); modules && modules->is_array()) {
        for (const Json &m : *modules) {
            std::optional<DashboardModule> module = DashboardModule::fromJson(m);
            if (!module)
                return std::nullopt;
            s.modules.append(std::move(*module));
        }
    }
    return s;
}

std::optional<UserModel> UserModel::fromJson(const Json &json)
{
    const Json *id = member(json, "id");
    const std::optional<QString> email = textOf(json, "email");
    if (!id || !id->is_number_integer() || !email)
        return std::nullopt;
    UserModel u;
    u.id = id->get<std::int64_t>();
    u.email = *email;
    std::optional<QString> photo, designTheme;
    if (!texteOptionnel(json, "username", u.username)
        || !texteOptionnel(json, "first_name", u.firstName)
        || !texteOptionnel(json, "last_name", u.lastName)
        || !texteOptionnel(json, "profile_photo_url", photo)
        || !booleen(json, "is_staff", u.isStaff) || !booleen(json, "is_superuser", u.isSuperuser)
        || !texteOptionnel(json, "role_name", u.roleName)
        || !texteOptionnel(json, "theme_mode", u.themeMode))
        return std::nullopt;
    if (!photo && !texteOptionnel(json, "profile_photo", photo))
        return std::nullopt;
    u.profilePhotoUrl = photo;
    if (const Json *perms = member(json, "staff_permissions"); perms && perms->is_object())
        for (auto it = perms->begin(); it != perms->end(); ++it)
            if (it.value().is_boolean())
                u.permissions.insert(QString::fromStdString(it.key()), it.value().get<bool>());
    if (const Json *sections = member(json, "dashboard_sections");
        sections && sections->is_array()) {
        for (const Json &s : *sections) {
            if (!s.is_object())
                continue;
            std::optional<DashboardSection> section = DashboardSection::fromJson(s);
            if (!section)
                return std::nullopt;
            u.dashboardSections.append(std::move(*section));
        }
    }
    if (const Json *theme = member(json, "design_theme"); theme && !theme->is_null())
        u.designTheme = QStringLiteral("doux");
    u.json = json;
    return u;
}

QString UserModel::displayName() const
{
    if (username && !username->isEmpty())
        return *username;
    const QString nom =
        (firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString())).trimmed();
    return nom.isEmpty() ? email : nom;
}

QString UserModel::firstNameOrName() const
{
    if (firstName && !firstName->isEmpty())
        return *firstName;
    if (username && !username->isEmpty())
        return *username;
    return displayName();
}

UserModel UserModel::copyWith(std::optional<QString> nouveauPrenom,
                              std::optional<QString> nouveauNom,
                              std::optional<QString> nouvellePhoto) const
{
    UserModel u = *this;
    if (nouveauPrenom)
        u.firstName = std::move(nouveauPrenom);
    if (nouveauNom)
        u.lastName = std::move(nouveauNom);
    if (nouvellePhoto)
        u.profilePhotoUrl = std::move(nouvellePhoto);
    return u;
}

QString UserModel::libelleMobile(const QString &cle, const QString &label)
{
    if (cle == QLatin1String("drive"))
        return QStringLiteral("Drive");
    return label;
}

QList<DashboardSection> UserModel::sectionsHorsReglages(const QList<DashboardSection> &sections)
{
    QList<DashboardSection> out;
    for (const DashboardSection &s : sections)
        if (s.id != QLatin1String("reglages") && s.id != QLatin1String("admins")
            && s.id != QLatin1String("store"))
            out.append(s);
    return out;
}

}  // namespace brivo
