#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::editors {

// Adds what the editors bring to the app: today the sheets formula engine, which has no
// screen yet.
void inscrire(RegistreApp &registre);

}  // namespace brivo::editors
