#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::setup {

// The arrival screens (activation, pairing, invitation, guided follow-up) and the reading of
// pairing links.
void inscrireArrivee(RegistreApp &registre);

}  // namespace brivo::setup
