#pragma once

#include <optional>

#include "features/contrat/registre_app.h"

namespace brivo {

// The registrations of the app shell and of every feature, in start-up order: the one list
// a new feature is added to.
void inscrireFeatures(RegistreApp &registre);

// Puts what the registrations added into the running app (route and admin screens, module
// keys, menu commands (which enable their menu items), tray entries, search rules), then starts the
// features' services. A conflict between two features is logged; the first one keeps what it added.
void installerRegistre(const RegistreApp &registre);

// Takes out of the running app what installerRegistre put in from that registry (hook slots
// excepted) (tests).
void desinstallerRegistre(const RegistreApp &registre);

// Both, for the process-wide hook slots; the start-up's first steps call it once.
void inscrireEtInstallerFeatures();

// The search rule an installed feature offers for a REST resource.
[[nodiscard]] std::optional<RegistreApp::RegleRecherche> regleRechercheFeature(
    const QString &ressource);

}  // namespace brivo
