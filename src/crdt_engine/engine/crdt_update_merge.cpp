#include <algorithm>

#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

namespace {

// One block to write: a source block from `offset`, or a gap / GC run of its own length.
struct Piece {
    const Block *block = nullptr;
    std::uint64_t offset = 0;
    BlockKind kind = BlockKind::Item;
    std::uint64_t client = 0;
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

Piece pieceOf(const Block *b, std::uint64_t offset)
{
    Piece p;
    p.kind = b->kind;
    p.block = b;
    p.offset = offset;
    p.client = b->id.client;
    p.clock = b->id.clock + offset;
    p.length = b->length - offset;
    return p;
}

// The blocks of one update in the order they are read (clients as written, descending),
// skips left out.
class PieceReader final {
public:
    explicit PieceReader(const DecodedUpdate &update)
    {
        for (auto it = update.clients.rbegin(); it != update.clients.rend(); ++it)
            for (const auto &b : it->second)
                if (b->kind != BlockKind::Skip)
                    pieces_.push_back(pieceOf(b.get(), 0));
    }
    [[nodiscard]] const Piece *curr() const { return i_ < pieces_.size() ? &pieces_[i_] : nullptr; }
    const Piece *next()
    {
        if (i_ < pieces_.size())
            ++i_;
        return curr();
    }

private:
    std::vector<Piece> pieces_;
    std::size_t i_ = 0;
};

// Writes blocks one client run at a time; a client met again after another starts a new run.
class RunWriter final {
public:
    void write(const Piece &p)
    {
        if (written_ > 0 && client_ != p.client)
            flush();
        if (written_ == 0) {
            client_ = p.client;
            run_.writeVarUint(p.client);
            run_.writeVarUint(p.clock);
        }
        writePiece(run_, p);
        ++written_;
    }
    void finish(Lib0Encoder &e)
    {
        flush();
        e.writeVarUint(runs_.size());
        for (const auto &[count, bytes] : runs_) {
            e.writeVarUint(count);
            e.writeRaw(bytes);
        }
    }

private:
    void flush()
    {
        if (written_ == 0)
            return;
        runs_.emplace_back(written_, run_.take());
        written_ = 0;
    }
    Lib0Encoder run_;
    std::uint64_t client_ = 0;
    std::uint64_t written_ = 0;
    std::vector<std::pair<std::uint64_t, ByteString>> runs_;
};

Piece slicePiece(const Piece &p, std::uint64_t diff)
{
    Piece out = p;
    out.offset += diff;
    out.clock += diff;
    out.length -= diff;
    return out;
}

// Only garbage runs and gaps join: items read from updates have no neighbours to join with.
bool joinPiece(Piece &left, const Piece &right)
{
    if (left.kind == BlockKind::Item || left.kind != right.kind)
        return false;
    left.length += right.length;
    return true;
}

// yjs's order of the readers: higher clients first, then lower clocks; at equal clocks a
// garbage run and an item compare as "first before second" both ways. The order matters then,
// so the readers are sorted as the JavaScript engine yjs runs on sorts short arrays (a first
// run, then binary insertion), the order kept from one round to the next.
int compareReaders(const PieceReader *a, const PieceReader *b)
{
    const Piece &x = *a->curr();
    const Piece &y = *b->curr();
    if (x.client != y.client)
        return y.client > x.client ? 1 : -1;
    if (x.clock != y.clock)
        return x.clock < y.clock ? -1 : 1;
    return x.kind == y.kind ? 0 : -1;
}

void sortReaders(std::vector<PieceReader *> &v)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::size_t run = 2;
    const bool descending = compareReaders(v[1], v[0]) < 0;
    for (std::size_t i = 2; i < n; ++i) {
        const int order = compareReaders(v[i], v[i - 1]);
        if (descending ? order >= 0 : order < 0)
            break;
        ++run;
    }
    if (descending)
        std::reverse(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(run));
    for (std::size_t start = run; start < n; ++start) {
        PieceReader *pivot = v[start];
        std::size_t left = 0;
        std::size_t right = start;
        while (left < right) {
            const std::size_t mid = left + ((right - left) >> 1);
            if (compareReaders(pivot, v[mid]) < 0)
                right = mid;
            else
                left = mid + 1;
        }
        for (std::size_t p = start; p > left; --p)
            v[p] = v[p - 1];
        v[left] = pivot;
    }
}

}  // namespace

// Overlapping blocks are resolved as yjs does: the run written first keeps the clocks it
// covers, later blocks are cut to what lies beyond.
ByteString mergeUpdates(const std::vector<std::span<const std::uint8_t>> &updates)
{
    std::vector<DecodedUpdate> decoded;
    decoded.reserve(updates.size());
    for (const auto &u : updates)
        decoded.push_back(decodeUpdate(u));
    if (updates.size() == 1)
        return ByteString(updates.front().begin(), updates.front().end());

    std::vector<PieceReader> readers;
    readers.reserve(decoded.size());
    std::vector<const DeleteSet *> sets;
    for (const DecodedUpdate &u : decoded) {
        readers.emplace_back(u);
        sets.push_back(&u.deleteSet);
    }
    RunWriter writer;
    std::optional<Piece> currWrite;
    std::vector<PieceReader *> live;
    for (PieceReader &r : readers)
        live.push_back(&r);
    auto end = [](const Piece &p) { return p.clock + p.length; };
    while (true) {
        std::erase_if(live, [](const PieceReader *r) { return !r->curr(); });
        if (live.empty())
            break;
        sortReaders(live);
        PieceReader &reader = *live.front();
        const std::uint64_t firstClient = reader.curr()->client;
        if (currWrite) {
            const Piece *curr = reader.curr();
            bool iterated = false;
            // Blocks already written whole.
            while (curr && end(*curr) <= end(*currWrite) && curr->client >= currWrite->client) {
                curr = reader.next();
                iterated = true;
            }
            if (!curr || curr->client != firstClient || (iterated && curr->clock > end(*currWrite)))
                continue;
            if (firstClient != currWrite->client) {
                writer.write(*currWrite);
                currWrite = *curr;
                reader.next();
            } else if (end(*currWrite) < curr->clock) {
                if (currWrite->kind == BlockKind::Skip) {
                    currWrite->length = end(*curr) - currWrite->clock;
                } else {
                    writer.write(*currWrite);
                    Piece gap;
                    gap.kind = BlockKind::Skip;
                    gap.client = firstClient;
                    gap.clock = end(*currWrite);
                    gap.length = curr->clock - gap.clock;
                    currWrite = gap;
                }
            } else {
                const std::uint64_t diff = end(*currWrite) - curr->clock;
                Piece cut = *curr;
                if (diff > 0) {
                    if (currWrite->kind == BlockKind::Skip)
                        currWrite->length -= diff;
                    else
                        cut = slicePiece(cut, diff);
                }
                if (!joinPiece(*currWrite, cut)) {
                    writer.write(*currWrite);
                    currWrite = cut;
                    reader.next();
                }
            }
        } else {
            currWrite = *reader.curr();
            reader.next();
        }
        for (const Piece *next = reader.curr();
             next && next->client == firstClient && next->clock == end(*currWrite)
             && next->kind != BlockKind::Skip;
             next = reader.next()) {
            writer.write(*currWrite);
            currWrite = *next;
        }
    }
    if (currWrite)
        writer.write(*currWrite);
    Lib0Encoder e;
    writer.finish(e);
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
        while (i < blocks.size()
               && (blocks[i]->kind == BlockKind::Skip
                   || blocks[i]->id.clock + blocks[i]->length <= svClock))
            ++i;
        if (i == blocks.size())
            continue;
        std::vector<Piece> pieces;
        const Block *first = blocks[i].get();
        pieces.push_back(pieceOf(first, svClock > first->id.clock ? svClock - first->id.clock : 0));
        for (++i; i < blocks.size(); ++i)
            pieces.push_back(pieceOf(blocks[i].get(), 0));
        out.emplace_back(client, std::move(pieces));
    }
    Lib0Encoder e;
    e.writeVarUint(out.size());
    for (const auto &[client, pieces] : out) {
        e.writeVarUint(pieces.size());
        e.writeVarUint(client);
        e.writeVarUint(pieces.front().clock);
        for (const Piece &p : pieces)
            writePiece(e, p);
    }
    decoded.deleteSet.write(e);
    return e.take();
}

}  // namespace brivo::crdt
