#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::chat {

// Adds what the chat brings to the app: today its engine without screens, reached by the
// desktop's quick actions (the conversations and their drafts).
void inscrire(RegistreApp &registre);

}  // namespace brivo::chat
