#pragma once

// App's side of the boundary with brivo_crdt: loads the library by file name, checks that it
// was built from the same interface, and carries synchronous calls (function number and
// encoded arguments in, encoded result out). Documents are handles counted by the engine;
// CrdtHandle owns one such reference.

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>

#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_ffi_codec.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"

class QLibrary;

namespace brivo {

// The engine refused the operation (reply action 1); what() is the engine's message.
class CrdtEngineError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine or the call machinery failed (reply action 3, an unreadable or unknown reply).
class CrdtPanicError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bridge is not in a state to serve the request: not initialised, initialised twice,
// library missing or built from another interface.
class CrdtStateError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a reply block: action 0 gives the result bytes that follow; action 1 throws
// CrdtEngineError with the engine's text; action 3, any other action, an empty block or an
// unreadable text throw CrdtPanicError.
[[nodiscard]] crdt::Bytes decodeCrdtReply(const std::uint8_t *data, std::int32_t length);

class CrdtBridge final {
public:
    // "libbrivo_crdt.so", with the platform's suffix.
    static QString libraryFileName();

    // The bridge the application uses. It looks for the library in the folder named by
    // BRIVO_CRDT_DIR when set, then beside the library holding this code, then next to the
    // program and in its ../lib (never in the current directory).
    static CrdtBridge &instance();

    CrdtBridge();
    // A bridge that only looks in `folder` (tests load specific builds side by side).
    explicit CrdtBridge(QString folder);
    ~CrdtBridge();
    CrdtBridge(const CrdtBridge &) = delete;
    CrdtBridge &operator=(const CrdtBridge &) = delete;

    // Loads the library, checks its interface hash and binds its entry points. Throws
    // CrdtStateError when already initialised, when no library can be loaded or bound, or
    // when the hashes differ; the bridge then stays uninitialised.
    void initialiser();
    [[nodiscard]] bool isInitialised() const;
    // The file that was loaded, empty before initialisation.
    [[nodiscard]] QString libraryPath() const;

    // One synchronous engine call. Returns the result bytes of a success reply; throws
    // CrdtEngineError (action 1), CrdtPanicError (action 3 or any failure of the call) or
    // CrdtStateError (not initialised). The reply is always given back to the library.
    [[nodiscard]] crdt::Bytes call(crdt::CrdtFunction function,
                                   std::span<const std::uint8_t> arguments);

    // Reference counts of document handles; safe from any thread. retainHandle throws
    // CrdtStateError before initialisation, releaseHandle then does nothing.
    void retainHandle(std::uint64_t handle);
    void releaseHandle(std::uint64_t handle) noexcept;

private:
    struct EntryPoints {
        crdt::InterfaceHashFn interfaceHash = nullptr;
        crdt::BufferAllocFn bufferAlloc = nullptr;
        crdt::BufferFreeFn bufferFree = nullptr;
        crdt::DispatchFn dispatch = nullptr;
        crdt::ReplyFreeFn replyFree = nullptr;
        crdt::DocRetainFn docRetain = nullptr;
        crdt::DocReleaseFn docRelease = nullptr;
    };

    [[nodiscard]] QStringList candidateFolders() const;
    void requireInitialised() const;

    QString folder_;  // empty: the application's search order
    mutable std::mutex mutex_;
    std::unique_ptr<QLibrary> library_;
    EntryPoints entry_;
    std::atomic<bool> initialised_{false};
};

// One reference to an engine document handle. Created from a handle the engine returned
// (which comes with one reference); pass() adds a reference for a call, which the engine
// gives back when the call ends; release() drops the owned reference once; the destructor
// releases what is still held.
class CrdtHandle final {
public:
    CrdtHandle() = default;
    CrdtHandle(CrdtBridge &bridge, crdt::FfiHandle handle);
    ~CrdtHandle();
    CrdtHandle(CrdtHandle &&other) noexcept;
    CrdtHandle &operator=(CrdtHandle &&other) noexcept;
    CrdtHandle(const CrdtHandle &) = delete;
    CrdtHandle &operator=(const CrdtHandle &) = delete;

    // Adds one reference and returns the value to send as the call's handle argument.
    // Throws CrdtStateError on a released handle.
    [[nodiscard]] std::uint64_t pass();
    // Drops the owned reference; later calls do nothing.
    void release() noexcept;

    [[nodiscard]] bool isReleased() const { return value_.load() == 0; }
    // Native memory kept alive by the handle, as the engine reported it.
    [[nodiscard]] std::int32_t sizeHint() const { return sizeHint_; }

private:
    CrdtBridge *bridge_ = nullptr;
    std::atomic<std::uint64_t> value_{0};
    std::int32_t sizeHint_ = 0;
};

}  // namespace brivo
