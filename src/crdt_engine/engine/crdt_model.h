#pragma once

// The Yjs document model: ids, blocks (items, GC, skips), their contents, shared types, the
// block store with its pending parts, delete sets and transactions.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "crdt_engine/engine/crdt_lib0.h"

namespace brivo::crdt {

struct ID {
    std::uint64_t client = 0;
    std::uint64_t clock = 0;
    bool operator==(const ID &) const = default;
};

// An optional id in the space of an id: absent is the clock no update can reach.
class OptId {
public:
    constexpr OptId() = default;
    constexpr OptId(std::nullopt_t) {}
    constexpr OptId(ID id) : id_(id) {}
    constexpr OptId(const std::optional<ID> &id) : id_(id ? *id : ID{0, kNone}) {}

    [[nodiscard]] constexpr bool has_value() const { return id_.clock != kNone; }
    constexpr explicit operator bool() const { return has_value(); }
    [[nodiscard]] constexpr const ID &operator*() const { return id_; }
    [[nodiscard]] constexpr const ID *operator->() const { return &id_; }
    friend constexpr bool operator==(const OptId &, const OptId &) = default;

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    ID id_{0, kNone};
};

class AbstractType;
class Doc;
class Transaction;
struct Item;

// Clock reached per client.
using StateVector = std::map<std::uint64_t, std::uint64_t>;

// ---- contents

struct ContentDeleted {
    std::uint64_t length = 0;
};
struct ContentString {
    std::u16string text;
};
struct ContentAny {
    std::vector<Any> values;
};
struct ContentJson {
    std::vector<std::string> texts;  // JSON texts as written, "undefined" for undefined
};
struct ContentBinary {
    ByteString bytes;
};
struct JsonValue {
    Any value;
    std::string json;
};
struct ContentEmbed {
    std::shared_ptr<const JsonValue> embed;
};
struct ContentFormat {
    std::shared_ptr<const std::string> key;
    std::shared_ptr<const JsonValue> value;
};
struct ContentType {
    std::unique_ptr<AbstractType> type;
};
struct ContentDoc {
    std::shared_ptr<const std::pair<std::string, Any>> guidAndOptions;
};

using Content = std::variant<ContentDeleted, ContentJson, ContentBinary, ContentString,
                             ContentEmbed, ContentFormat, ContentType, ContentAny, ContentDoc>;

// Wire reference number of a content (1..9).
[[nodiscard]] std::uint8_t contentRef(const Content &content);
[[nodiscard]] std::uint64_t contentLength(const Content &content);
[[nodiscard]] bool contentCountable(const Content &content);
// Splits at `offset`, keeping the left part in `content`; returns the right part.
[[nodiscard]] Content spliceContent(Content &content, std::uint64_t offset);
[[nodiscard]] bool mergeContent(Content &left, Content &right);

// ---- shared types

enum class TypeKind : std::uint8_t {
    Array = 0,
    Map = 1,
    Text = 2,
    XmlElement = 3,
    XmlFragment = 4,
    XmlHook = 5,
    XmlText = 6,
    Untyped = 255,  // a root not yet used as a kind
};

class AbstractType final {
public:
    explicit AbstractType(TypeKind kind, std::string name = {})
        : kind(kind), nodeName(std::move(name))
    {
    }

    TypeKind kind;
    std::string nodeName;  // element or hook name
    Item *item = nullptr;  // null for roots
    Doc *doc = nullptr;
    const std::string *rootName = nullptr;  // for roots
    Item *start = nullptr;
    std::unordered_map<std::string, Item *> map;
    std::uint64_t length = 0;
    bool hasFormatting = false;

    // Position cache for index lookups: `cacheItem` starts at countable index `cacheIndex`.
    Item *cacheItem = nullptr;
    std::uint64_t cacheIndex = 0;
    bool cacheLocked = false;
    void dropCache() { cacheItem = nullptr; }

    [[nodiscard]] bool isXml() const
    {
        return kind == TypeKind::XmlElement || kind == TypeKind::XmlFragment
               || kind == TypeKind::XmlText || kind == TypeKind::XmlHook;
    }
};

// ---- blocks

enum class BlockKind : std::uint8_t { Item, GC, Skip };

// Not polymorphic (no table pointer in each item): blocks are freed through destroyBlock.
struct Block {
    Block(BlockKind kind, ID id, std::uint64_t length) : id(id), length(length), kind(kind) {}
    ~Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    ID id;
    std::uint64_t length;
    BlockKind kind;

    [[nodiscard]] bool isItem() const { return kind == BlockKind::Item; }
    [[nodiscard]] bool isDeleted() const;
};

void destroyBlock(Block *block);

struct BlockDeleter {
    void operator()(Block *block) const { destroyBlock(block); }
};
using BlockPtr = std::unique_ptr<Block, BlockDeleter>;

// Where a decoded item says its parent is, before it is resolved.
struct UnresolvedParent {
    bool named = false;
    std::string name;
    ID id;
};

// What few items have, held out of line.
struct ItemAside {
    std::optional<ID> redone;  // where undo put the item's copy
    std::unique_ptr<UnresolvedParent> unresolved;
};

struct Item final : Block {
    Item(ID id, Content content);

    // First, so that they fill the end of the block's fields.
    bool deleted = false;
    bool keep = false;
    bool countable = true;
    OptId origin;
    Item *left = nullptr;
    Item *right = nullptr;
    OptId rightOrigin;
    AbstractType *parent = nullptr;
    std::shared_ptr<const std::string> parentSub;
    Content content;

    [[nodiscard]] const std::optional<ID> &redone() const
    {
        return aside_ ? aside_->redone : kNoId;
    }
    void setRedone(ID id) { aside().redone = id; }
    [[nodiscard]] const UnresolvedParent *unresolved() const
    {
        return aside_ ? aside_->unresolved.get() : nullptr;
    }
    void setUnresolved(std::unique_ptr<UnresolvedParent> parent)
    {
        if (parent) {
            aside().unresolved = std::move(parent);
        } else if (aside_) {
            aside_->unresolved.reset();
            if (!aside_->redone)
                aside_.reset();
        }
    }

    [[nodiscard]] ID lastId() const { return ID{id.client, id.clock + length - 1}; }
    void markDeleted() { deleted = true; }
    // Deletes the item (no-op when already deleted).
    void remove(Transaction &tr);
    // Returns the client whose content is missing, or nullopt when all dependencies exist
    // (and then resolves left, right and parent).
    std::optional<std::uint64_t> getMissing(Transaction &tr);
    // `mapSlot`, for an entry of a map, is the parent's map value of the entry (null while the
    // entry has no item): the entry is then not looked up again.
    void integrate(Transaction &tr, std::uint64_t offset, Item **mapSlot = nullptr);
    [[nodiscard]] AbstractType *contentType() const
    {
        auto *t = std::get_if<ContentType>(&content);
        return t ? t->type.get() : nullptr;
    }

private:
    static constexpr std::optional<ID> kNoId{};
    ItemAside &aside()
    {
        if (!aside_)
            aside_ = std::make_unique<ItemAside>();
        return *aside_;
    }
    std::unique_ptr<ItemAside> aside_;
};

inline void destroyBlock(Block *block)
{
    if (block && block->kind == BlockKind::Item)
        delete static_cast<Item *>(block);
    else
        delete block;
}

inline Item *asItem(Block *b)
{
    return b && b->kind == BlockKind::Item ? static_cast<Item *>(b) : nullptr;
}

inline bool Block::isDeleted() const
{
    return kind != BlockKind::Item || static_cast<const Item *>(this)->deleted;
}

// ---- delete sets

struct DeleteRange {
    std::uint64_t clock;
    std::uint64_t length;
};

class DeleteSet final {
public:
    std::map<std::uint64_t, std::vector<DeleteRange>> clients;
    // Every client of `clients`, in the order of its first range: deletions are applied and
    // undone in that order.
    std::vector<std::uint64_t> order;

    void add(std::uint64_t client, std::uint64_t clock, std::uint64_t length);
    void sortAndMerge();
    [[nodiscard]] bool contains(ID id) const;
    [[nodiscard]] bool empty() const { return clients.empty(); }
    void write(Lib0Encoder &encoder) const;
    static DeleteSet read(Lib0Decoder &decoder);
    // Union of several sets, sorted and merged.
    static DeleteSet merge(const std::vector<const DeleteSet *> &sets);
};

// ---- block store

class BlockStore final {
public:
    BlockStore() = default;
    ~BlockStore();
    BlockStore(const BlockStore &) = delete;
    BlockStore &operator=(const BlockStore &) = delete;

    std::unordered_map<std::uint64_t, std::vector<Block *>> clients;
    std::vector<BlockPtr> graveyard;  // replaced blocks, kept until the end

    // Parts of received updates whose dependencies are missing, as version 1 updates.
    std::optional<ByteString> pendingStructs;
    StateVector pendingMissing;
    std::optional<DeleteSet> pendingDeletes;

    [[nodiscard]] std::uint64_t state(std::uint64_t client) const;
    [[nodiscard]] StateVector stateVector() const;
    void add(Block *block);
    [[nodiscard]] Block *find(ID id);
    Item *getItemCleanStart(Transaction &tr, ID id);
    Item *getItemCleanEnd(Transaction &tr, ID id);
    void replace(Block *old, Block *replacement);
    [[nodiscard]] DeleteSet deleteSet() const;
};

// Index of the block holding `clock`; throws DecodeError when none does.
[[nodiscard]] std::size_t findIndex(const std::vector<Block *> &blocks, std::uint64_t clock);
Item *splitItem(Transaction &tr, Item *left, std::uint64_t diff);
// Merges blocks[pos] into its left neighbours; returns how many were merged away.
std::size_t tryMergeWithLefts(std::vector<Block *> &blocks, std::size_t pos);

// ---- transactions and documents

class Transaction final {
public:
    Transaction(Doc &doc, std::optional<std::string> origin, bool local);

    Doc &doc;
    StateVector beforeState;
    DeleteSet deleteSet;
    std::vector<ID> mergeBlocks;
    std::optional<std::string> origin;
    bool local;
    // Types whose content or entries changed, roots included; types made or deleted in the
    // transaction are not listed. Kept only while the document has an after-transaction
    // observer, which is the only reader.
    std::unordered_set<AbstractType *> changed;
    bool trackChanges;

    void addChanged(AbstractType *type);
};

// The update is the observer's to keep.
using UpdateObserver = std::function<void(ByteString &&update, const Transaction &tr)>;
// Runs in each commit once the transaction's changes are known, before garbage collection.
using AfterTransactionObserver =
    std::function<void(Transaction &tr, const StateVector &afterState)>;

class Doc final {
public:
    explicit Doc(std::uint64_t clientId);
    ~Doc();
    Doc(const Doc &) = delete;
    Doc &operator=(const Doc &) = delete;

    std::uint64_t clientId;
    bool gc = true;
    std::string guid;
    BlockStore store;
    mutable std::shared_mutex lock;

    // Named roots; created untyped by updates, typed by the first use.
    [[nodiscard]] AbstractType *root(const std::string &name, TypeKind kind);
    [[nodiscard]] AbstractType *findRoot(const std::string &name) const;
    [[nodiscard]] const std::map<std::string, std::unique_ptr<AbstractType>> &roots() const
    {
        return roots_;
    }

    void setUpdateObserver(UpdateObserver observer) { observer_ = std::move(observer); }
    void setAfterTransactionObserver(AfterTransactionObserver observer)
    {
        afterTransaction_ = std::move(observer);
    }
    [[nodiscard]] bool hasAfterTransactionObserver() const
    {
        return static_cast<bool>(afterTransaction_);
    }

    // Runs `body` in a read-write transaction and commits it (also when `body` throws, in
    // which case the exception is passed on after the commit).
    void transact(const std::function<void(Transaction &)> &body,
                  std::optional<std::string> origin = std::nullopt, bool local = true);

private:
    void commit(Transaction &tr);

    std::map<std::string, std::unique_ptr<AbstractType>> roots_;
    UpdateObserver observer_;
    AfterTransactionObserver afterTransaction_;
};

}  // namespace brivo::crdt
