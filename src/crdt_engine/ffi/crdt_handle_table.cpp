#include "crdt_engine/ffi/crdt_handle_table.h"

#include <limits>
#include <mutex>
#include <stdexcept>

namespace brivo::crdt {

HandleTable &HandleTable::instance()
{
    // Never destroyed: handles may be released by App's finalisers during process exit.
    static auto *table = new HandleTable();
    return *table;
}

HandleTable::HandleTable(std::uint64_t nextId)
    : nextId_(nextId >= 1 && nextId <= kLastHandleId ? nextId : 1)
{
}

HandleTable::~HandleTable() = default;

std::uint64_t HandleTable::insert(Ref<RefCounted> object)
{
    if (!object)
        throw std::invalid_argument("brivo_crdt : objet nul");
    std::unique_lock lock(mutex_);
    if (entries_.size() >= kLastHandleId)
        throw std::length_error("brivo_crdt : table des poignées pleine");
    std::uint64_t id = nextId_;
    while (entries_.contains(id))
        id = id == kLastHandleId ? 1 : id + 1;
    entries_.emplace(id, Entry{1, std::move(object)});
    nextId_ = id == kLastHandleId ? 1 : id + 1;
    return id;
}

void HandleTable::retain(std::uint64_t id) noexcept
{
    std::unique_lock lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end() && it->second.holders < std::numeric_limits<std::int32_t>::max())
        ++it->second.holders;
}

void HandleTable::release(std::uint64_t id) noexcept
{
    Ref<RefCounted> removed;
    {
        std::unique_lock lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end())
            return;
        if (--it->second.holders > 0)
            return;
        removed = std::move(it->second.object);
        entries_.erase(it);
    }
    // `removed` goes out of scope here, after the lock: the object is destroyed now unless a
    // call in progress still holds a reference.
}

Ref<RefCounted> HandleTable::share(std::uint64_t id) const
{
    std::shared_lock lock(mutex_);
    auto it = entries_.find(id);
    return it == entries_.end() ? Ref<RefCounted>() : it->second.object;
}

std::int32_t HandleTable::holders(std::uint64_t id) const
{
    std::shared_lock lock(mutex_);
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.holders;
}

std::size_t HandleTable::size() const
{
    std::shared_lock lock(mutex_);
    return entries_.size();
}

}  // namespace brivo::crdt
