#pragma once

// Local changes of shared types: list inserts and deletes (arrays, XML children), map
// entries (maps, XML attributes) and formatted text.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "crdt_engine/engine/crdt_model.h"

namespace brivo::crdt {

// Formatting attributes in the order given; a null value removes the attribute.
using Attributes = std::vector<std::pair<std::string, Any>>;

// Creates and integrates an item of this client between `left` and `right`.
Item *newLocalItem(Transaction &tr, Item *left, Item *right, AbstractType *parent,
                   std::shared_ptr<const std::string> parentSub, Content content);

// Items in order, positions counted in countable units; callers check bounds first.
void listInsert(Transaction &tr, AbstractType *type, std::uint64_t index, std::vector<Any> values);
// Inserts a new shared type at `index` and returns it.
AbstractType *listInsertType(Transaction &tr, AbstractType *type, std::uint64_t index,
                             TypeKind kind, std::string nodeName = {});
void listDelete(Transaction &tr, AbstractType *type, std::uint64_t index, std::uint64_t length);
// The item holding the unit at `index`, or null.
[[nodiscard]] Item *listItemAt(AbstractType *type, std::uint64_t index,
                               std::uint64_t *offset = nullptr);

void mapSet(Transaction &tr, AbstractType *type, const std::string &key, Any value);
// As mapSet, with `slot` the map value of `key` the caller found (null while the key has no
// item): the entry is looked up once.
void mapSetInSlot(Transaction &tr, AbstractType *type, Item *&slot, const std::string &key,
                  Any value);
void mapDelete(Transaction &tr, AbstractType *type, const std::string &key);
// The live entry of `key`, or null.
[[nodiscard]] Item *mapEntry(const AbstractType *type, const std::string &key);

// Inserts text. With `attributes`, the text carries exactly those; without, it takes the
// formatting around it.
void textInsert(Transaction &tr, AbstractType *type, std::uint64_t index,
                const std::u16string &text, const std::optional<Attributes> &attributes);
void textDelete(Transaction &tr, AbstractType *type, std::uint64_t index, std::uint64_t length);
void textFormat(Transaction &tr, AbstractType *type, std::uint64_t index, std::uint64_t length,
                const Attributes &attributes);
// The plain string of a text.
[[nodiscard]] std::u16string textString(const AbstractType *type);

}  // namespace brivo::crdt
