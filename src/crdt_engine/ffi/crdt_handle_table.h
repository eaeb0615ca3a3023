#pragma once

// The process-wide table of handles App holds on engine objects. A handle is an id, never
// an address: a stale or made-up value from the other side finds nothing instead of touching
// freed memory. Each entry counts its holders (App's long-lived reference plus one per call
// in progress) and keeps one reference to the object; calls hold references of their own,
// so an object whose last holder leaves during a call is destroyed at the end of that call.

#include <cstdint>
#include <shared_mutex>
#include <unordered_map>

#include "crdt_engine/crdt_ref_counted.h"

namespace brivo::crdt {

class HandleTable final {
public:
    // Ids run from 1 to kLastHandleId, then start again at 1 (skipping ids still in use).
    static constexpr std::uint64_t kLastHandleId = 2'147'483'600;

    static HandleTable &instance();

    explicit HandleTable(std::uint64_t nextId = 1);
    ~HandleTable();
    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;

    // Registers an object with one holder (the caller) and returns its id.
    [[nodiscard]] std::uint64_t insert(Ref<RefCounted> object);
    // Adds a holder; an unknown id is ignored.
    void retain(std::uint64_t id) noexcept;
    // Removes a holder; the last one removes the entry and drops the table's reference,
    // outside the lock. An unknown id is ignored.
    void release(std::uint64_t id) noexcept;
    // A reference to the object of a live id, or null.
    [[nodiscard]] Ref<RefCounted> share(std::uint64_t id) const;

    [[nodiscard]] std::int32_t holders(std::uint64_t id) const;
    [[nodiscard]] std::size_t size() const;

private:
    struct Entry {
        std::int32_t holders = 0;
        Ref<RefCounted> object;
    };

    mutable std::shared_mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t nextId_;
};

}  // namespace brivo::crdt
