#include <algorithm>
#include <unordered_set>

#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

namespace {

constexpr std::uint64_t kMaxClock = 9007199254740991ULL;

ID readId(Lib0Decoder &d)
{
    const std::uint64_t client = d.readVarUint();
    return ID{client, d.readVarUint()};
}

std::shared_ptr<const JsonValue> readJson(Lib0Decoder &d)
{
    std::string text = d.readVarString();
    Any value = jsJsonToAny(text);
    return std::make_shared<const JsonValue>(JsonValue{std::move(value), std::move(text)});
}

Content readContent(Lib0Decoder &d, std::uint8_t ref)
{
    switch (ref) {
    case 1: return ContentDeleted{d.readVarUint()};
    case 2: {
        const std::uint64_t n = d.readVarUint();
        if (n > d.remaining())
            throw DecodeError("fin des données inattendue");
        ContentJson c;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string text = d.readVarString();
            if (text != "undefined")
                (void)jsJsonToAny(text);
            c.texts.push_back(std::move(text));
        }
        return c;
    }
    case 3: {
        const auto bytes = d.readVarBytes();
        return ContentBinary{ByteString(bytes.begin(), bytes.end())};
    }
    case 4: return ContentString{utf8ToUtf16(d.readVarString())};
    case 5: return ContentEmbed{readJson(d)};
    case 6: {
        auto key = std::make_shared<const std::string>(d.readVarString());
        return ContentFormat{std::move(key), readJson(d)};
    }
    case 7: {
        const std::uint64_t typeRef = d.readVarUint();
        if (typeRef > 6)
            throw DecodeError("type partagé inconnu (" + std::to_string(typeRef) + ")");
        const auto kind = static_cast<TypeKind>(typeRef);
        std::string name;
        if (kind == TypeKind::XmlElement || kind == TypeKind::XmlHook)
            name = d.readVarString();
        return ContentType{std::make_unique<AbstractType>(kind, std::move(name))};
    }
    case 8: {
        const std::uint64_t n = d.readVarUint();
        if (n > d.remaining())
            throw DecodeError("fin des données inattendue");
        ContentAny c;
        c.values.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i)
            c.values.push_back(d.readAny());
        return c;
    }
    case 9: {
        std::string guid = d.readVarString();
        Any opts = d.readAny();
        return ContentDoc{
            std::make_shared<const std::pair<std::string, Any>>(std::move(guid), std::move(opts))};
    }
    default: throw DecodeError("contenu inconnu (" + std::to_string(ref) + ")");
    }
}

BlockPtr readBlock(Lib0Decoder &d, ID id)
{
    const std::uint8_t info = d.readU8();
    const std::uint8_t ref = info & 0x1F;
    if (ref == 0 || ref == 10) {
        const std::uint64_t len = d.readVarUint();
        return BlockPtr(new Block(ref == 0 ? BlockKind::GC : BlockKind::Skip, id, len));
    }
    std::optional<ID> origin;
    std::optional<ID> rightOrigin;
    if (info & 0x80)
        origin = readId(d);
    if (info & 0x40)
        rightOrigin = readId(d);
    std::unique_ptr<UnresolvedParent> parent;
    std::shared_ptr<const std::string> parentSub;
    if ((info & 0xC0) == 0) {
        parent = std::make_unique<UnresolvedParent>();
        if (d.readVarUint() != 0) {
            parent->named = true;
            parent->name = d.readVarString();
        } else {
            parent->id = readId(d);
        }
        if (info & 0x20)
            parentSub = std::make_shared<const std::string>(d.readVarString());
    }
    std::unique_ptr<Item> item = std::make_unique<Item>(id, readContent(d, ref));
    // References to the item itself or to later clocks of its own client cannot be met.
    auto selfForward = [&](const std::optional<ID> &other) {
        return other && other->client == id.client && other->clock >= id.clock;
    };
    if (selfForward(origin) || selfForward(rightOrigin)
        || (parent && !parent->named && parent->id.client == id.client
            && parent->id.clock >= id.clock))
        throw DecodeError("référence en avant dans le même client");
    item->origin = origin;
    item->rightOrigin = rightOrigin;
    item->setUnresolved(std::move(parent));
    item->parentSub = std::move(parentSub);
    return BlockPtr(item.release());
}

using Owned = std::vector<BlockPtr>;

struct ClientRefs {
    std::size_t i = 0;
    std::vector<Block *> refs;
    bool gone = false;  // moved to the pending rest
};

ByteString encodeRest(const std::map<std::uint64_t, std::vector<Block *>> &rest)
{
    Lib0Encoder e;
    e.writeVarUint(rest.size());
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        e.writeVarUint(it->second.size());
        e.writeVarUint(it->first);
        e.writeVarUint(it->second.front()->id.clock);
        for (const Block *b : it->second)
            writeBlock(e, *b, 0);
    }
    e.writeVarUint(0);
    return e.take();
}

struct Rest {
    StateVector missing;
    ByteString update;
};

std::optional<Rest> integrateStructs(Transaction &tr,
                                     std::map<std::uint64_t, ClientRefs> &clientRefs,
                                     std::unordered_set<Block *> &taken)
{
    BlockStore &store = tr.doc.store;
    std::vector<std::uint64_t> ids;
    for (const auto &[client, refs] : clientRefs)
        ids.push_back(client);
    if (ids.empty())
        return std::nullopt;
    auto nextTarget = [&]() -> ClientRefs * {
        while (!ids.empty()) {
            auto it = clientRefs.find(ids.back());
            if (it != clientRefs.end() && !it->second.gone && it->second.i < it->second.refs.size())
                return &it->second;
            ids.pop_back();
        }
        return nullptr;
    };
    ClientRefs *current = nextTarget();
    if (!current)
        return std::nullopt;
    std::map<std::uint64_t, std::vector<Block *>> rest;
    StateVector missingSv;
    auto updateMissing = [&](std::uint64_t client, std::uint64_t clock) {
        auto it = missingSv.find(client);
        if (it == missingSv.end() || it->second > clock)
            missingSv[client] = clock;
    };
    std::vector<Block *> stack;
    std::unordered_map<std::uint64_t, std::uint64_t> state;
    auto addStackToRest = [&]() {
        for (Block *b : stack) {
            const std::uint64_t client = b->id.client;
            auto it = clientRefs.find(client);
            if (it != clientRefs.end() && !it->second.gone) {
                ClientRefs &refs = it->second;
                if (refs.i > 0)
                    --refs.i;
                rest[client] = std::vector<Block *>(
                    refs.refs.begin() + static_cast<std::ptrdiff_t>(refs.i), refs.refs.end());
                refs.gone = true;
                refs.i = 0;
                refs.refs.clear();
            } else {
                rest[client] = {b};
            }
            ids.erase(std::remove(ids.begin(), ids.end(), client), ids.end());
        }
        stack.clear();
    };
    Block *head = current->refs[current->i++];
    while (true) {
        if (head->kind != BlockKind::Skip) {
            auto st = state.find(head->id.client);
            if (st == state.end())
                st = state.emplace(head->id.client, store.state(head->id.client)).first;
            const std::uint64_t localClock = st->second;
            if (localClock < head->id.clock) {
                stack.push_back(head);
                updateMissing(head->id.client, head->id.clock - 1);
                addStackToRest();
            } else if (localClock - head->id.clock >= head->length) {
                // Held already, whole: nothing to integrate nor to wait for.
            } else {
                const std::uint64_t offset = localClock - head->id.clock;
                std::optional<std::uint64_t> missing;
                if (Item *item = asItem(head))
                    missing = item->getMissing(tr);
                if (missing) {
                    stack.push_back(head);
                    auto it = clientRefs.find(*missing);
                    if (it == clientRefs.end() || it->second.gone
                        || it->second.i == it->second.refs.size()) {
                        updateMissing(*missing, store.state(*missing));
                        addStackToRest();
                    } else {
                        head = it->second.refs[it->second.i++];
                        continue;
                    }
                } else {
                    taken.insert(head);
                    if (Item *item = asItem(head)) {
                        item->integrate(tr, offset);
                    } else {
                        head->id.clock += offset;
                        head->length -= offset;
                        store.add(head);
                    }
                    st->second = head->id.clock + head->length;
                }
            }
        }
        if (!stack.empty()) {
            head = stack.back();
            stack.pop_back();
        } else if (current && current->i < current->refs.size()) {
            head = current->refs[current->i++];
        } else {
            current = nextTarget();
            if (!current)
                break;
            head = current->refs[current->i++];
        }
    }
    if (rest.empty())
        return std::nullopt;
    return Rest{std::move(missingSv), encodeRest(rest)};
}

std::optional<DeleteSet> applyDeleteSet(Transaction &tr, const DeleteSet &ds)
{
    BlockStore &store = tr.doc.store;
    DeleteSet unapplied;
    // Clients in the order the update lists them, as the deletions are recorded.
    for (const std::uint64_t client : ds.order) {
        const std::vector<DeleteRange> &ranges = ds.clients.at(client);
        const std::uint64_t state = store.state(client);
        for (const DeleteRange &r : ranges) {
            const std::uint64_t clock = r.clock;
            const std::uint64_t end = r.clock + r.length;
            if (clock < state) {
                if (state < end)
                    unapplied.add(client, state, end - state);
                auto &blocks = store.clients[client];
                std::size_t index = findIndex(blocks, clock);
                Block *b = blocks[index];
                if (Item *item = asItem(b); item && !item->deleted && item->id.clock < clock) {
                    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                  splitItem(tr, item, clock - item->id.clock));
                    ++index;
                }
                while (index < blocks.size()) {
                    b = blocks[index++];
                    if (b->id.clock >= end)
                        break;
                    Item *item = asItem(b);
                    if (item && !item->deleted) {
                        if (end < item->id.clock + item->length)
                            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index),
                                          splitItem(tr, item, end - item->id.clock));
                        item->remove(tr);
                    }
                }
            } else if (r.length > 0) {
                unapplied.add(client, clock, end - clock);
            }
        }
    }
    if (unapplied.empty())
        return std::nullopt;
    unapplied.sortAndMerge();
    return unapplied;
}

}  // namespace

DecodedUpdate decodeUpdate(std::span<const std::uint8_t> bytes)
{
    Lib0Decoder d(bytes);
    DecodedUpdate update;
    const std::uint64_t clients = d.readVarUint();
    for (std::uint64_t c = 0; c < clients; ++c) {
        const std::uint64_t count = d.readVarUint();
        const std::uint64_t client = d.readVarUint();
        std::uint64_t clock = d.readVarUint();
        if (count > d.remaining())
            throw DecodeError("fin des données inattendue");
        Owned blocks;
        blocks.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t k = 0; k < count; ++k) {
            auto block = readBlock(d, ID{client, clock});
            if (block->length == 0)
                throw DecodeError("bloc vide");
            clock += block->length;
            if (clock > kMaxClock)
                throw DecodeError("horloge hors limites");
            blocks.push_back(std::move(block));
        }
        update.clients[client] = std::move(blocks);
    }
    update.deleteSet = DeleteSet::read(d);
    return update;
}

void checkParents(const DecodedUpdate &update, BlockStore &store)
{
    auto inUpdate = [&](ID id) -> const Block * {
        auto it = update.clients.find(id.client);
        if (it == update.clients.end())
            return nullptr;
        for (const auto &b : it->second)
            if (b->id.clock <= id.clock && id.clock < b->id.clock + b->length)
                return b.get();
        return nullptr;
    };
    for (const auto &[client, blocks] : update.clients) {
        for (const auto &b : blocks) {
            const Item *item =
                b->kind == BlockKind::Item ? static_cast<const Item *>(b.get()) : nullptr;
            if (!item || !item->unresolved() || item->unresolved()->named)
                continue;
            const ID parent = item->unresolved()->id;
            const Block *found =
                parent.clock < store.state(parent.client) ? store.find(parent) : inUpdate(parent);
            if (!found || found->kind == BlockKind::GC || found->kind == BlockKind::Skip)
                continue;
            const auto *parentItem = static_cast<const Item *>(found);
            if (!parentItem->contentType()
                && !std::holds_alternative<ContentDeleted>(parentItem->content))
                throw DecodeError("parent qui n’est pas un type partagé");
        }
    }
}

void applyDecodedUpdate(Transaction &tr, DecodedUpdate update)
{
    BlockStore &store = tr.doc.store;
    std::map<std::uint64_t, ClientRefs> clientRefs;
    for (auto &[client, blocks] : update.clients) {
        ClientRefs refs;
        for (auto &b : blocks)
            refs.refs.push_back(b.get());
        clientRefs.emplace(client, std::move(refs));
    }
    std::unordered_set<Block *> taken;
    std::optional<Rest> rest;
    try {
        rest = integrateStructs(tr, clientRefs, taken);
    } catch (...) {
        for (auto &[client, blocks] : update.clients)
            for (auto &b : blocks)
                if (taken.contains(b.get()))
                    (void)b.release();
        throw;
    }
    // Blocks now in the store are no longer ours; rest blocks were copied into bytes.
    for (auto &[client, blocks] : update.clients)
        for (auto &b : blocks)
            if (taken.contains(b.get()))
                (void)b.release();

    bool retry = false;
    if (store.pendingStructs) {
        for (const auto &[client, clock] : store.pendingMissing) {
            if (clock < store.state(client)) {
                retry = true;
                break;
            }
        }
        if (rest) {
            for (const auto &[client, clock] : rest->missing) {
                auto it = store.pendingMissing.find(client);
                if (it == store.pendingMissing.end() || it->second > clock)
                    store.pendingMissing[client] = clock;
            }
            store.pendingStructs = mergeUpdates({*store.pendingStructs, rest->update});
        }
    } else if (rest) {
        store.pendingStructs = std::move(rest->update);
        store.pendingMissing = std::move(rest->missing);
    }
    std::optional<DeleteSet> dsRest = applyDeleteSet(tr, update.deleteSet);
    if (store.pendingDeletes) {
        const DeleteSet pending = std::move(*store.pendingDeletes);
        store.pendingDeletes.reset();
        std::optional<DeleteSet> dsRest2 = applyDeleteSet(tr, pending);
        if (dsRest && dsRest2)
            store.pendingDeletes = DeleteSet::merge({&*dsRest, &*dsRest2});
        else
            store.pendingDeletes = dsRest ? std::move(dsRest) : std::move(dsRest2);
    } else {
        store.pendingDeletes = std::move(dsRest);
    }
    if (retry) {
        const ByteString pending = std::move(*store.pendingStructs);
        store.pendingStructs.reset();
        store.pendingMissing.clear();
        applyDecodedUpdate(tr, decodeUpdate(pending));
    }
}

}  // namespace brivo::crdt
