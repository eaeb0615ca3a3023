#pragma once

// The text form of the design enumerations: the enumeration's name, a point and the member
// ("BrivoTone.neutral"), members in declaration order.

#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/kit/brivo_appareil.h"
#include "design/theme/brivo_theme.h"

#include <QString>

namespace brivo {

enum class BrivoStatTone { Normal, Accent, Warn, Amber };

[[nodiscard]] QString texteEnum(BrivoTone v);
[[nodiscard]] QString texteEnum(BrivoButtonVariant v);
[[nodiscard]] QString texteEnum(BrivoButtonSize v);
[[nodiscard]] QString texteEnum(BrivoNature v);
[[nodiscard]] QString texteEnum(BrivoStatTone v);
[[nodiscard]] QString texteEnum(BrivoAppareil v);
[[nodiscard]] QString texteEnum(BrivoPalier v);

}  // namespace brivo
