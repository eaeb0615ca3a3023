// The exported C entry points of brivo_crdt. Only these have default visibility.

#include "crdt_engine/ffi/brivo_crdt_ffi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "crdt_engine/ffi/crdt_dispatch.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

// Test builds define a salt to produce a library whose hash does not match App's.
#ifndef BRIVO_CRDT_HASH_SALT
#define BRIVO_CRDT_HASH_SALT ""
#endif

namespace {

using namespace brivo::crdt;

constexpr std::uint32_t kLibraryHash = crdtInterfaceHash(BRIVO_CRDT_HASH_SALT);

struct FreeDeleter {
    void operator()(std::uint8_t *p) const noexcept { std::free(p); }
};

BrivoCrdtReply toReply(const Bytes &bytes) noexcept
{
    auto *data = static_cast<std::uint8_t *>(std::malloc(std::max<std::size_t>(bytes.size(), 1)));
    if (!data)
        return {nullptr, 0};
    std::memcpy(data, bytes.data(), bytes.size());
    return {data, static_cast<std::int32_t>(bytes.size())};
}

}  // namespace

extern "C" {

uint32_t brivo_crdt_interface_hash(void) { return kLibraryHash; }

uint8_t *brivo_crdt_buffer_alloc(int32_t length)
{
    if (length < 0)
        return nullptr;
    return static_cast<uint8_t *>(std::calloc(std::max<std::size_t>(length, 1), 1));
}

// Like realloc: on failure the old block stays valid and null is returned.
uint8_t *brivo_crdt_buffer_grow(uint8_t *data, int32_t length, int32_t newLength)
{
    if (length < 0 || newLength < 0)
        return nullptr;
    const std::size_t kept = data ? static_cast<std::size_t>(length) : 0;
    auto *grown = static_cast<uint8_t *>(std::realloc(data, std::max<std::size_t>(newLength, 1)));
    if (!grown)
        return nullptr;
    if (static_cast<std::size_t>(newLength) > kept)
        std::memset(grown + kept, 0, static_cast<std::size_t>(newLength) - kept);
    return grown;
}

void brivo_crdt_buffer_free(uint8_t *data, int32_t /*length*/) { std::free(data); }

BrivoCrdtReply brivo_crdt_dispatch(int32_t function, uint8_t *arguments, int32_t capacity,
                                   int32_t length)
{
    try {
        // The block is ours from here on, whatever happens.
        const std::unique_ptr<uint8_t, FreeDeleter> owned(arguments);
        if (capacity < 0 || length < 0 || length > capacity || (!arguments && length > 0)) {
            return toReply(panicReply("brivo_crdt : bloc d’arguments invalide (capacité "
                                      + std::to_string(capacity) + ", longueur "
                                      + std::to_string(length) + ")"));
        }
        return toReply(dispatchCall(HandleTable::instance(), function,
                                    {arguments, static_cast<std::size_t>(length)}));
    } catch (...) {
        return {nullptr, 0};
    }
}

void brivo_crdt_reply_free(uint8_t *data, int32_t /*length*/) { std::free(data); }

void brivo_crdt_doc_retain(uint64_t handle) { HandleTable::instance().retain(handle); }

void brivo_crdt_doc_release(uint64_t handle) { HandleTable::instance().release(handle); }

}  // extern "C"
