#include <algorithm>

#include "crdt_engine/engine/crdt_model.h"

namespace brivo::crdt {

BlockStore::~BlockStore()
{
    for (auto &[client, blocks] : clients)
        for (Block *b : blocks)
            destroyBlock(b);
}

std::uint64_t BlockStore::state(std::uint64_t client) const
{
    auto it = clients.find(client);
    if (it == clients.end() || it->second.empty())
        return 0;
    const Block *last = it->second.back();
    return last->id.clock + last->length;
}

StateVector BlockStore::stateVector() const
{
    StateVector sv;
    for (const auto &[client, blocks] : clients) {
        if (blocks.empty())
            continue;
        sv[client] = blocks.back()->id.clock + blocks.back()->length;
    }
    return sv;
}

void BlockStore::add(Block *block)
{
    auto &blocks = clients[block->id.client];
    if (!blocks.empty()) {
        const Block *last = blocks.back();
        if (last->id.clock + last->length != block->id.clock)
            throw DecodeError("bloc hors séquence");
    } else if (block->id.clock != 0) {
        throw DecodeError("bloc hors séquence");
    }
    blocks.push_back(block);
}

std::size_t findIndex(const std::vector<Block *> &blocks, std::uint64_t clock)
{
    if (blocks.empty())
        throw DecodeError("horloge introuvable");
    std::size_t left = 0;
    std::size_t right = blocks.size() - 1;
    const Block *mid = blocks[right];
    if (mid->id.clock == clock)
        return right;
    const std::uint64_t end = mid->id.clock + mid->length;
    if (clock >= end)
        throw DecodeError("horloge introuvable");
    std::size_t midIndex =
        end > 1
            ? static_cast<std::size_t>((static_cast<double>(clock) / static_cast<double>(end - 1))
                                       * static_cast<double>(right))
            : 0;
    if (midIndex > right)
        midIndex = right;
    while (left <= right) {
        mid = blocks[midIndex];
        if (mid->id.clock <= clock) {
            if (clock < mid->id.clock + mid->length)
                return midIndex;
            left = midIndex + 1;
        } else {
            if (midIndex == 0)
                break;
            right = midIndex - 1;
        }
        midIndex = (left + right) / 2;
    }
    throw DecodeError("horloge introuvable");
}

Block *BlockStore::find(ID id)
{
    auto it = clients.find(id.client);
    if (it == clients.end())
        throw DecodeError("horloge introuvable");
    return it->second[findIndex(it->second, id.clock)];
}

Item *splitItem(Transaction &tr, Item *left, std::uint64_t diff)
{
    const ID id = left->id;
    auto *right = new Item(ID{id.client, id.clock + diff}, spliceContent(left->content, diff));
    right->origin = ID{id.client, id.clock + diff - 1};
    right->left = left;
    right->right = left->right;
    right->rightOrigin = left->rightOrigin;
    right->parent = left->parent;
    right->parentSub = left->parentSub;
    right->countable = left->countable;
    if (left->deleted)
        right->markDeleted();
    if (left->keep)
        right->keep = true;
    if (left->redone())
        right->setRedone(ID{left->redone()->client, left->redone()->clock + diff});
    left->right = right;
    if (right->right)
        right->right->left = right;
    tr.mergeBlocks.push_back(right->id);
    if (right->parentSub && !right->right && right->parent)
        right->parent->map[*right->parentSub] = right;
    left->length = diff;
    return right;
}

Item *BlockStore::getItemCleanStart(Transaction &tr, ID id)
{
    auto &blocks = clients.at(id.client);
    std::size_t index = findIndex(blocks, id.clock);
    Block *b = blocks[index];
    Item *item = asItem(b);
    if (!item)
        return nullptr;
    if (item->id.clock < id.clock) {
        Item *right = splitItem(tr, item, id.clock - item->id.clock);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return right;
    }
    return item;
}

Item *BlockStore::getItemCleanEnd(Transaction &tr, ID id)
{
    auto &blocks = clients.at(id.client);
    const std::size_t index = findIndex(blocks, id.clock);
    Item *item = asItem(blocks[index]);
    if (!item)
        return nullptr;
    if (id.clock != item->id.clock + item->length - 1) {
        Item *right = splitItem(tr, item, id.clock - item->id.clock + 1);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
    }
    return item;
}

void BlockStore::replace(Block *old, Block *replacement)
{
    auto &blocks = clients.at(old->id.client);
    blocks[findIndex(blocks, old->id.clock)] = replacement;
    graveyard.emplace_back(old);
}

namespace {

bool mergeBlocks(Block *left, Block *right)
{
    if (left->kind != right->kind)
        return false;
    if (left->kind != BlockKind::Item) {
        left->length += right->length;
        return true;
    }
    auto *l = static_cast<Item *>(left);
    auto *r = static_cast<Item *>(right);
    if (r->origin == l->lastId() && l->right == r && l->rightOrigin == r->rightOrigin
        && l->id.client == r->id.client && l->id.clock + l->length == r->id.clock
        && l->deleted == r->deleted && !l->redone() && !r->redone()
        && l->content.index() == r->content.index() && mergeContent(l->content, r->content)) {
        if (l->parent && l->parent->cacheItem == r) {
            l->parent->cacheItem = l;
            if (!l->deleted && l->countable)
                l->parent->cacheIndex -= l->length;
        }
        if (r->keep)
            l->keep = true;
        l->right = r->right;
        if (l->right)
            l->right->left = l;
        l->length += r->length;
        return true;
    }
    return false;
}

}  // namespace

std::size_t tryMergeWithLefts(std::vector<Block *> &blocks, std::size_t pos)
{
    std::size_t i = pos;
    for (; i > 0; --i) {
        Block *right = blocks[i];
        Block *left = blocks[i - 1];
        if (left->isDeleted() == right->isDeleted() && left->kind == right->kind
            && mergeBlocks(left, right)) {
            if (Item *r = asItem(right); r && r->parentSub && r->parent) {
                auto it = r->parent->map.find(*r->parentSub);
                if (it != r->parent->map.end() && it->second == r)
                    it->second = static_cast<Item *>(left);
            }
            continue;
        }
        break;
    }
    const std::size_t merged = pos - i;
    if (merged) {
        for (std::size_t k = pos + 1 - merged; k <= pos; ++k)
            destroyBlock(blocks[k]);
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged),
                     blocks.begin() + static_cast<std::ptrdiff_t>(pos + 1));
    }
    return merged;
}

DeleteSet BlockStore::deleteSet() const
{
    DeleteSet ds;
    for (const auto &[client, blocks] : clients) {
        std::vector<DeleteRange> ranges;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!blocks[i]->isDeleted())
                continue;
            const std::uint64_t clock = blocks[i]->id.clock;
            std::uint64_t len = blocks[i]->length;
            while (i + 1 < blocks.size() && blocks[i + 1]->isDeleted())
                len += blocks[++i]->length;
            ranges.push_back({clock, len});
        }
        if (ranges.empty())
            continue;
        ds.clients[client] = std::move(ranges);
        ds.order.push_back(client);
    }
    return ds;
}

// ---- delete sets

void DeleteSet::add(std::uint64_t client, std::uint64_t clock, std::uint64_t length)
{
    auto [it, added] = clients.try_emplace(client);
    if (added)
        order.push_back(client);
    it->second.push_back({clock, length});
}

void DeleteSet::sortAndMerge()
{
    for (auto &[client, dels] : clients) {
        std::sort(dels.begin(), dels.end(),
                  [](const DeleteRange &a, const DeleteRange &b) { return a.clock < b.clock; });
        std::size_t j = 1;
        for (std::size_t i = 1; i < dels.size(); ++i) {
            DeleteRange &left = dels[j - 1];
            const DeleteRange right = dels[i];
            if (left.clock + left.length >= right.clock) {
                left.length = std::max(left.length, right.clock + right.length - left.clock);
            } else {
                dels[j++] = right;
            }
        }
        if (!dels.empty())
            dels.resize(j);
    }
}

bool DeleteSet::contains(ID id) const
{
    auto it = clients.find(id.client);
    if (it == clients.end())
        return false;
    for (const DeleteRange &r : it->second)
        if (r.clock <= id.clock && id.clock < r.clock + r.length)
            return true;
    return false;
}

void DeleteSet::write(Lib0Encoder &encoder) const
{
    encoder.writeVarUint(clients.size());
    for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
        encoder.writeVarUint(it->first);
        encoder.writeVarUint(it->second.size());
        for (const DeleteRange &r : it->second) {
            encoder.writeVarUint(r.clock);
            encoder.writeVarUint(r.length);
        }
    }
}

DeleteSet DeleteSet::read(Lib0Decoder &decoder)
{
    DeleteSet ds;
    const std::uint64_t n = decoder.readVarUint();
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t client = decoder.readVarUint();
        const std::uint64_t count = decoder.readVarUint();
        if (count > decoder.remaining())
            throw DecodeError("fin des données inattendue");
        auto [entry, added] = ds.clients.try_emplace(client);
        if (added)
            ds.order.push_back(client);
        auto &ranges = entry->second;
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::uint64_t clock = decoder.readVarUint();
            const std::uint64_t len = decoder.readVarUint();
            if (clock + len > 9007199254740991ULL)
                throw DecodeError("horloge hors limites");
            ranges.push_back({clock, len});
        }
    }
    return ds;
}

DeleteSet DeleteSet::merge(const std::vector<const DeleteSet *> &sets)
{
    DeleteSet out;
    for (const DeleteSet *ds : sets)
        for (const auto &[client, ranges] : ds->clients)
            for (const DeleteRange &r : ranges)
                out.add(client, r.clock, r.length);
    out.sortAndMerge();
    return out;
}

}  // namespace brivo::crdt
