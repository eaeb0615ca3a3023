#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::home {
void inscrire(RegistreApp &registre);
}
