// The REST resource as the source of a schema form.

#include "core/api/brivo_api.h"
#include "design/components/brivo_form_source.h"

namespace brivo {
namespace {

class RessourceFormSource final : public BrivoFormSource {
public:
    explicit RessourceFormSource(QString resource) : resource_(std::move(resource)) {}

    QCoro::Task<FieldSchema> describe(bool editing) override
    {
        QString resource = resource_;
        co_return co_await BrivoApi::instance().describe(
            std::move(resource), editing ? QStringLiteral("PUT") : QStringLiteral("POST"));
    }

    QCoro::Task<Json> save(std::optional<QString> id, Json body) override
    {
        QString resource = resource_;
        if (id)
            co_return co_await BrivoApi::instance().update(std::move(resource), *id,
                                                           std::move(body));
        co_return co_await BrivoApi::instance().create(std::move(resource), std::move(body));
    }

private:
    QString resource_;
};

}  // namespace

std::shared_ptr<BrivoFormSource> BrivoFormSource::ressource(QString resource)
{
    return std::make_shared<RessourceFormSource>(std::move(resource));
}

}  // namespace brivo
