#include "core/api/brivo_field_schema.h"

#include <stdexcept>

namespace brivo {

BrivoFieldSpec BrivoFieldSpec::fromJson(const QString &key, const Json &entry)
{
    BrivoFieldSpec spec;
    spec.key = key;
    spec.label = key;
    if (const Json *type = member(entry, "type"); type && !type->is_null())
        spec.kind = asText(*type);
    spec.required = boolOf(entry, "required").value_or(false);
    spec.readOnly = boolOf(entry, "read_only").value_or(false);
    if (const Json *label = member(entry, "label"); label && !label->is_null())
        spec.label = asText(*label);
    if (const Json *help = member(entry, "help_text"); help && !help->is_null()) {
        if (!help->is_string())
            throw std::invalid_argument("help_text is not a text");
        spec.helpText = qs(help->get<std::string>());
    }
    if (const Json *max = member(entry, "max_length"); max && !max->is_null()) {
        const std::optional<std::int64_t> value = truncated(*max);
        if (!value)
            throw std::invalid_argument("max_length is not a number");
        spec.maxLength = value;
    }
    if (const Json *choices = member(entry, "choices"); choices && choices->is_array()) {
        for (const Json &c : *choices) {
            if (!c.is_object())
                continue;
            BrivoChoice choice;
            choice.value = c.contains("value") ? c["value"] : Json();
            const Json *name = member(c, "display_name");
            choice.displayName = asText(name && !name->is_null() ? *name : choice.value);
            spec.choices.push_back(std::move(choice));
        }
    }
    return spec;
}

}  // namespace brivo
