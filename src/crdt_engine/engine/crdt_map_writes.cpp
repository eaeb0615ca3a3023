// Many entries of one map root in one local transaction, from a binary list: no JSON text on
// the way, one commit and one captured update for the whole list.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_slices.h"
#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

namespace {

struct MapWrite {
    std::string key;
    std::optional<Any> value;  // absent: the entry is deleted
};

constexpr std::uint8_t kDeleteEntry = 0;
constexpr std::uint8_t kSetEntry = 1;

// Steps over one value without building it; the checks come when it is read.
void skipAny(Lib0Decoder &decoder, int depth)
{
    if (depth > kMaxValueDepth)
        throw DecodeError("valeur trop imbriquée");
    switch (decoder.readU8()) {
    case 127:
    case 126:
    case 121:
    case 120: return;
    case 125: (void)decoder.readVarInt(); return;
    case 124: (void)decoder.readFloat32(); return;
    case 123: (void)decoder.readFloat64(); return;
    case 122: (void)decoder.readBigInt64(); return;
    case 119:
    case 116: (void)decoder.readVarBytes(); return;
    case 118: {
        const std::uint64_t n = decoder.readVarUint();
        if (n > decoder.remaining())
            throw DecodeError("fin des données inattendue");
        for (std::uint64_t i = 0; i < n; ++i) {
            (void)decoder.readVarBytes();
            skipAny(decoder, depth + 1);
        }
        return;
    }
    case 117: {
        const std::uint64_t n = decoder.readVarUint();
        if (n > decoder.remaining())
            throw DecodeError("fin des données inattendue");
        for (std::uint64_t i = 0; i < n; ++i)
            skipAny(decoder, depth + 1);
        return;
    }
    default: throw DecodeError("étiquette de valeur inconnue");
    }
}

void readMapWrite(Lib0Decoder &decoder, MapWrite &write)
{
    write.key = decoder.readVarString();
    const std::uint8_t kind = decoder.readU8();
    if (kind == kSetEntry)
        write.value = decoder.readAny();
    else if (kind != kDeleteEntry)
        throw DecodeError("écriture inconnue (" + std::to_string(kind) + ")");
}

std::vector<MapWrite> readMapWrites(std::span<const std::uint8_t> bytes)
{
    try {
        Lib0Decoder decoder(bytes);
        const std::uint64_t count = decoder.readVarUint();
        // Each entry takes at least two bytes: a count beyond that is a lie.
        if (count > decoder.remaining() / 2)
            throw DecodeError("fin des données inattendue");
        const std::size_t n = static_cast<std::size_t>(count);
        std::vector<MapWrite> writes(n);
        const std::size_t slices = sliceCount(n, 8192);
        if (slices <= 1) {
            for (MapWrite &write : writes)
                readMapWrite(decoder, write);
        } else {
            // Where each slice starts, found by stepping over the entries, then the slices
            // read on their own threads.
            const std::size_t step = (n + slices - 1) / slices;
            std::vector<std::size_t> starts;
            for (std::size_t i = 0; i < n; ++i) {
                if (i % step == 0)
                    starts.push_back(decoder.position());
                (void)decoder.readVarBytes();
                const std::uint8_t kind = decoder.readU8();
                if (kind == kSetEntry)
                    skipAny(decoder, 0);
            }
            starts.push_back(decoder.position());
            const std::size_t parts = starts.size() - 1;
            runSlices(parts, parts, [&](std::size_t s, std::size_t, std::size_t) {
                Lib0Decoder part(bytes.subspan(starts[s], starts[s + 1] - starts[s]));
                for (std::size_t i = s * step; i < std::min(n, (s + 1) * step); ++i)
                    readMapWrite(part, writes[i]);
                if (!part.atEnd())
                    throw DecodeError("écriture mal délimitée");
            });
        }
        if (!decoder.atEnd())
            throw DecodeError("données après la dernière écriture");
        return writes;
    } catch (const DecodeError &e) {
        throw EngineError("écritures illisibles", std::string(e.what()));
    }
}

}  // namespace

void BrivoDoc::transactMap(const std::string &rootName, std::span<const std::uint8_t> bytes)
{
    if (rootName.empty())
        throw EngineError("opération sans racine");
    auto T0 = std::chrono::steady_clock::now();
    auto TT = [&]() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
            .count();
    };
    std::vector<MapWrite> writes = readMapWrites(bytes);
    std::fprintf(stderr, "TMP decode %.1f\n", TT());
    if (writes.empty())
        return;

    std::unique_lock lock(doc_->lock);
    const AbstractType *existing = doc_->findRoot(rootName);
    if (existing && existing->kind != TypeKind::Untyped && existing->kind != TypeKind::Map)
        throw EngineError("racine d’un autre type : " + rootName);
    AbstractType *root = doc_->root(rootName, TypeKind::Map);
    // The entries already in the map, looked up by slices on a few threads (the map is only
    // read meanwhile): the writes then look up only the keys that were missing. The map's
    // values stay where they are while entries are added.
    const std::size_t n = writes.size();
    std::vector<Item **> slots(n, nullptr);
    runSlices(n, sliceCount(n, 8192), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            auto it = root->map.find(writes[i].key);
            if (it != root->map.end())
                slots[i] = &it->second;
        }
    });
    std::fprintf(stderr, "TMP lookup %.1f\n", TT());
    doc_->transact([&](Transaction &tr) {
        for (std::size_t i = 0; i < n; ++i) {
            MapWrite &write = writes[i];
            if (!write.value) {
                if (slots[i])
                    (*slots[i])->remove(tr);
                else
                    mapDelete(tr, root, write.key);
            } else if (slots[i]) {
                mapSetInSlot(tr, root, *slots[i], write.key, std::move(*write.value));
            } else {
                mapSet(tr, root, write.key, std::move(*write.value));
            }
        }
        std::fprintf(stderr, "TMP body %.1f\n", TT());
    });
    std::fprintf(stderr, "TMP transact %.1f\n", TT());
}

}  // namespace brivo::crdt
