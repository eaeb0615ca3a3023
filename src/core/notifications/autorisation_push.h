#pragma once

namespace brivo {

// The push permission as the system reports it.
enum class AutorisationPush { Accordee, Inconnue, NonDemandee, Provisoire, Refusee };

}  // namespace brivo
