#pragma once

// The one validator of REST bodies: every resource checks its fields here.

#include <functional>

#include "local_resources.h"

namespace brivo::local {

// Longest text accepted by a field without its own maximum.
inline constexpr int kMaxTextLength = 100000;

// True when another row already holds this value of a unique field.
using UniqueCheck = std::function<bool(const FieldSpec &, const Json &value)>;

// Checks a POST/PUT (partial = false) or PATCH body. Returns the field errors
// ({"field": ["message"]}, empty when valid) and fills `clean` with the writable fields given,
// in their stored form (decimals as text). Unknown fields are refused; "id" and read-only
// fields are ignored.
[[nodiscard]] Json validateFields(const std::vector<FieldSpec> &fields, const Json &input,
                                  bool partial, const UniqueCheck &taken, Json &clean);

// The message for one value of a field, or an empty text when it is acceptable.
[[nodiscard]] QString checkFieldValue(const FieldSpec &field, const Json &value);

}  // namespace brivo::local
