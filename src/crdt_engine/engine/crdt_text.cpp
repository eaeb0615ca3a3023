// Formatted text: the Yjs rules for format markers around inserts, deletes and formatting.

#include <map>

#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

namespace {

using AttributeState = std::map<std::string, Any>;

struct TextPosition {
    Item *left = nullptr;
    Item *right = nullptr;
    std::uint64_t index = 0;
    AttributeState current;
};

const ContentFormat *formatOf(const Item *item)
{
    return std::get_if<ContentFormat>(&item->content);
}

void updateCurrent(AttributeState &state, const ContentFormat &f)
{
    if (f.value->value.isNull()) state.erase(*f.key);
    else state[*f.key] = f.value->value;
}

void forward(TextPosition &pos)
{
    if (!pos.right->deleted) {
        if (const ContentFormat *f = formatOf(pos.right)) updateCurrent(pos.current, *f);
        else pos.index += pos.right->length;
    }
    pos.left = pos.right;
    pos.right = pos.right->right;
}

void findNext(Transaction &tr, TextPosition &pos, std::uint64_t count)
{
    while (pos.right && count > 0) {
        if (!pos.right->deleted) {
            if (const ContentFormat *f = formatOf(pos.right)) {
                updateCurrent(pos.current, *f);
            } else {
                if (count < pos.right->length)
                    tr.doc.store.getItemCleanStart(tr, ID{pos.right->id.client, pos.right->id.clock + count});
                pos.index += pos.right->length;
                count -= pos.right->length;
            }
        }
        pos.left = pos.right;
        pos.right = pos.right->right;
    }
}

// From the start, with the formatting in force; or from the position cache without it.
TextPosition findPosition(Transaction &tr, AbstractType *t, std::uint64_t index, bool useCache)
{
    TextPosition pos;
    pos.right = t->start;
    if (useCache && index > 0 && t->cacheItem && !t->cacheItem->deleted) {
        std::uint64_t offset = 0;
        if (Item *p = listItemAt(t, index - 1, &offset)) {
            pos.left = p->left;
            pos.right = p;
            pos.index = index - 1 - offset;
        }
    }
    findNext(tr, pos, index - pos.index);
    return pos;
}

const Any *lookup(const Attributes &attrs, const std::string &key)
{
    for (const auto &[k, v] : attrs)
        if (k == key) return &v;
    return nullptr;
}

const Any &nullValue()
{
    static const Any null;
    return null;
}

const Any &currentOrNull(const AttributeState &state, const std::string &key)
{
    auto it = state.find(key);
    return it == state.end() ? nullValue() : it->second;
}

std::shared_ptr<const JsonValue> jsonValue(const Any &v)
{
    return std::make_shared<const JsonValue>(JsonValue{v, anyToJsJson(v)});
}

Item *newFormat(Transaction &tr, TextPosition &pos, AbstractType *t, const std::string &key, const Any &value)
{
    return newLocalItem(tr, pos.left, pos.right, t, nullptr,
                        ContentFormat{std::make_shared<const std::string>(key), jsonValue(value)});
}

void minimizeAttributeChanges(TextPosition &pos, const Attributes &attrs)
{
    while (pos.right) {
        const ContentFormat *f = formatOf(pos.right);
        if (pos.right->deleted) {
        } else if (f) {
            const Any *want = lookup(attrs, *f->key);
            if (!((want ? *want : nullValue()) == f->value->value)) break;
        } else {
            break;
        }
        forward(pos);
    }
}

std::vector<std::pair<std::string, Any>> insertAttributes(Transaction &tr, AbstractType *t, TextPosition &pos,
                                                          const Attributes &attrs)
{
    std::vector<std::pair<std::string, Any>> negated;
    for (const auto &[key, value] : attrs) {
        const Any &current = currentOrNull(pos.current, key);
        if (!(current == value)) {
            negated.emplace_back(key, current);
            pos.right = newFormat(tr, pos, t, key, value);
            forward(pos);
        }
    }
    return negated;
}

void insertNegatedAttributes(Transaction &tr, AbstractType *t, TextPosition &pos,
                             std::vector<std::pair<std::string, Any>> negated)
{
    auto find = [&](const std::string &key) {
        for (auto it = negated.begin(); it != negated.end(); ++it)
            if (it->first == key) return it;
        return negated.end();
    };
    while (pos.right) {
        const ContentFormat *f = formatOf(pos.right);
        if (!pos.right->deleted) {
            if (!f) break;
            auto it = find(*f->key);
            if (it == negated.end() || !(it->second == f->value->value)) break;
            negated.erase(it);
        }
        forward(pos);
    }
    for (const auto &[key, value] : negated) {
        pos.right = newFormat(tr, pos, t, key, value);
        forward(pos);
    }
}

void cleanupFormattingGap(Transaction &tr, Item *start, Item *curr, const AttributeState &startAttrs,
                          AttributeState &currAttrs)
{
    Item *end = start;
    std::map<std::string, const ContentFormat *> endFormats;
    while (end && (!end->countable || end->deleted)) {
        if (!end->deleted)
            if (const ContentFormat *f = formatOf(end)) endFormats[*f->key] = f;
        end = end->right;
    }
    bool reachedCurr = false;
    while (start != end) {
        if (curr == start) reachedCurr = true;
        if (!start->deleted) {
            if (const ContentFormat *f = formatOf(start)) {
                const Any &startValue = currentOrNull(startAttrs, *f->key);
                auto endIt = endFormats.find(*f->key);
                if ((endIt == endFormats.end() || endIt->second != f) || startValue == f->value->value) {
                    start->remove(tr);
                    if (!reachedCurr && currentOrNull(currAttrs, *f->key) == f->value->value &&
                        !(startValue == f->value->value)) {
                        if (startValue.isNull()) currAttrs.erase(*f->key);
                        else currAttrs[*f->key] = startValue;
                    }
                }
                if (!reachedCurr && !start->deleted) updateCurrent(currAttrs, *f);
            }
        }
        start = start->right;
    }
}

}  // namespace

void textInsert(Transaction &tr, AbstractType *t, std::uint64_t index, const std::u16string &text,
                const std::optional<Attributes> &attributes)
{
    if (text.empty()) return;
    t->cacheLocked = true;
    try {
        TextPosition pos = findPosition(tr, t, index, !attributes);
        Attributes attrs = attributes ? *attributes : Attributes{};
        if (attributes) {
            for (const auto &[key, value] : pos.current)
                if (!lookup(attrs, key)) attrs.emplace_back(key, nullValue());
        }
        minimizeAttributeChanges(pos, attrs);
        auto negated = insertAttributes(tr, t, pos, attrs);
        const std::uint64_t at = pos.index;
        Item *item = newLocalItem(tr, pos.left, pos.right, t, nullptr, ContentString{text});
        pos.right = item;
        forward(pos);
        insertNegatedAttributes(tr, t, pos, std::move(negated));
        t->cacheItem = item;
        t->cacheIndex = at;
    } catch (...) {
        t->cacheLocked = false;
        t->dropCache();
        throw;
    }
    t->cacheLocked = false;
}

void textDelete(Transaction &tr, AbstractType *t, std::uint64_t index, std::uint64_t length)
{
    if (length == 0) return;
    t->cacheLocked = true;
    TextPosition pos = findPosition(tr, t, index, true);
    const AttributeState startAttrs = pos.current;
    Item *start = pos.right;
    while (length > 0 && pos.right) {
        Item *r = pos.right;
        if (!r->deleted && (std::holds_alternative<ContentString>(r->content) ||
                            std::holds_alternative<ContentEmbed>(r->content) ||
                            std::holds_alternative<ContentType>(r->content))) {
            if (length < r->length) tr.doc.store.getItemCleanStart(tr, ID{r->id.client, r->id.clock + length});
            length -= r->length;
            r->remove(tr);
        }
        forward(pos);
    }
    if (start) cleanupFormattingGap(tr, start, pos.right, startAttrs, pos.current);
    t->cacheLocked = false;
    // The position cache moves next to the deleted range, past a few deleted neighbours.
    auto live = [](const Item *n) { return n->countable && !n->deleted; };
    Item *right = pos.right;
    for (int steps = 0; right && !live(right) && steps < 32; ++steps) right = right->right;
    Item *left = pos.left;
    for (int steps = 0; left && !live(left) && steps < 32; ++steps) left = left->left;
    if (right && live(right)) {
        t->cacheItem = right;
        t->cacheIndex = pos.index;
    } else if (left && live(left) && pos.index >= left->length) {
        t->cacheItem = left;
        t->cacheIndex = pos.index - left->length;
    } else {
        t->dropCache();
    }
}

void textFormat(Transaction &tr, AbstractType *t, std::uint64_t index, std::uint64_t length,
                const Attributes &attributes)
{
    if (length == 0) return;
    TextPosition pos = findPosition(tr, t, index, false);
    if (!pos.right) return;
    minimizeAttributeChanges(pos, attributes);
    auto negated = insertAttributes(tr, t, pos, attributes);
    auto findNeg = [&](const std::string &key) {
        for (auto it = negated.begin(); it != negated.end(); ++it)
            if (it->first == key) return it;
        return negated.end();
    };
    while (pos.right) {
        Item *r = pos.right;
        if (!(length > 0 || (!negated.empty() && (r->deleted || formatOf(r))))) break;
        if (!r->deleted) {
            if (const ContentFormat *f = formatOf(r)) {
                const Any *attr = lookup(attributes, *f->key);
                if (attr) {
                    if (*attr == f->value->value) {
                        if (auto it = findNeg(*f->key); it != negated.end()) negated.erase(it);
                    } else {
                        if (length == 0) break;
                        if (auto it = findNeg(*f->key); it != negated.end()) it->second = f->value->value;
                        else negated.emplace_back(*f->key, f->value->value);
                    }
                    r->remove(tr);
                } else {
                    pos.current[*f->key] = f->value->value;
                }
            } else {
                if (length < r->length) tr.doc.store.getItemCleanStart(tr, ID{r->id.client, r->id.clock + length});
                length -= std::min(length, r->length);
            }
        }
        forward(pos);
    }
    insertNegatedAttributes(tr, t, pos, std::move(negated));
    t->dropCache();
}

}  // namespace brivo::crdt
