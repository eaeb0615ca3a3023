#pragma once

#include <QString>

namespace brivo::runner {

// A folder under the application's data folder that only the user can enter (mode 0700),
// created on first use. Returns an empty string when it cannot be made private (a symbolic
// link in its place, another owner, a failed chmod).
[[nodiscard]] QString dossierPrive(const QString &nom);

// The same check for a folder given whole (the single-instance socket folder).
[[nodiscard]] bool rendrePrive(const QString &chemin);

}  // namespace brivo::runner
