#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::conversation {

// The open conversation screen, for the "/discussion/:id" and "/groupe/:id" routes.
void inscrire(RegistreApp &registre);

}  // namespace brivo::conversation
