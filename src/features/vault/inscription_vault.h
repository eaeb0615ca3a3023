#pragma once

namespace brivo {
class RegistreApp;
}

namespace brivo::vault {
void inscrire(RegistreApp &registre);
}
