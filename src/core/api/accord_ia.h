#pragma once

// The AI-consent service as the HTTP layer sees it: recognising a refusal that needs the
// user's consent, and asking for it. The assistant installs the sheet that asks.

#include "core/api/shared_pending.h"
#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace brivo {

class HttpClient;

class AccordIA final {
public:
    // The body is an object whose "code", or the "code" in its "brivo_erreur", is
    // "accord_ia_requis".
    [[nodiscard]] static bool estRefus(const std::optional<Json> &body);

    static AccordIA &instance();

    // Shows the consent sheet (texts from the refusal, or absent) and records the answer
    // through the given client; true when the user accepted.
    using Demandeur = std::function<QCoro::Task<bool>(std::optional<Json> textes,
                                                      std::shared_ptr<HttpClient> client)>;
    void setDemandeur(Demandeur demandeur) { demandeur_ = std::move(demandeur); }

    // Asks once for every caller while a request is pending; false when nobody can ask.
    QCoro::Task<bool> demander(std::optional<Json> textes, std::shared_ptr<HttpClient> client);

private:
    AccordIA() = default;
    Demandeur demandeur_;
    std::shared_ptr<SharedPending<bool>> pending_;
};

}  // namespace brivo
