#include <algorithm>

#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

namespace {

// One block to write: a source block from `offset`, or a gap / GC run of its own length.
struct Piece {
    const Block *block = nullptr;
    std::uint64_t offset = 0;
    BlockKind kind = BlockKind::Item;
    std::uint64_t clock = 0;
    std::uint64_t length = 0;
};

void writePiece(Lib0Encoder &e, const Piece &p)
{
    if (p.kind == BlockKind::Item) {
        writeBlock(e, *p.block, p.offset);
    } else {
        e.writeU8(p.kind == BlockKind::GC ? 0 : 10);
        e.writeVarUint(p.length);
    }
}

void appendPiece(std::vector<Piece> &out, Piece p)
{
    if (p.kind != BlockKind::Item && !out.empty() && out.back().kind == p.kind &&
        out.back().clock + out.back().length == p.clock) {
        out.back().length += p.length;
        return;
    }
    out.push_back(p);
}

Piece pieceOf(const Block *b, std::uint64_t offset)
{
    Piece p;
    p.kind = b->kind;
    p.block = b;
    p.offset = offset;
    p.clock = b->id.clock + offset;
    p.length = b->length - offset;
    return p;
}

}  // namespace

ByteString mergeUpdates(const std::vector<std::span<const std::uint8_t>> &updates)
{
    std::vector<DecodedUpdate> decoded;
    decoded.reserve(updates.size());
    for (const auto &u : updates) decoded.push_back(decodeUpdate(u));

    std::map<std::uint64_t, std::vector<const Block *>, std::greater<>> byClient;
    std::vector<const DeleteSet *> sets;
    for (const DecodedUpdate &u : decoded) {
        for (const auto &[client, blocks] : u.clients)
            for (const auto &b : blocks)
                if (b->kind != BlockKind::Skip) byClient[client].push_back(b.get());
        sets.push_back(&u.deleteSet);
    }
    Lib0Encoder e;
    e.writeVarUint(byClient.size());
    for (auto &[client, blocks] : byClient) {
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const Block *a, const Block *b) { return a->id.clock < b->id.clock; });
        std::vector<Piece> pieces;
        std::uint64_t end = 0;
        for (const Block *b : blocks) {
            const std::uint64_t bEnd = b->id.clock + b->length;
            if (pieces.empty()) {
                appendPiece(pieces, pieceOf(b, 0));
            } else if (bEnd <= end) {
                continue;
            } else if (b->id.clock > end) {
                Piece gap;
                gap.kind = BlockKind::Skip;
                gap.clock = end;
                gap.length = b->id.clock - end;
                appendPiece(pieces, gap);
                appendPiece(pieces, pieceOf(b, 0));
            } else {
                appendPiece(pieces, pieceOf(b, end - b->id.clock));
            }
            end = bEnd;
        }
        e.writeVarUint(pieces.size());
        e.writeVarUint(client);
        e.writeVarUint(pieces.front().clock);
        for (const Piece &p : pieces) writePiece(e, p);
    }
    DeleteSet::merge(sets).write(e);
    return e.take();
}

ByteString diffUpdate(std::span<const std::uint8_t> update, std::span<const std::uint8_t> svBytes)
{
    const StateVector sv = decodeStateVector(svBytes);
    const DecodedUpdate decoded = decodeUpdate(update);
    std::vector<std::pair<std::uint64_t, std::vector<Piece>>> out;
    for (auto it = decoded.clients.rbegin(); it != decoded.clients.rend(); ++it) {
        const auto &[client, blocks] = *it;
        auto found = sv.find(client);
        const std::uint64_t svClock = found == sv.end() ? 0 : found->second;
        std::size_t i = 0;
        while (i < blocks.size() &&
               (blocks[i]->kind == BlockKind::Skip || blocks[i]->id.clock + blocks[i]->length <= svClock))
            ++i;
        if (i == blocks.size()) continue;
        std::vector<Piece> pieces;
        const Block *first = blocks[i].get();
        pieces.push_back(pieceOf(first, svClock > first->id.clock ? svClock - first->id.clock : 0));
        for (++i; i < blocks.size(); ++i) pieces.push_back(pieceOf(blocks[i].get(), 0));
        out.emplace_back(client, std::move(pieces));
    }
    Lib0Encoder e;
    e.writeVarUint(out.size());
    for (const auto &[client, pieces] : out) {
        e.writeVarUint(pieces.size());
        e.writeVarUint(client);
        e.writeVarUint(pieces.front().clock);
        for (const Piece &p : pieces) writePiece(e, p);
    }
    decoded.deleteSet.write(e);
    return e.take();
}

}  // namespace brivo::crdt
