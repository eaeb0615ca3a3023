#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::onboarding {

// The first-steps screen (admin path "demarrage") and the team welcome of the first launch.
void inscrire(RegistreApp &registre);

}  // namespace brivo::onboarding
