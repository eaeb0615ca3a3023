#pragma once

// One open document of the engine: the CRDT document, the updates made here and not yet
// taken, and the slot of its undo history. Every call takes the document's lock itself.

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "crdt_engine/crdt_ref_counted.h"
#include "crdt_engine/engine/crdt_model.h"
#include "crdt_engine/engine/crdt_undo.h"

namespace brivo::crdt {

// A refusal of the engine: a short French message, optionally with the underlying cause.
class EngineError final : public std::runtime_error {
public:
    explicit EngineError(std::string message, std::optional<std::string> cause = std::nullopt)
        : std::runtime_error(message), message_(std::move(message)), cause_(std::move(cause))
    {
    }
    [[nodiscard]] const std::string &message() const { return message_; }
    [[nodiscard]] const std::optional<std::string> &cause() const { return cause_; }
    // The message, then a blank line, "Caused by:" and the cause indented, when there is one.
    [[nodiscard]] std::string fullText() const;

private:
    std::string message_;
    std::optional<std::string> cause_;
};

// Where a sticky position lies now: the root, the child positions down to its node, the offset.
struct ResolvedPosition {
    std::string root;
    std::vector<std::uint32_t> path;
    std::uint32_t offset = 0;
};

inline constexpr std::uint64_t kClientIdMask = (std::uint64_t{1} << 53) - 1;
inline constexpr std::string_view kRemoteOrigin = "remote";

class BrivoDoc final : public RefCounted {
public:
    explicit BrivoDoc(std::optional<std::uint64_t> clientId = std::nullopt);

    [[nodiscard]] std::uint64_t clientId() const { return doc_->clientId; }
    [[nodiscard]] std::vector<ByteString> takeLocalUpdates();

    // JSON operations in one local transaction.
    void transact(std::string_view operations);
    // Entries of the map root `root` written in one local transaction. `writes` is a varuint
    // count, then for each entry its key (varstring) and either 1 and the value (a lib0 Any)
    // or 0 to delete it. Read whole before anything is written: a bad list changes nothing.
    void transactMap(const std::string &root, std::span<const std::uint8_t> writes);

    [[nodiscard]] std::string readRoot(const std::string &name, const std::string &kind) const;
    [[nodiscard]] std::optional<std::string> readMapValue(const std::string &name,
                                                          const std::string &key) const;
    [[nodiscard]] std::vector<std::string> mapKeys(const std::string &name) const;
    // The entries of the map root `name` written after the state vector `stateVector`, with
    // the number of entries the map holds: {"entries": {key: value...}, "size": n}. A key
    // deleted since then shows only in the size.
    [[nodiscard]] std::string readMapSince(const std::string &name,
                                           std::span<const std::uint8_t> stateVector) const;

    // Sticky positions in an XML root, as the JSON text of Yjs relative positions.
    [[nodiscard]] std::string stickyXml(const std::string &root,
                                        const std::vector<std::uint32_t> &path,
                                        std::uint32_t offset, bool assocBefore) const;
    // Never fails: a position that cannot be placed in `root` gives nothing.
    [[nodiscard]] std::optional<ResolvedPosition> resolveStickyXml(const std::string &root,
                                                                   std::string_view sticky) const;

    void applyUpdate(std::span<const std::uint8_t> update);
    void applyUpdateLocal(std::span<const std::uint8_t> update);
    [[nodiscard]] ByteString encodeStateVector() const;
    [[nodiscard]] ByteString encodeStateAsUpdate(
        std::optional<std::span<const std::uint8_t>> stateVector) const;

    // The undo history over roots named "kind:name" (kind "array", "text", "map" or "xml");
    // replaces the previous history only when every entry is valid.
    void undoInit(const std::vector<std::string> &scope, std::uint64_t captureTimeoutMs);
    void undoStopCapturing();
    // True when a step changed the document; false without a history.
    bool undo();
    bool redo();
    [[nodiscard]] bool canUndo();
    [[nodiscard]] bool canRedo();
    // The clock of the histories set up from now on.
    void setUndoClock(std::shared_ptr<const UndoClock> clock);

    // Runs `body` in a transaction of the underlying document, under the document lock.
    void withTransaction(const std::function<void(Transaction &)> &body,
                         std::optional<std::string> origin = std::nullopt);
    [[nodiscard]] Doc &document() { return *doc_; }

private:
    struct LocalUpdates {
        std::mutex mutex;
        std::vector<ByteString> updates;
    };

    void apply(std::span<const std::uint8_t> update, std::optional<std::string> origin);

    // The undo slot, guarded by `undoMutex_`; destroyed after the document it observes.
    std::mutex undoMutex_;
    std::shared_ptr<const UndoClock> undoClock_ = std::make_shared<SystemUndoClock>();
    std::unique_ptr<UndoManager> undo_;
    std::unique_ptr<Doc> doc_;
    std::shared_ptr<LocalUpdates> local_;
};

// Update operations that need no document.
[[nodiscard]] ByteString mergeUpdateBytes(
    const std::vector<std::span<const std::uint8_t>> &updates);
[[nodiscard]] ByteString diffUpdateBytes(std::span<const std::uint8_t> update,
                                         std::span<const std::uint8_t> sv);
[[nodiscard]] inline bool updateEstVide(std::span<const std::uint8_t> update)
{
    return update.size() <= 2;
}

}  // namespace brivo::crdt
