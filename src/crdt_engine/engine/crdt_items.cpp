#include <unordered_set>

#include "crdt_engine/engine/crdt_model.h"

namespace brivo::crdt {

// ---- contents

std::uint8_t contentRef(const Content &content)
{
    return static_cast<std::uint8_t>(content.index() + 1);
}

std::uint64_t contentLength(const Content &content)
{
    return std::visit(
        [](const auto &c) -> std::uint64_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ContentDeleted>)
                return c.length;
            else if constexpr (std::is_same_v<T, ContentString>)
                return c.text.size();
            else if constexpr (std::is_same_v<T, ContentAny>)
                return c.values.size();
            else if constexpr (std::is_same_v<T, ContentJson>)
                return c.texts.size();
            else
                return 1;
        },
        content);
}

bool contentCountable(const Content &content)
{
    return !std::holds_alternative<ContentDeleted>(content)
           && !std::holds_alternative<ContentFormat>(content);
}

namespace {

// Gives back the room a cut text no longer needs.
void trimText(std::u16string &text)
{
    if (text.capacity() > text.size() + text.size() / 4 + 8)
        text.shrink_to_fit();
}

}  // namespace

Content spliceContent(Content &content, std::uint64_t offset)
{
    if (auto *d = std::get_if<ContentDeleted>(&content)) {
        Content right = ContentDeleted{d->length - offset};
        d->length = offset;
        return right;
    }
    if (auto *s = std::get_if<ContentString>(&content)) {
        ContentString right{s->text.substr(offset)};
        s->text.resize(offset);
        trimText(s->text);
        const char16_t last = s->text.empty() ? 0 : s->text.back();
        if (last >= 0xD800 && last <= 0xDBFF) {
            // A surrogate pair cut in two: both halves become U+FFFD.
            s->text.back() = 0xFFFD;
            if (!right.text.empty())
                right.text[0] = 0xFFFD;
        }
        return right;
    }
    if (auto *a = std::get_if<ContentAny>(&content)) {
        ContentAny right{std::vector<Any>(a->values.begin() + static_cast<std::ptrdiff_t>(offset),
                                          a->values.end())};
        a->values.resize(offset);
        return right;
    }
    if (auto *j = std::get_if<ContentJson>(&content)) {
        ContentJson right{std::vector<std::string>(
            j->texts.begin() + static_cast<std::ptrdiff_t>(offset), j->texts.end())};
        j->texts.resize(offset);
        return right;
    }
    throw DecodeError("contenu indivisible");
}

bool mergeContent(Content &left, Content &right)
{
    if (left.index() != right.index())
        return false;
    if (auto *d = std::get_if<ContentDeleted>(&left)) {
        d->length += std::get<ContentDeleted>(right).length;
        return true;
    }
    if (auto *s = std::get_if<ContentString>(&left)) {
        const std::u16string &more = std::get<ContentString>(right).text;
        const std::size_t size = s->text.size() + more.size();
        // Slow growth: a merged run keeps little unused room.
        if (size > s->text.capacity())
            s->text.reserve(size + size / 8);
        s->text += more;
        return true;
    }
    if (auto *a = std::get_if<ContentAny>(&left)) {
        auto &r = std::get<ContentAny>(right).values;
        a->values.insert(a->values.end(), r.begin(), r.end());
        return true;
    }
    if (auto *j = std::get_if<ContentJson>(&left)) {
        auto &r = std::get<ContentJson>(right).texts;
        j->texts.insert(j->texts.end(), r.begin(), r.end());
        return true;
    }
    return false;
}

// ---- items

Item::Item(ID id, Content c) : Block(BlockKind::Item, id, contentLength(c)), content(std::move(c))
{
    countable = contentCountable(content);
}

namespace {

void noteDeletedChild(Transaction &tr, const Item *item)
{
    auto before = tr.beforeState.find(item->id.client);
    if (item->id.clock < (before == tr.beforeState.end() ? 0 : before->second))
        tr.mergeBlocks.push_back(item->id);
}

// Marks one item deleted; returns its shared type when it holds one.
AbstractType *markRemoved(Transaction &tr, Item *item)
{
    if (AbstractType *parent = item->parent) {
        if (item->countable && !item->parentSub)
            parent->length -= item->length;
        if (!parent->cacheLocked || parent->cacheItem == item)
            parent->dropCache();
    }
    item->markDeleted();
    tr.deleteSet.add(item->id.client, item->id.clock, item->length);
    if (item->parent)
        tr.addChanged(item->parent);
    return item->contentType();
}

}  // namespace

// Children of deleted types go with them, depth first in document order, without recursion:
// a peer can nest types as deep as it likes.
void Item::remove(Transaction &tr)
{
    if (deleted)
        return;
    struct Level {
        AbstractType *type;
        Item *next;  // next list child to visit
        std::unordered_map<std::string, Item *>::iterator entry;
    };
    std::vector<Level> stack;
    auto enter = [&](AbstractType *type) {
        if (type)
            stack.push_back(Level{type, type->start, type->map.begin()});
    };
    enter(markRemoved(tr, this));
    while (!stack.empty()) {
        Level &level = stack.back();
        Item *child = nullptr;
        if (level.next) {
            child = level.next;
            level.next = child->right;
        } else if (level.entry != level.type->map.end()) {
            child = level.entry->second;
            ++level.entry;
        } else {
            tr.changed.erase(level.type);
            stack.pop_back();
            continue;
        }
        if (child->deleted)
            noteDeletedChild(tr, child);
        else
            enter(markRemoved(tr, child));
    }
}

namespace {

// The last item of a map entry, from the slot the caller found when there is one.
Item *entryItem(const AbstractType *parent, const std::string &key, Item *const *slot)
{
    if (slot)
        return *slot;
    auto it = parent->map.find(key);
    return it == parent->map.end() ? nullptr : it->second;
}

}  // namespace

std::optional<std::uint64_t> Item::getMissing(Transaction &tr)
{
    BlockStore &store = tr.doc.store;
    if (origin && origin->client != id.client && origin->clock >= store.state(origin->client))
        return origin->client;
    if (rightOrigin && rightOrigin->client != id.client
        && rightOrigin->clock >= store.state(rightOrigin->client))
        return rightOrigin->client;
    if (unresolved() && !unresolved()->named && unresolved()->id.client != id.client
        && unresolved()->id.clock >= store.state(unresolved()->id.client))
        return unresolved()->id.client;

    Block *leftBlock = nullptr;
    Block *rightBlock = nullptr;
    if (origin) {
        Block *b = store.find(*origin);
        if (asItem(b)) {
            left = store.getItemCleanEnd(tr, *origin);
            origin = left->lastId();
            leftBlock = left;
        } else {
            leftBlock = b;
            left = nullptr;
        }
    }
    if (rightOrigin) {
        Block *b = store.find(*rightOrigin);
        if (asItem(b)) {
            right = store.getItemCleanStart(tr, *rightOrigin);
            rightOrigin = right->id;
            rightBlock = right;
        } else {
            rightBlock = b;
            right = nullptr;
        }
    }
    const bool leftGc = leftBlock && !leftBlock->isItem();
    const bool rightGc = rightBlock && !rightBlock->isItem();
    if (leftGc || rightGc) {
        parent = nullptr;
        setUnresolved(nullptr);
    } else if (unresolved()) {
        if (unresolved()->named) {
            parent = tr.doc.root(unresolved()->name, TypeKind::Untyped);
        } else {
            Item *parentItem = asItem(store.find(unresolved()->id));
            // A parent that is gone, or that is no shared type, leaves the item without parent:
            // it is kept as garbage-collected.
            parent = parentItem ? parentItem->contentType() : nullptr;
        }
        setUnresolved(nullptr);
    } else if (!parent) {
        if (left) {
            parent = left->parent;
            parentSub = left->parentSub;
        } else if (right) {
            parent = right->parent;
            parentSub = right->parentSub;
        }
    }
    return std::nullopt;
}

void Item::integrate(Transaction &tr, std::uint64_t offset, Item **mapSlot)
{
    BlockStore &store = tr.doc.store;
    if (offset > 0) {
        id.clock += offset;
        left = store.getItemCleanEnd(tr, ID{id.client, id.clock - 1});
        // The part already here was collected: the rest is kept as garbage too.
        if (left)
            origin = left->lastId();
        else
            parent = nullptr;
        Content rest = spliceContent(content, offset);
        content = std::move(rest);
        length -= offset;
    }
    if (!parent) {
        // No parent: keep only the clock range, as garbage.
        auto *gcBlock = new Block(BlockKind::GC, id, length);
        store.add(gcBlock);
        store.graveyard.emplace_back(this);
        return;
    }
    if (!parent->cacheLocked)
        parent->dropCache();
    if ((!left && (!right || right->left)) || (left && left->right != right)) {
        Item *newLeft = left;
        Item *o;
        if (left) {
            o = left->right;
        } else if (parentSub) {
            o = entryItem(parent, *parentSub, mapSlot);
            while (o && o->left)
                o = o->left;
        } else {
            o = parent->start;
        }
        std::unordered_set<Item *> conflicting;
        std::unordered_set<Item *> beforeOrigin;
        while (o && o != right) {
            beforeOrigin.insert(o);
            conflicting.insert(o);
            if (origin == o->origin) {
                if (o->id.client < id.client) {
                    newLeft = o;
                    conflicting.clear();
                } else if (rightOrigin == o->rightOrigin) {
                    break;
                }
            } else if (o->origin) {
                Item *oOrigin = asItem(store.find(*o->origin));
                if (oOrigin && beforeOrigin.contains(oOrigin)) {
                    if (!conflicting.contains(oOrigin)) {
                        newLeft = o;
                        conflicting.clear();
                    }
                } else {
                    break;
                }
            } else {
                break;
            }
            o = o->right;
        }
        left = newLeft;
    }
    if (left) {
        right = left->right;
        left->right = this;
    } else {
        Item *r;
        if (parentSub) {
            r = entryItem(parent, *parentSub, mapSlot);
            while (r && r->left)
                r = r->left;
        } else {
            r = parent->start;
            parent->start = this;
        }
        right = r;
    }
    if (right) {
        right->left = this;
    } else if (parentSub) {
        (mapSlot ? *mapSlot : parent->map[*parentSub]) = this;
        if (left)
            left->remove(tr);
    }
    if (!parentSub && countable && !deleted)
        parent->length += length;
    store.add(this);
    if (std::holds_alternative<ContentDeleted>(content) && !deleted) {
        // Content already collected elsewhere arrives deleted.
        tr.deleteSet.add(id.client, id.clock, length);
        markDeleted();
    }
    if (AbstractType *type = contentType()) {
        type->item = this;
        type->doc = &tr.doc;
    }
    if (std::holds_alternative<ContentFormat>(content))
        parent->hasFormatting = true;
    tr.addChanged(parent);
    if ((parent->item && parent->item->deleted) || (parentSub && right))
        remove(tr);
}

}  // namespace brivo::crdt
