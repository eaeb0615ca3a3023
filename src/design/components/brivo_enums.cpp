#include "design/components/brivo_enums.h"

#include <array>

namespace brivo {

namespace {

template <std::size_t N, typename E>
QString nom(const char *type, const std::array<const char *, N> &members, E v)
{
    const auto i = static_cast<std::size_t>(v);
    return QString::fromLatin1(type) + QLatin1Char('.')
           + QString::fromLatin1(i < N ? members[i] : "?");
}

}  // namespace

QString texteEnum(BrivoTone v)
{
    return nom<5>("BrivoTone", {"neutral", "primary", "success", "warning", "danger"}, v);
}

QString texteEnum(BrivoButtonVariant v)
{
    return nom<6>("BrivoButtonVariant",
                  {"primary", "secondary", "ghost", "danger", "dangerGhost", "success"}, v);
}

QString texteEnum(BrivoButtonSize v) { return nom<3>("BrivoButtonSize", {"sm", "md", "lg"}, v); }

QString texteEnum(BrivoNature v)
{
    return nom<3>("BrivoNature", {"destructive", "choix", "info"}, v);
}

QString texteEnum(BrivoStatTone v)
{
    return nom<4>("BrivoStatTone", {"normal", "accent", "warn", "amber"}, v);
}

QString texteEnum(BrivoAppareil v)
{
    return nom<4>("BrivoAppareil", {"iphone", "ipad", "mac", "android"}, v);
}

QString texteEnum(BrivoPalier v) { return nom<3>("BrivoPalier", {"etroit", "moyen", "large"}, v); }

}  // namespace brivo
