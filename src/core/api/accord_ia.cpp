#include "core/api/accord_ia.h"

#include "core/api/http_client.h"

namespace brivo {

bool AccordIA::estRefus(const std::optional<Json> &body)
{
    if (!body || !body->is_object())
        return false;
    const QString kCode = QStringLiteral("accord_ia_requis");
    if (textOf(*body, "code") == kCode)
        return true;
    const Json *inner = member(*body, "brivo_erreur");
    return inner && textOf(*inner, "code") == kCode;
}

AccordIA &AccordIA::instance()
{
    static AccordIA accord;
    return accord;
}

QCoro::Task<bool> AccordIA::demander(std::optional<Json> textes, std::shared_ptr<HttpClient> client)
{
    if (pending_ && !pending_->done())
        co_return co_await pending_->wait();
    auto pending = SharedPending<bool>::create();
    pending_ = pending;
    bool accepted = false;
    if (demandeur_) {
        try {
            accepted = co_await demandeur_(std::move(textes), std::move(client));
        } catch (...) {
            accepted = false;
        }
    }
    pending->complete(accepted);
    co_return accepted;
}

}  // namespace brivo
