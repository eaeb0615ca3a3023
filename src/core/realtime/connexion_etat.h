#pragma once

namespace brivo {

// The connection state shown to the user.
enum class BrivoConnexionEtat { connecte, reconnexion, horsLigne };

}  // namespace brivo
