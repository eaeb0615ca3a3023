#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::editors {

// Adds what the editors bring to the app: the documents hub, the editor frame of a document
// link, and the sheets formula engine.
void inscrire(RegistreApp &registre);

}  // namespace brivo::editors
