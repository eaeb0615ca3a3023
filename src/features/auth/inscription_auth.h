#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::auth {

// The sign-in screens: password (and passkey) sign-in, forgotten password.
void inscrire(RegistreApp &registre);

}  // namespace brivo::auth
