#include <algorithm>

#include "crdt_engine/engine/crdt_slices.h"
#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

namespace {

void writeId(Lib0Encoder &e, ID id)
{
    e.writeVarUint(id.client);
    e.writeVarUint(id.clock);
}

void writeContent(Lib0Encoder &e, const Content &content, std::uint64_t offset)
{
    std::visit(
        [&](const auto &c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ContentDeleted>) {
                e.writeVarUint(c.length - offset);
            } else if constexpr (std::is_same_v<T, ContentJson>) {
                e.writeVarUint(c.texts.size() - offset);
                for (std::size_t i = offset; i < c.texts.size(); ++i)
                    e.writeVarString(c.texts[i]);
            } else if constexpr (std::is_same_v<T, ContentBinary>) {
                e.writeVarBytes(c.bytes);
            } else if constexpr (std::is_same_v<T, ContentString>) {
                e.writeVarString(utf16ToUtf8(std::u16string_view(c.text).substr(offset)));
            } else if constexpr (std::is_same_v<T, ContentEmbed>) {
                e.writeVarString(c.embed->json);
            } else if constexpr (std::is_same_v<T, ContentFormat>) {
                e.writeVarString(*c.key);
                e.writeVarString(c.value->json);
            } else if constexpr (std::is_same_v<T, ContentType>) {
                const TypeKind kind =
                    c.type->kind == TypeKind::Untyped ? TypeKind::Map : c.type->kind;
                e.writeVarUint(static_cast<std::uint8_t>(kind));
                if (kind == TypeKind::XmlElement || kind == TypeKind::XmlHook)
                    e.writeVarString(c.type->nodeName);
            } else if constexpr (std::is_same_v<T, ContentAny>) {
                e.writeVarUint(c.values.size() - offset);
                for (std::size_t i = offset; i < c.values.size(); ++i)
                    e.writeAny(c.values[i]);
            } else {
                e.writeVarString(c.guidAndOptions->first);
                e.writeAny(c.guidAndOptions->second);
            }
        },
        content);
}

}  // namespace

void writeBlock(Lib0Encoder &e, const Block &block, std::uint64_t offset)
{
    if (block.kind == BlockKind::GC) {
        e.writeU8(0);
        e.writeVarUint(block.length - offset);
        return;
    }
    if (block.kind == BlockKind::Skip) {
        e.writeU8(10);
        e.writeVarUint(block.length - offset);
        return;
    }
    const auto &item = static_cast<const Item &>(block);
    const OptId origin =
        offset > 0 ? OptId(ID{item.id.client, item.id.clock + offset - 1}) : item.origin;
    const std::uint8_t info =
        static_cast<std::uint8_t>((contentRef(item.content) & 0x1F) | (origin ? 0x80 : 0)
                                  | (item.rightOrigin ? 0x40 : 0) | (item.parentSub ? 0x20 : 0));
    e.writeU8(info);
    if (origin)
        writeId(e, *origin);
    if (item.rightOrigin)
        writeId(e, *item.rightOrigin);
    if (!origin && !item.rightOrigin) {
        if (item.parent) {
            if (!item.parent->item) {
                e.writeVarUint(1);
                e.writeVarString(item.parent->rootName ? *item.parent->rootName : std::string());
            } else {
                e.writeVarUint(0);
                writeId(e, item.parent->item->id);
            }
        } else if (item.unresolved()) {
            if (item.unresolved()->named) {
                e.writeVarUint(1);
                e.writeVarString(item.unresolved()->name);
            } else {
                e.writeVarUint(0);
                writeId(e, item.unresolved()->id);
            }
        } else {
            throw DecodeError("élément sans parent");
        }
        if (item.parentSub)
            e.writeVarString(*item.parentSub);
    }
    writeContent(e, item.content, offset);
}

void writeClientsStructs(Lib0Encoder &e, const BlockStore &store, const StateVector &sv)
{
    std::map<std::uint64_t, std::uint64_t, std::greater<>> sm;
    for (const auto &[client, clock] : sv)
        if (store.state(client) > clock)
            sm[client] = clock;
    for (const auto &[client, blocks] : store.clients)
        if (!blocks.empty() && !sv.contains(client))
            sm[client] = 0;
    e.writeVarUint(sm.size());
    for (const auto &[client, start] : sm) {
        const auto &blocks = store.clients.at(client);
        const std::uint64_t clock = std::max(start, blocks.front()->id.clock);
        const std::size_t first = findIndex(blocks, clock);
        e.writeVarUint(blocks.size() - first);
        e.writeVarUint(client);
        e.writeVarUint(clock);
        writeBlock(e, *blocks[first], clock - blocks[first]->id.clock);
        // Many blocks (a large transaction) are written by slices, joined in order.
        const std::size_t rest = blocks.size() - first - 1;
        const std::size_t slices = sliceCount(rest, 8192);
        if (slices <= 1) {
            for (std::size_t i = first + 1; i < blocks.size(); ++i)
                writeBlock(e, *blocks[i], 0);
            continue;
        }
        std::vector<Lib0Encoder> parts(slices);
        runSlices(rest, slices, [&](std::size_t s, std::size_t begin, std::size_t end) {
            // Room for blocks of a few dozen bytes, so that a slice seldom grows its buffer:
            // room never written costs no memory.
            parts[s].reserve((end - begin) * 64);
            for (std::size_t i = begin; i < end; ++i)
                writeBlock(parts[s], *blocks[first + 1 + i], 0);
        });
        std::size_t size = e.bytes().size();
        for (const Lib0Encoder &part : parts)
            size += part.bytes().size();
        e.reserve(size);
        for (const Lib0Encoder &part : parts)
            e.writeRaw(part.bytes());
    }
}

ByteString encodeStateVector(const StateVector &sv)
{
    Lib0Encoder e;
    e.writeVarUint(sv.size());
    for (auto it = sv.rbegin(); it != sv.rend(); ++it) {
        e.writeVarUint(it->first);
        e.writeVarUint(it->second);
    }
    return e.take();
}

StateVector decodeStateVector(std::span<const std::uint8_t> bytes)
{
    Lib0Decoder d(bytes);
    StateVector sv;
    const std::uint64_t n = d.readVarUint();
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint64_t client = d.readVarUint();
        sv[client] = d.readVarUint();
    }
    return sv;
}

ByteString encodeStateAsUpdate(Doc &doc, const StateVector &sv)
{
    Lib0Encoder e;
    writeClientsStructs(e, doc.store, sv);
    doc.store.deleteSet().write(e);
    if (!doc.store.pendingDeletes && !doc.store.pendingStructs)
        return e.take();
    std::vector<ByteString> parts;
    parts.push_back(e.take());
    if (doc.store.pendingDeletes) {
        Lib0Encoder ds;
        ds.writeVarUint(0);
        doc.store.pendingDeletes->write(ds);
        parts.push_back(ds.take());
    }
    if (doc.store.pendingStructs)
        parts.push_back(diffUpdate(*doc.store.pendingStructs, encodeStateVector(sv)));
    std::vector<std::span<const std::uint8_t>> views(parts.begin(), parts.end());
    return mergeUpdates(views);
}

}  // namespace brivo::crdt
