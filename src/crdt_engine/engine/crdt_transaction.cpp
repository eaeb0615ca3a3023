#include <chrono>
#include <cstdio>
#include <random>

#include "crdt_engine/engine/crdt_model.h"
#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

Transaction::Transaction(Doc &d, std::optional<std::string> o, bool l)
    : doc(d),
      beforeState(d.store.stateVector()),
      origin(std::move(o)),
      local(l),
      trackChanges(d.hasAfterTransactionObserver())
{
}

void Transaction::addChanged(AbstractType *type)
{
    if (!trackChanges)
        return;
    const Item *item = type->item;
    if (item) {
        if (item->deleted)
            return;
        auto before = beforeState.find(item->id.client);
        if (before == beforeState.end() || item->id.clock >= before->second)
            return;
    }
    changed.insert(type);
}

Doc::Doc(std::uint64_t id) : clientId(id)
{
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            guid += '-';
        else if (i == 14)
            guid += '4';
        else if (i == 19)
            guid += kHex[8 + gen() % 4];
        else
            guid += kHex[gen() % 16];
    }
}

Doc::~Doc()
{
    // Types are owned by their items (in the store) and by `roots_`; the store goes first
    // only after the roots' items no longer matter.
}

AbstractType *Doc::root(const std::string &name, TypeKind kind)
{
    auto it = roots_.find(name);
    if (it == roots_.end()) {
        auto type = std::make_unique<AbstractType>(kind);
        type->doc = this;
        it = roots_.emplace(name, std::move(type)).first;
        it->second->rootName = &it->first;
    } else if (it->second->kind == TypeKind::Untyped && kind != TypeKind::Untyped) {
        it->second->kind = kind;
    }
    return it->second.get();
}

AbstractType *Doc::findRoot(const std::string &name) const
{
    auto it = roots_.find(name);
    return it == roots_.end() ? nullptr : it->second.get();
}

void Doc::transact(const std::function<void(Transaction &)> &body,
                   std::optional<std::string> origin, bool local)
{
    Transaction tr(*this, std::move(origin), local);
    std::exception_ptr failure;
    try {
        body(tr);
    } catch (...) {
        failure = std::current_exception();
    }
    commit(tr);
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// Collects a deleted item and everything below it: children become GC blocks, the item itself
// keeps its place with deleted content. Iterative, as types can nest without bound.
void gcItem(BlockStore &store, Item *top)
{
    if (!top->contentType()) {
        top->content = ContentDeleted{top->length};
        return;
    }
    std::vector<Item *> order{top};  // parents before their children
    for (std::size_t i = 0; i < order.size(); ++i) {
        AbstractType *type = order[i]->contentType();
        if (!type)
            continue;
        for (Item *child = type->start; child; child = child->right)
            order.push_back(child);
        for (auto &[key, last] : type->map)
            for (Item *child = last; child; child = child->left)
                order.push_back(child);
    }
    for (Item *item : order) {
        if (AbstractType *type = item->contentType()) {
            type->start = nullptr;
            type->map.clear();
        }
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Item *item = *it;
        if (item == top)
            item->content = ContentDeleted{item->length};
        else
            store.replace(item, new Block(BlockKind::GC, item->id, item->length));
    }
}

void tryGcDeleteSet(const DeleteSet &ds, BlockStore &store)
{
    for (const auto &[client, ranges] : ds.clients) {
        auto found = store.clients.find(client);
        if (found == store.clients.end())
            continue;
        auto &blocks = found->second;
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
            const std::uint64_t end = r->clock + r->length;
            for (std::size_t si = findIndex(blocks, r->clock);
                 si < blocks.size() && blocks[si]->id.clock < end; ++si) {
                Item *item = asItem(blocks[si]);
                if (item && item->deleted && !item->keep)
                    gcItem(store, item);
            }
        }
    }
}

void tryMergeDeleteSet(const DeleteSet &ds, BlockStore &store)
{
    for (const auto &[client, ranges] : ds.clients) {
        auto found = store.clients.find(client);
        if (found == store.clients.end())
            continue;
        auto &blocks = found->second;
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
            auto si = static_cast<std::ptrdiff_t>(
                std::min(blocks.size() - 1, 1 + findIndex(blocks, r->clock + r->length - 1)));
            while (si > 0 && blocks[static_cast<std::size_t>(si)]->id.clock >= r->clock)
                si -= 1
                      + static_cast<std::ptrdiff_t>(
                          tryMergeWithLefts(blocks, static_cast<std::size_t>(si)));
        }
    }
}

}  // namespace

void Doc::commit(Transaction &tr)
{
    auto T0 = std::chrono::steady_clock::now();
    auto TT = [&]() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
            .count();
    };
    tr.deleteSet.sortAndMerge();
    const StateVector afterState = store.stateVector();
    if (afterTransaction_)
        afterTransaction_(tr, afterState);
    std::fprintf(stderr, "TMP  commit pre %.1f\n", TT());
    if (gc)
        tryGcDeleteSet(tr.deleteSet, store);
    std::fprintf(stderr, "TMP  gc %.1f\n", TT());
    tryMergeDeleteSet(tr.deleteSet, store);
    for (const auto &[client, clock] : afterState) {
        auto before = tr.beforeState.find(client);
        const std::uint64_t beforeClock = before == tr.beforeState.end() ? 0 : before->second;
        if (beforeClock == clock)
            continue;
        auto &blocks = store.clients[client];
        const std::size_t first = std::max<std::size_t>(findIndex(blocks, beforeClock), 1);
        for (std::size_t i = blocks.size() - 1; i >= first && i < blocks.size();) {
            const std::size_t merged = tryMergeWithLefts(blocks, i);
            if (i < 1 + merged)
                break;
            i -= 1 + merged;
        }
    }
    for (auto it = tr.mergeBlocks.rbegin(); it != tr.mergeBlocks.rend(); ++it) {
        const ID id = *it;
        auto found = store.clients.find(id.client);
        if (found == store.clients.end())
            continue;
        auto &blocks = found->second;
        std::size_t pos;
        try {
            pos = findIndex(blocks, id.clock);
        } catch (const DecodeError &) {
            continue;
        }
        if (pos + 1 < blocks.size()) {
            if (tryMergeWithLefts(blocks, pos + 1) > 1)
                continue;
        }
        if (pos > 0)
            tryMergeWithLefts(blocks, pos);
    }
    std::fprintf(stderr, "TMP  merges %.1f\n", TT());
    if (observer_ && (!tr.deleteSet.empty() || afterState != tr.beforeState)) {
        Lib0Encoder encoder;
        writeClientsStructs(encoder, store, tr.beforeState);
        tr.deleteSet.write(encoder);
        std::fprintf(stderr, "TMP  encode %.1f\n", TT());
        observer_(encoder.take(), tr);
    }
    std::fprintf(stderr, "TMP  observer %.1f\n", TT());
}

}  // namespace brivo::crdt
