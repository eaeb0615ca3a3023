#pragma once
// Number and date display formats.

#include <QString>

namespace brivo::editors::sheets {

[[nodiscard]] QString formaterNombre(const QString &code, double x);
[[nodiscard]] bool estFormatDate(const QString &code);
[[nodiscard]] QString formatGeneral(double x);

}  // namespace brivo::editors::sheets
