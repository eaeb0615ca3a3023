#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::chat::liste {

// The conversation list as the messaging tab and as the "chat" module's page.
void inscrire(RegistreApp &registre);

}  // namespace brivo::chat::liste
