// Formatted text: the Yjs rules for format markers around inserts, deletes and formatting.

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

namespace {

// The attributes in force, in the order of a JavaScript Map as yjs keeps them: a key set again
// keeps its place, a key removed and set again goes last. Marks are written in that order.
class AttributeState final {
public:
    [[nodiscard]] const Any *find(const std::string &key) const
    {
        for (const auto &[k, v] : entries_)
            if (k == key)
                return &v;
        return nullptr;
    }
    void set(const std::string &key, const Any &value)
    {
        for (auto &[k, v] : entries_) {
            if (k == key) {
                v = value;
                return;
            }
        }
        entries_.emplace_back(key, value);
    }
    void erase(const std::string &key)
    {
        std::erase_if(entries_, [&key](const auto &e) { return e.first == key; });
    }
    [[nodiscard]] auto begin() const { return entries_.begin(); }
    [[nodiscard]] auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<std::string, Any>> entries_;
};

struct TextPosition {
    Item *left = nullptr;
    Item *right = nullptr;
    std::uint64_t index = 0;
    AttributeState current;
};

// Formatting values compare as in JavaScript: `===` takes numbers by value and objects and
// arrays by identity (copies of an `Any` share its object, so a mark written again from the
// value in force is the same object); `equalAttrs` also takes objects and arrays whose own
// entries are `===`.
const void *objectOf(const Any &v)
{
    if (const auto *m = std::get_if<std::shared_ptr<AnyMap>>(&v.value))
        return m->get();
    if (const auto *a = std::get_if<std::shared_ptr<AnyArray>>(&v.value))
        return a->get();
    return nullptr;
}

std::optional<double> numberOf(const Any &v)
{
    if (const auto *i = std::get_if<std::int64_t>(&v.value))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&v.value))
        return *d;
    return std::nullopt;
}

bool sameValue(const Any &a, const Any &b)
{
    const void *objectA = objectOf(a);
    const void *objectB = objectOf(b);
    if (objectA || objectB)
        return objectA == objectB;
    const auto numberA = numberOf(a);
    const auto numberB = numberOf(b);
    if (numberA && numberB)
        return *numberA == *numberB;
    return a == b;
}

bool equalAttrs(const Any &a, const Any &b)
{
    if (sameValue(a, b))
        return true;
    const auto *mapA = std::get_if<std::shared_ptr<AnyMap>>(&a.value);
    const auto *mapB = std::get_if<std::shared_ptr<AnyMap>>(&b.value);
    if (mapA && mapB) {
        if ((*mapA)->size() != (*mapB)->size())
            return false;
        for (const auto &entry : **mapA) {
            auto it = std::find_if((*mapB)->begin(), (*mapB)->end(),
                                   [&entry](const auto &e) { return e.first == entry.first; });
            if (it == (*mapB)->end() || !sameValue(it->second, entry.second))
                return false;
        }
        return true;
    }
    const auto *arrayA = std::get_if<std::shared_ptr<AnyArray>>(&a.value);
    const auto *arrayB = std::get_if<std::shared_ptr<AnyArray>>(&b.value);
    if (arrayA && arrayB) {
        return std::equal((*arrayA)->begin(), (*arrayA)->end(), (*arrayB)->begin(),
                          (*arrayB)->end(),
                          [](const Any &x, const Any &y) { return sameValue(x, y); });
    }
    return false;
}

const ContentFormat *formatOf(const Item *item)
{
    return std::get_if<ContentFormat>(&item->content);
}

void updateCurrent(AttributeState &state, const ContentFormat &f)
{
    if (f.value->value.isNull())
        state.erase(*f.key);
    else
        state.set(*f.key, f.value->value);
}

void forward(TextPosition &pos)
{
    if (!pos.right->deleted) {
        if (const ContentFormat *f = formatOf(pos.right))
            updateCurrent(pos.current, *f);
        else
            pos.index += pos.right->length;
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
                    tr.doc.store.getItemCleanStart(
                        tr, ID{pos.right->id.client, pos.right->id.clock + count});
                pos.index += pos.right->length;
                count -= pos.right->length;
            }
        }
        pos.left = pos.right;
        pos.right = pos.right->right;
    }
}

// From the position cache, or from the start once the text holds formatting marks: the
// formatting in force at `index` is then known, as the deletion clean-up needs it. Yjs drops
// its search markers at the first mark a text receives and walks from the start after that.
TextPosition findPosition(Transaction &tr, AbstractType *t, std::uint64_t index, bool useCache)
{
    TextPosition pos;
    pos.right = t->start;
    if (useCache && !t->hasFormatting && index > 0 && t->cacheItem && !t->cacheItem->deleted) {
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
        if (k == key)
            return &v;
    return nullptr;
}

const Any &nullValue()
{
    static const Any null;
    return null;
}

const Any &currentOrNull(const AttributeState &state, const std::string &key)
{
    const Any *value = state.find(key);
    return value ? *value : nullValue();
}

std::shared_ptr<const JsonValue> jsonValue(const Any &v)
{
    return std::make_shared<const JsonValue>(JsonValue{v, anyToJsJson(v)});
}

Item *newFormat(Transaction &tr, TextPosition &pos, AbstractType *t, const std::string &key,
                const Any &value)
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
            if (!equalAttrs(want ? *want : nullValue(), f->value->value))
                break;
        } else {
            break;
        }
        forward(pos);
    }
}

std::vector<std::pair<std::string, Any>> insertAttributes(Transaction &tr, AbstractType *t,
                                                          TextPosition &pos,
                                                          const Attributes &attrs)
{
    std::vector<std::pair<std::string, Any>> negated;
    for (const auto &[key, value] : attrs) {
        const Any &current = currentOrNull(pos.current, key);
        if (!equalAttrs(current, value)) {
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
            if (it->first == key)
                return it;
        return negated.end();
    };
    while (pos.right) {
        const ContentFormat *f = formatOf(pos.right);
        if (!pos.right->deleted) {
            if (!f)
                break;
            auto it = find(*f->key);
            if (it == negated.end() || !equalAttrs(it->second, f->value->value))
                break;
            negated.erase(it);
        }
        forward(pos);
    }
    for (const auto &[key, value] : negated) {
        pos.right = newFormat(tr, pos, t, key, value);
        forward(pos);
    }
}

void cleanupFormattingGap(Transaction &tr, Item *start, Item *curr,
                          const AttributeState &startAttrs, AttributeState &currAttrs)
{
    Item *end = start;
    std::map<std::string, const ContentFormat *> endFormats;
    while (end && (!end->countable || end->deleted)) {
        if (!end->deleted)
            if (const ContentFormat *f = formatOf(end))
                endFormats[*f->key] = f;
        end = end->right;
    }
    bool reachedCurr = false;
    while (start != end) {
        if (curr == start)
            reachedCurr = true;
        if (!start->deleted) {
            if (const ContentFormat *f = formatOf(start)) {
                const Any &startValue = currentOrNull(startAttrs, *f->key);
                auto endIt = endFormats.find(*f->key);
                if ((endIt == endFormats.end() || endIt->second != f)
                    || sameValue(startValue, f->value->value)) {
                    start->remove(tr);
                    if (!reachedCurr
                        && sameValue(currentOrNull(currAttrs, *f->key), f->value->value)
                        && !sameValue(startValue, f->value->value)) {
                        if (startValue.isNull())
                            currAttrs.erase(*f->key);
                        else
                            currAttrs.set(*f->key, startValue);
                    }
                }
                if (!reachedCurr && !start->deleted)
                    updateCurrent(currAttrs, *f);
            }
        }
        start = start->right;
    }
}

}  // namespace

void textInsert(Transaction &tr, AbstractType *t, std::uint64_t index, const std::u16string &text,
                const std::optional<Attributes> &attributes)
{
    if (text.empty())
        return;
    t->cacheLocked = true;
    try {
        // The cache skips the formatting in force, which only a text holding marks has: given
        // attributes or not, a text without marks can start from it.
        TextPosition pos = findPosition(tr, t, index, true);
        // Without attributes the text takes the formatting in force at the position.
        Attributes attrs;
        if (attributes) {
            attrs = *attributes;
            for (const auto &[key, value] : pos.current)
                if (!lookup(attrs, key))
                    attrs.emplace_back(key, nullValue());
        } else {
            attrs.assign(pos.current.begin(), pos.current.end());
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
    if (length == 0)
        return;
    t->cacheLocked = true;
    TextPosition pos = findPosition(tr, t, index, true);
    const AttributeState startAttrs = pos.current;
    Item *start = pos.right;
    while (length > 0 && pos.right) {
        Item *r = pos.right;
        if (!r->deleted
            && (std::holds_alternative<ContentString>(r->content)
                || std::holds_alternative<ContentEmbed>(r->content)
                || std::holds_alternative<ContentType>(r->content))) {
            if (length < r->length)
                tr.doc.store.getItemCleanStart(tr, ID{r->id.client, r->id.clock + length});
            length -= r->length;
            r->remove(tr);
        }
        forward(pos);
    }
    // Only marks are cleaned up: a text that never held one has none.
    if (start && t->hasFormatting)
        cleanupFormattingGap(tr, start, pos.right, startAttrs, pos.current);
    t->cacheLocked = false;
    // The position cache moves next to the deleted range, past a few deleted neighbours.
    auto live = [](const Item *n) { return n->countable && !n->deleted; };
    Item *right = pos.right;
    for (int steps = 0; right && !live(right) && steps < 32; ++steps)
        right = right->right;
    Item *left = pos.left;
    for (int steps = 0; left && !live(left) && steps < 32; ++steps)
        left = left->left;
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
    if (length == 0)
        return;
    TextPosition pos = findPosition(tr, t, index, false);
    if (!pos.right)
        return;
    minimizeAttributeChanges(pos, attributes);
    auto negated = insertAttributes(tr, t, pos, attributes);
    auto findNeg = [&](const std::string &key) {
        for (auto it = negated.begin(); it != negated.end(); ++it)
            if (it->first == key)
                return it;
        return negated.end();
    };
    while (pos.right) {
        Item *r = pos.right;
        if (!(length > 0 || (!negated.empty() && (r->deleted || formatOf(r)))))
            break;
        if (!r->deleted) {
            if (const ContentFormat *f = formatOf(r)) {
                const Any *attr = lookup(attributes, *f->key);
                if (attr) {
                    if (equalAttrs(*attr, f->value->value)) {
                        if (auto it = findNeg(*f->key); it != negated.end())
                            negated.erase(it);
                    } else {
                        if (length == 0)
                            break;
                        if (auto it = findNeg(*f->key); it != negated.end())
                            it->second = f->value->value;
                        else
                            negated.emplace_back(*f->key, f->value->value);
                    }
                    r->remove(tr);
                } else {
                    pos.current.set(*f->key, f->value->value);
                }
            } else {
                if (length < r->length)
                    tr.doc.store.getItemCleanStart(tr, ID{r->id.client, r->id.clock + length});
                length -= std::min(length, r->length);
            }
        }
        forward(pos);
    }
    insertNegatedAttributes(tr, t, pos, std::move(negated));
    t->dropCache();
}

}  // namespace brivo::crdt
