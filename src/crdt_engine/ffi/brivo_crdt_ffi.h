#pragma once

// The C entry points brivo_crdt exports. App binds them by symbol name after loading the
// library by file name; nothing else of the library is visible.
//
// Buffers: an argument block comes from brivo_crdt_buffer_alloc (zero-filled, growable with
// brivo_crdt_buffer_grow), is filled by the caller and handed to brivo_crdt_dispatch, which
// takes it (the caller must not free it). The reply block returned by the dispatcher belongs
// to the caller, who gives it back with brivo_crdt_reply_free. Lengths are 32-bit signed.

#include <stdint.h>

#if defined(_WIN32)
#define BRIVO_CRDT_EXPORT __declspec(dllexport)
#else
#define BRIVO_CRDT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A reply block: action byte (0 success, 1 engine error, 3 panic) followed by its payload.
// A null pointer means the library could not even allocate the reply.
typedef struct BrivoCrdtReply {
    uint8_t *data;
    int32_t length;
} BrivoCrdtReply;

BRIVO_CRDT_EXPORT uint32_t brivo_crdt_interface_hash(void);

BRIVO_CRDT_EXPORT uint8_t *brivo_crdt_buffer_alloc(int32_t length);
BRIVO_CRDT_EXPORT uint8_t *brivo_crdt_buffer_grow(uint8_t *data, int32_t length, int32_t newLength);
BRIVO_CRDT_EXPORT void brivo_crdt_buffer_free(uint8_t *data, int32_t length);

BRIVO_CRDT_EXPORT BrivoCrdtReply brivo_crdt_dispatch(int32_t function, uint8_t *arguments,
                                                     int32_t capacity, int32_t length);
BRIVO_CRDT_EXPORT void brivo_crdt_reply_free(uint8_t *data, int32_t length);

BRIVO_CRDT_EXPORT void brivo_crdt_doc_retain(uint64_t handle);
BRIVO_CRDT_EXPORT void brivo_crdt_doc_release(uint64_t handle);

#ifdef __cplusplus
}  // extern "C"

namespace brivo::crdt {

// Symbol names and signatures, for binding the entry points of a loaded library.
inline constexpr const char *kSymInterfaceHash = "brivo_crdt_interface_hash";
inline constexpr const char *kSymBufferAlloc = "brivo_crdt_buffer_alloc";
inline constexpr const char *kSymBufferGrow = "brivo_crdt_buffer_grow";
inline constexpr const char *kSymBufferFree = "brivo_crdt_buffer_free";
inline constexpr const char *kSymDispatch = "brivo_crdt_dispatch";
inline constexpr const char *kSymReplyFree = "brivo_crdt_reply_free";
inline constexpr const char *kSymDocRetain = "brivo_crdt_doc_retain";
inline constexpr const char *kSymDocRelease = "brivo_crdt_doc_release";

using InterfaceHashFn = decltype(&brivo_crdt_interface_hash);
using BufferAllocFn = decltype(&brivo_crdt_buffer_alloc);
using BufferGrowFn = decltype(&brivo_crdt_buffer_grow);
using BufferFreeFn = decltype(&brivo_crdt_buffer_free);
using DispatchFn = decltype(&brivo_crdt_dispatch);
using ReplyFreeFn = decltype(&brivo_crdt_reply_free);
using DocRetainFn = decltype(&brivo_crdt_doc_retain);
using DocReleaseFn = decltype(&brivo_crdt_doc_release);

// Reply action bytes.
inline constexpr uint8_t kReplySuccess = 0;
inline constexpr uint8_t kReplyError = 1;
inline constexpr uint8_t kReplyPanic = 3;

}  // namespace brivo::crdt
#endif
