#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::notifications {
void inscrire(RegistreApp &registre);
}
