#pragma once

// Where a schema form reads its fields and sends its record. The form knows only this
// interface; the REST resource behind it is one source among others.

#include "core/api/brivo_field_schema.h"
#include "core/json/brivo_json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace brivo {

class BrivoFormSource {
public:
    virtual ~BrivoFormSource() = default;
    // The fields of a new record, or of an edited one. Failures throw BrivoApiError.
    virtual QCoro::Task<FieldSchema> describe(bool editing) = 0;
    // Creates the record (no id) or updates the one with that id; returns the saved record.
    // A refusal throws BrivoApiError with its field errors.
    virtual QCoro::Task<Json> save(std::optional<QString> id, Json body) = 0;

    // The REST resource of that name ("emails/contacts"): OPTIONS, POST and PATCH.
    [[nodiscard]] static std::shared_ptr<BrivoFormSource> ressource(QString resource);
};

}  // namespace brivo
