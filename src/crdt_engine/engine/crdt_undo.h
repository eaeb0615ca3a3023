#pragma once

// The undo history of one document, by the rules of the Yjs undo manager: it records the
// local changes to a scope of roots, groups those that follow each other within the capture
// timeout, and undoes or redoes a step as new changes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "crdt_engine/engine/crdt_model.h"

namespace brivo::crdt {

// Milliseconds for the capture timeout; the system clock unless a test sets its own.
class UndoClock {
public:
    virtual ~UndoClock() = default;
    [[nodiscard]] virtual std::uint64_t nowMs() const = 0;
};

class SystemUndoClock final : public UndoClock {
public:
    [[nodiscard]] std::uint64_t nowMs() const override;
};

class ManualUndoClock final : public UndoClock {
public:
    explicit ManualUndoClock(std::uint64_t startMs = 1) : now_(startMs) {}
    [[nodiscard]] std::uint64_t nowMs() const override { return now_.load(); }
    void set(std::uint64_t ms) { now_.store(ms); }
    void advance(std::uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<std::uint64_t> now_;
};

// The origin of the transactions an undo or a redo opens.
inline constexpr std::string_view kUndoOrigin =
    "\x1f"
    "annulation";

// Ids per client, clients in the order they first appeared, ranges sorted and merged.
struct IdSet {
    std::vector<std::pair<std::uint64_t, std::vector<DeleteRange>>> clients;

    [[nodiscard]] static IdSet of(const DeleteSet &ds);
    [[nodiscard]] static IdSet merged(const IdSet &first, const IdSet &second);
    [[nodiscard]] bool contains(ID id) const;
};

class UndoManager final {
public:
    UndoManager(Doc &doc, std::vector<AbstractType *> scope, std::uint64_t captureTimeoutMs,
                std::shared_ptr<const UndoClock> clock);

    // Records a committed transaction; installed as the document's after-transaction observer.
    void afterTransaction(Transaction &tr, const StateVector &afterState);

    // Each opens a transaction of the document: the caller holds the document's write lock.
    // True when a step changed the document.
    bool undo();
    bool redo();
    [[nodiscard]] bool canUndo() const { return !undoStack_.empty(); }
    [[nodiscard]] bool canRedo() const { return !redoStack_.empty(); }
    void stopCapturing() { lastChange_ = 0; }

private:
    struct StackItem {
        IdSet insertions;
        IdSet deletions;
    };

    // Pops steps until one changes the document, in one transaction; `running` is the undoing
    // or redoing flag, set meanwhile.
    bool pop(std::vector<StackItem> &stack, bool &running);
    [[nodiscard]] bool inScope(const Item *item) const;
    [[nodiscard]] bool deletedByHistory(ID id) const;
    Block *redoItem(Transaction &tr, Item *item, const std::unordered_set<Item *> &toRedo,
                    const IdSet &insertions);
    Block *redoOne(Transaction &tr, Item *item, const IdSet &insertions);

    Doc &doc_;
    std::unordered_set<const AbstractType *> scope_;
    std::uint64_t captureTimeout_;
    std::shared_ptr<const UndoClock> clock_;
    std::vector<StackItem> undoStack_;
    std::vector<StackItem> redoStack_;
    std::uint64_t lastChange_ = 0;
    bool undoing_ = false;
    bool redoing_ = false;
};

}  // namespace brivo::crdt
