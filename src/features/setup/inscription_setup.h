#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::setup {

// The set-up and sign-in entry screens.
void inscrire(RegistreApp &registre);

}  // namespace brivo::setup
