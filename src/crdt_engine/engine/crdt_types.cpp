#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

namespace {

class CacheLock final {
public:
    explicit CacheLock(AbstractType *t) : type_(t) { type_->cacheLocked = true; }
    ~CacheLock() { type_->cacheLocked = false; }
    CacheLock(const CacheLock &) = delete;
    CacheLock &operator=(const CacheLock &) = delete;

private:
    AbstractType *type_;
};

bool counted(const Item *item) { return item->countable && !item->deleted; }

}  // namespace

Item *newLocalItem(Transaction &tr, Item *left, Item *right, AbstractType *parent,
                   std::shared_ptr<const std::string> parentSub, Content content)
{
    Doc &doc = tr.doc;
    auto *item = new Item(ID{doc.clientId, doc.store.state(doc.clientId)}, std::move(content));
    item->left = left;
    if (left)
        item->origin = left->lastId();
    item->right = right;
    if (right)
        item->rightOrigin = right->id;
    item->parent = parent;
    item->parentSub = std::move(parentSub);
    item->integrate(tr, 0);
    return item;
}

Item *listItemAt(AbstractType *t, std::uint64_t index, std::uint64_t *offset)
{
    Item *p = t->start;
    std::uint64_t before = 0;
    if (t->cacheItem && !t->cacheItem->deleted) {
        p = t->cacheItem;
        before = t->cacheIndex;
        while (p && before > index) {
            p = p->left;
            if (!p) {
                p = t->start;
                before = 0;
                break;
            }
            if (counted(p))
                before -= p->length;
        }
    }
    while (p) {
        if (counted(p)) {
            if (index < before + p->length)
                break;
            before += p->length;
        }
        p = p->right;
    }
    if (p) {
        t->cacheItem = p;
        t->cacheIndex = before;
    }
    if (offset)
        *offset = p ? index - before : 0;
    return p;
}

namespace {

// The item after which an insertion at `index` goes (null for the start), split so that it
// ends exactly at `index`.
Item *insertionLeft(Transaction &tr, AbstractType *t, std::uint64_t index)
{
    if (index == 0)
        return nullptr;
    std::uint64_t offset = 0;
    Item *p = listItemAt(t, index - 1, &offset);
    if (!p)
        throw std::out_of_range("index hors limites");
    if (offset + 1 < p->length)
        tr.doc.store.getItemCleanStart(tr, ID{p->id.client, p->id.clock + offset + 1});
    return p;
}

}  // namespace

void listInsert(Transaction &tr, AbstractType *t, std::uint64_t index, std::vector<Any> values)
{
    if (values.empty())
        return;
    CacheLock lock(t);
    Item *left = insertionLeft(tr, t, index);
    Item *right = left ? left->right : t->start;
    Item *item = newLocalItem(tr, left, right, t, nullptr, ContentAny{std::move(values)});
    t->cacheItem = item;
    t->cacheIndex = index;
}

AbstractType *listInsertType(Transaction &tr, AbstractType *t, std::uint64_t index, TypeKind kind,
                             std::string nodeName)
{
    CacheLock lock(t);
    Item *left = insertionLeft(tr, t, index);
    Item *right = left ? left->right : t->start;
    Item *item =
        newLocalItem(tr, left, right, t, nullptr,
                     ContentType{std::make_unique<AbstractType>(kind, std::move(nodeName))});
    t->cacheItem = item;
    t->cacheIndex = index;
    return item->contentType();
}

void listDelete(Transaction &tr, AbstractType *t, std::uint64_t index, std::uint64_t length)
{
    if (length == 0)
        return;
    CacheLock lock(t);
    std::uint64_t offset = 0;
    Item *n = listItemAt(t, index, &offset);
    if (n && offset > 0)
        n = tr.doc.store.getItemCleanStart(tr, ID{n->id.client, n->id.clock + offset});
    while (length > 0 && n) {
        if (!n->deleted) {
            if (length < n->length)
                tr.doc.store.getItemCleanStart(tr, ID{n->id.client, n->id.clock + length});
            const std::uint64_t len = n->length;
            n->remove(tr);
            length -= n->countable ? len : 0;
        }
        n = n->right;
    }
    if (n && counted(n)) {
        t->cacheItem = n;
        t->cacheIndex = index;
    } else {
        t->dropCache();
    }
    if (length > 0)
        throw std::out_of_range("index hors limites");
}

Item *mapEntry(const AbstractType *t, const std::string &key)
{
    auto it = t->map.find(key);
    if (it == t->map.end() || it->second->deleted)
        return nullptr;
    return it->second;
}

namespace {

ContentAny oneValue(Any value)
{
    ContentAny content;
    content.values.reserve(1);
    content.values.push_back(std::move(value));
    return content;
}

}  // namespace

void mapSet(Transaction &tr, AbstractType *t, const std::string &key, Any value)
{
    auto [it, added] = t->map.try_emplace(key, nullptr);
    try {
        mapSetInSlot(tr, t, it->second, key, std::move(value));
    } catch (...) {
        // No entry without an item.
        if (!it->second)
            t->map.erase(it);
        throw;
    }
}

void mapSetInSlot(Transaction &tr, AbstractType *t, Item *&slot, const std::string &key, Any value)
{
    Item *left = slot;
    // The entry's key is shared by every item written under it.
    std::shared_ptr<const std::string> sub =
        left && left->parentSub ? left->parentSub : std::make_shared<const std::string>(key);
    Doc &doc = tr.doc;
    auto *item =
        new Item(ID{doc.clientId, doc.store.state(doc.clientId)}, oneValue(std::move(value)));
    item->left = left;
    if (left)
        item->origin = left->lastId();
    item->parent = t;
    item->parentSub = std::move(sub);
    item->integrate(tr, 0, &slot);
}

void mapDelete(Transaction &tr, AbstractType *t, const std::string &key)
{
    auto it = t->map.find(key);
    if (it != t->map.end())
        it->second->remove(tr);
}

std::u16string textString(const AbstractType *t)
{
    std::u16string out;
    for (const Item *n = t->start; n; n = n->right) {
        if (n->deleted)
            continue;
        if (const auto *s = std::get_if<ContentString>(&n->content))
            out += s->text;
    }
    return out;
}

}  // namespace brivo::crdt
