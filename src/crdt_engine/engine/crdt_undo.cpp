#include "crdt_engine/engine/crdt_undo.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "crdt_engine/engine/crdt_brivo_doc.h"

namespace brivo::crdt {

std::uint64_t SystemUndoClock::nowMs() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// ---- id sets

namespace {

void sortAndMergeRanges(std::vector<DeleteRange> &ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const DeleteRange &a, const DeleteRange &b) { return a.clock < b.clock; });
    std::size_t j = 1;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        DeleteRange &left = ranges[j - 1];
        const DeleteRange right = ranges[i];
        if (left.clock + left.length >= right.clock)
            left.length = std::max(left.length, right.clock + right.length - left.clock);
        else
            ranges[j++] = right;
    }
    if (!ranges.empty())
        ranges.resize(j);
}

}  // namespace

IdSet IdSet::of(const DeleteSet &ds)
{
    IdSet set;
    std::unordered_set<std::uint64_t> seen;
    auto take = [&set, &seen, &ds](std::uint64_t client) {
        auto found = ds.clients.find(client);
        if (found == ds.clients.end() || !seen.insert(client).second)
            return;
        set.clients.emplace_back(client, found->second);
        sortAndMergeRanges(set.clients.back().second);
    };
    for (std::uint64_t client : ds.order)
        take(client);
    for (const auto &[client, ranges] : ds.clients)
        take(client);
    return set;
}

IdSet IdSet::merged(const IdSet &first, const IdSet &second)
{
    IdSet out = first;
    for (const auto &[client, ranges] : second.clients) {
        auto same =
            std::find_if(out.clients.begin(), out.clients.end(),
                         [client = client](const auto &entry) { return entry.first == client; });
        if (same == out.clients.end()) {
            out.clients.emplace_back(client, ranges);
        } else {
            same->second.insert(same->second.end(), ranges.begin(), ranges.end());
            sortAndMergeRanges(same->second);
        }
    }
    return out;
}

bool IdSet::contains(ID id) const
{
    for (const auto &[client, ranges] : clients) {
        if (client != id.client)
            continue;
        auto after = std::upper_bound(
            ranges.begin(), ranges.end(), id.clock,
            [](std::uint64_t clock, const DeleteRange &r) { return clock < r.clock; });
        return after != ranges.begin()
               && id.clock < std::prev(after)->clock + std::prev(after)->length;
    }
    return false;
}

// ---- walking the store

namespace {

// Index of the block starting exactly at `clock`, splitting the item that holds it.
std::size_t cleanStartIndex(Transaction &tr, std::vector<Block *> &blocks, std::uint64_t clock)
{
    const std::size_t index = findIndex(blocks, clock);
    Item *item = asItem(blocks[index]);
    if (item && item->id.clock < clock) {
        Item *right = splitItem(tr, item, clock - item->id.clock);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, right);
        return index + 1;
    }
    return index;
}

Block *cleanStart(Transaction &tr, ID id)
{
    auto &blocks = tr.doc.store.clients.at(id.client);
    return blocks[cleanStartIndex(tr, blocks, id.clock)];
}

// Calls `f` on every block of `ids`, split at the bounds of each range.
template <typename F>
void forEachBlock(Transaction &tr, const IdSet &ids, F &&f)
{
    BlockStore &store = tr.doc.store;
    for (const auto &[client, ranges] : ids.clients) {
        auto found = store.clients.find(client);
        if (found == store.clients.end() || found->second.empty())
            continue;
        std::vector<Block *> &blocks = found->second;
        const std::uint64_t clockState = store.state(client);
        for (const DeleteRange &range : ranges) {
            if (range.clock >= clockState)
                break;
            if (range.length == 0)
                continue;
            const std::uint64_t end = range.clock + range.length;
            std::size_t index = cleanStartIndex(tr, blocks, range.clock);
            do {
                Block *block = blocks[index++];
                if (end < block->id.clock + block->length)
                    cleanStartIndex(tr, blocks, end);
                f(block);
            } while (index < blocks.size() && blocks[index]->id.clock < end);
        }
    }
}

// The block holding `id`, followed through restored copies, with the distance into it.
std::pair<Block *, std::uint64_t> followRedone(BlockStore &store, ID id)
{
    ID next = id;
    std::uint64_t diff = 0;
    while (true) {
        if (diff > 0)
            next.clock += diff;
        Block *block = store.find(next);
        diff = next.clock - block->id.clock;
        Item *item = asItem(block);
        if (!item || !item->redone())
            return {block, diff};
        next = *item->redone();
    }
}

void keepItem(Item *item, bool keep)
{
    while (item && item->keep != keep) {
        item->keep = keep;
        item = item->parent ? item->parent->item : nullptr;
    }
}

Content copyContent(const Content &content)
{
    return std::visit(
        [](const auto &c) -> Content {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ContentType>)
                return ContentType{std::make_unique<AbstractType>(c.type->kind, c.type->nodeName)};
            else
                return T(c);
        },
        content);
}

Item *parentItemOf(const Item *item) { return item && item->parent ? item->parent->item : nullptr; }

// The restored copy of `item`, or null when it is gone.
Item *redoneCopy(Transaction &tr, const Item *item)
{
    return item->redone() ? asItem(cleanStart(tr, *item->redone())) : nullptr;
}

// `from`, or the first copy of it restored into the node of `parentItem`.
Item *traceIntoParent(Transaction &tr, Item *from, const Item *parentItem)
{
    Item *trace = from;
    while (trace && (!trace->parent || trace->parent->item != parentItem))
        trace = redoneCopy(tr, trace);
    return trace;
}

Item *mapLast(const AbstractType *type, const std::string &key)
{
    auto found = type->map.find(key);
    return found == type->map.end() ? nullptr : found->second;
}

}  // namespace

// ---- the manager

UndoManager::UndoManager(Doc &doc, std::vector<AbstractType *> scope,
                         std::uint64_t captureTimeoutMs, std::shared_ptr<const UndoClock> clock)
    : doc_(doc),
      scope_(scope.begin(), scope.end()),
      captureTimeout_(captureTimeoutMs),
      clock_(std::move(clock))
{
}

bool UndoManager::inScope(const Item *item) const
{
    for (const Item *p = item; p && p->parent; p = p->parent->item)
        if (scope_.contains(p->parent))
            return true;
    return false;
}

bool UndoManager::deletedByHistory(ID id) const
{
    auto deletes = [id](const StackItem &s) { return s.deletions.contains(id); };
    return std::any_of(undoStack_.begin(), undoStack_.end(), deletes)
           || std::any_of(redoStack_.begin(), redoStack_.end(), deletes);
}

void UndoManager::afterTransaction(Transaction &tr, const StateVector &afterState)
{
    if (tr.origin && *tr.origin != kUndoOrigin)
        return;
    bool touchesScope = false;
    for (AbstractType *changed : tr.changed) {
        if (changed->item && changed->item->deleted)
            continue;
        for (const AbstractType *t = changed; t && !touchesScope;
             t = t->item ? t->item->parent : nullptr)
            touchesScope = scope_.contains(t);
        if (touchesScope)
            break;
    }
    if (!touchesScope)
        return;

    std::vector<StackItem> &stack = undoing_ ? redoStack_ : undoStack_;
    if (undoing_) {
        lastChange_ = 0;  // what an undo records is a redo step of its own
    } else if (!redoing_) {
        // A new change drops the redo steps; what they kept may be collected again.
        for (const StackItem &step : redoStack_) {
            forEachBlock(tr, step.deletions, [this](Block *block) {
                Item *item = asItem(block);
                if (item && inScope(item))
                    keepItem(item, false);
            });
        }
        redoStack_.clear();
    }
    IdSet insertions;
    for (const auto &[client, endClock] : afterState) {
        auto before = tr.beforeState.find(client);
        const std::uint64_t startClock = before == tr.beforeState.end() ? 0 : before->second;
        if (endClock > startClock)
            insertions.clients.push_back({client, {{startClock, endClock - startClock}}});
    }
    IdSet deletions = IdSet::of(tr.deleteSet);
    // Deleted content in scope stays in place so that an undo can bring it back.
    forEachBlock(tr, deletions, [this](Block *block) {
        Item *item = asItem(block);
        if (item && inScope(item))
            keepItem(item, true);
    });
    const std::uint64_t now = clock_->nowMs();
    // A clock that went back counts as no time elapsed.
    const bool withinTimeout = now < lastChange_ || now - lastChange_ < captureTimeout_;
    if (lastChange_ > 0 && withinTimeout && !stack.empty() && !undoing_ && !redoing_) {
        StackItem &last = stack.back();
        last.deletions = IdSet::merged(last.deletions, deletions);
        last.insertions = IdSet::merged(last.insertions, insertions);
    } else {
        stack.push_back(StackItem{std::move(insertions), std::move(deletions)});
    }
    if (!undoing_ && !redoing_)
        lastChange_ = now;
}

bool UndoManager::undo() { return pop(undoStack_, undoing_); }

bool UndoManager::redo() { return pop(redoStack_, redoing_); }

bool UndoManager::pop(std::vector<StackItem> &stack, bool &running)
{
    running = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{running};
    bool changed = false;
    doc_.transact(
        [this, &stack, &changed](Transaction &tr) {
            while (!stack.empty() && !changed) {
                const StackItem step = std::move(stack.back());
                stack.pop_back();
                std::vector<Item *> toDelete;
                std::vector<Item *> toRedo;
                std::unordered_set<Item *> redoSet;
                forEachBlock(tr, step.insertions, [this, &tr, &toDelete](Block *block) {
                    Item *item = asItem(block);
                    if (!item)
                        return;
                    if (item->redone()) {
                        auto [target, diff] = followRedone(tr.doc.store, item->id);
                        if (diff > 0)
                            target = cleanStart(tr, ID{target->id.client, target->id.clock + diff});
                        item = asItem(target);
                    }
                    if (item && !item->deleted && inScope(item))
                        toDelete.push_back(item);
                });
                forEachBlock(tr, step.deletions, [this, &step, &toRedo, &redoSet](Block *block) {
                    Item *item = asItem(block);
                    // Items made and deleted within the same step are never brought back.
                    if (item && inScope(item) && !step.insertions.contains(item->id)
                        && redoSet.insert(item).second)
                        toRedo.push_back(item);
                });
                for (Item *item : toRedo)
                    changed = redoItem(tr, item, redoSet, step.insertions) != nullptr || changed;
                // Children before their parents.
                for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it) {
                    (*it)->remove(tr);
                    changed = true;
                }
            }
        },
        std::string(kUndoOrigin));
    return changed;
}

// Deleted ancestors that the same step brings back come back first, outermost first, in a loop:
// types nest without bound.
Block *UndoManager::redoItem(Transaction &tr, Item *item, const std::unordered_set<Item *> &toRedo,
                             const IdSet &insertions)
{
    std::vector<Item *> ancestors;
    for (Item *p = item->parent ? item->parent->item : nullptr;
         p && p->deleted && !p->redone() && toRedo.contains(p);
         p = p->parent ? p->parent->item : nullptr)
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (!redoOne(tr, *it, insertions))
            break;
    return redoOne(tr, item, insertions);
}

Block *UndoManager::redoOne(Transaction &tr, Item *item, const IdSet &insertions)
{
    if (item->redone())
        return cleanStart(tr, *item->redone());
    if (!item->parent)
        return nullptr;
    Item *parentItem = item->parent->item;
    if (parentItem && parentItem->deleted) {
        // Only when this same step brought the parent back (redoItem tried it first).
        if (!parentItem->redone())
            return nullptr;
        while (parentItem && parentItem->redone())
            parentItem = redoneCopy(tr, parentItem);
        if (!parentItem)
            return nullptr;
    }
    AbstractType *parentType = parentItem ? parentItem->contentType() : item->parent;
    if (!parentType)
        return nullptr;

    Item *left = nullptr;
    Item *right = nullptr;
    if (!item->parentSub) {
        // At its former place, between the nearest neighbours now in the same node.
        for (left = item->left; left; left = left->left) {
            if (Item *trace = traceIntoParent(tr, left, parentItem)) {
                left = trace;
                break;
            }
        }
        for (right = item; right; right = right->right) {
            if (Item *trace = traceIntoParent(tr, right, parentItem)) {
                right = trace;
                break;
            }
        }
    } else {
        const std::string &key = *item->parentSub;
        if (item->right) {
            // A later value blocks the old one unless this history removed or replaced it.
            left = item;
            while (left && left->right
                   && (left->right->redone() || insertions.contains(left->right->id)
                       || deletedByHistory(left->right->id))) {
                left = left->right;
                while (left && left->redone())
                    left = redoneCopy(tr, left);
            }
            if (left && left->right)
                return nullptr;
        } else {
            left = mapLast(parentType, key);
        }
        if (left && parentItemOf(left) != parentItem)
            left = mapLast(parentType, key);
    }

    BlockStore &store = tr.doc.store;
    const ID nextId{tr.doc.clientId, store.state(tr.doc.clientId)};
    auto *redone = new Item(nextId, copyContent(item->content));
    redone->left = left;
    if (left)
        redone->origin = left->lastId();
    redone->right = right;
    if (right)
        redone->rightOrigin = right->id;
    redone->parent = parentType;
    redone->parentSub = item->parentSub;
    item->setRedone(nextId);
    keepItem(redone, true);
    redone->integrate(tr, 0);
    return redone;
}

// ---- the document's undo slot

void BrivoDoc::setUndoClock(std::shared_ptr<const UndoClock> clock)
{
    std::lock_guard slot(undoMutex_);
    undoClock_ = std::move(clock);
}

void BrivoDoc::undoInit(const std::vector<std::string> &entries, std::uint64_t captureTimeoutMs)
{
    std::vector<AbstractType *> scope;
    {
        std::unique_lock lock(doc_->lock);
        for (const std::string &entry : entries) {
            const auto colon = entry.find(':');
            if (colon == std::string::npos)
                throw EngineError("portée invalide : " + entry);
            const std::string kind = entry.substr(0, colon);
            TypeKind typeKind;
            if (kind == "array")
                typeKind = TypeKind::Array;
            else if (kind == "text")
                typeKind = TypeKind::Text;
            else if (kind == "map")
                typeKind = TypeKind::Map;
            else if (kind == "xml")
                typeKind = TypeKind::XmlFragment;
            else
                throw EngineError("type de racine inconnu : " + kind);
            scope.push_back(doc_->root(entry.substr(colon + 1), typeKind));
        }
    }
    std::lock_guard slot(undoMutex_);
    auto manager =
        std::make_unique<UndoManager>(*doc_, std::move(scope), captureTimeoutMs, undoClock_);
    std::unique_lock lock(doc_->lock);
    UndoManager *observer = manager.get();
    doc_->setAfterTransactionObserver([observer](Transaction &tr, const StateVector &afterState) {
        observer->afterTransaction(tr, afterState);
    });
    undo_ = std::move(manager);
}

namespace {

using WriteLock = std::unique_lock<std::shared_mutex>;
using ReadLock = std::shared_lock<std::shared_mutex>;

// Runs `f` on the slot's manager, holding the slot's mutex and then the document's lock;
// `none` without a manager.
template <typename Lock, typename F>
bool withManager(std::mutex &slotMutex, const std::unique_ptr<UndoManager> &manager,
                 std::shared_mutex &docLock, bool none, F f)
{
    std::lock_guard slot(slotMutex);
    if (!manager)
        return none;
    Lock lock(docLock);
    return f(*manager);
}

}  // namespace

void BrivoDoc::undoStopCapturing()
{
    (void)withManager<WriteLock>(undoMutex_, undo_, doc_->lock, false, [](UndoManager &m) {
        m.stopCapturing();
        return true;
    });
}

bool BrivoDoc::undo()
{
    return withManager<WriteLock>(undoMutex_, undo_, doc_->lock, false,
                                  [](UndoManager &m) { return m.undo(); });
}

bool BrivoDoc::redo()
{
    return withManager<WriteLock>(undoMutex_, undo_, doc_->lock, false,
                                  [](UndoManager &m) { return m.redo(); });
}

bool BrivoDoc::canUndo()
{
    return withManager<ReadLock>(undoMutex_, undo_, doc_->lock, false,
                                 [](UndoManager &m) { return m.canUndo(); });
}

bool BrivoDoc::canRedo()
{
    return withManager<ReadLock>(undoMutex_, undo_, doc_->lock, false,
                                 [](UndoManager &m) { return m.canRedo(); });
}

}  // namespace brivo::crdt
