#include "design/components/brivo_row_offsets.h"

#include <algorithm>

namespace brivo {

void BrivoRowOffsets::reset(int count)
{
    blocks_.clear();
    count_ = 0;
    dirtyFrom_ = 0;
    insert(0, std::max(0, count));
}

void BrivoRowOffsets::invalidateAll()
{
    for (Block &b : blocks_) {
        std::vector<std::int32_t>().swap(b.heights);
        b.measuredSum = 0;
        b.unmeasured = b.size;
    }
    dirtyFrom_ = 0;
}

void BrivoRowOffsets::setEstimate(int height)
{
    height = std::max(0, height);
    if (height == estimate_)
        return;
    estimate_ = height;
    dirtyFrom_ = 0;
}

void BrivoRowOffsets::dirty(int block) const { dirtyFrom_ = std::min(dirtyFrom_, block); }

void BrivoRowOffsets::refresh() const
{
    const int n = int(blocks_.size());
    if (int(top_.size()) != n + 1) {
        top_.resize(std::size_t(n) + 1);
        firstRow_.resize(std::size_t(n) + 1);
        dirtyFrom_ = 0;
    }
    if (dirtyFrom_ >= n)
        return;
    top_[0] = 0;
    firstRow_[0] = 0;
    for (int b = dirtyFrom_; b < n; ++b) {
        const Block &block = blocks_[std::size_t(b)];
        top_[std::size_t(b) + 1] = top_[std::size_t(b)] + blockSum(block);
        firstRow_[std::size_t(b) + 1] = firstRow_[std::size_t(b)] + block.size;
    }
    dirtyFrom_ = n;
}

std::pair<int, int> BrivoRowOffsets::locate(int row) const
{
    refresh();
    const auto end = firstRow_.begin() + std::ptrdiff_t(blocks_.size());
    const auto it = std::upper_bound(firstRow_.begin(), end, row);
    const int block = int(it - firstRow_.begin()) - 1;
    return {block, row - firstRow_[std::size_t(block)]};
}

bool BrivoRowOffsets::measured(int row) const
{
    if (row < 0 || row >= count_)
        return false;
    const auto [b, i] = locate(row);
    const Block &block = blocks_[std::size_t(b)];
    return !block.heights.empty() && block.heights[std::size_t(i)] != kUnmeasured;
}

int BrivoRowOffsets::height(int row) const
{
    if (row < 0 || row >= count_)
        return 0;
    const auto [b, i] = locate(row);
    const Block &block = blocks_[std::size_t(b)];
    const std::int32_t h = block.heights.empty() ? kUnmeasured : block.heights[std::size_t(i)];
    return h == kUnmeasured ? estimate_ : h;
}

void BrivoRowOffsets::setHeight(int row, int height)
{
    if (row < 0 || row >= count_)
        return;
    height = std::max(0, height);
    const auto [b, i] = locate(row);
    Block &block = blocks_[std::size_t(b)];
    block.materialize();
    std::int32_t &h = block.heights[std::size_t(i)];
    if (h == height)
        return;
    if (h == kUnmeasured)
        --block.unmeasured;
    else
        block.measuredSum -= h;
    h = height;
    block.measuredSum += h;
    dirty(b);
}

void BrivoRowOffsets::forget(int row)
{
    if (row < 0 || row >= count_)
        return;
    const auto [b, i] = locate(row);
    Block &block = blocks_[std::size_t(b)];
    if (block.heights.empty())
        return;
    std::int32_t &h = block.heights[std::size_t(i)];
    if (h == kUnmeasured)
        return;
    block.measuredSum -= h;
    ++block.unmeasured;
    h = kUnmeasured;
    dirty(b);
}

void BrivoRowOffsets::insert(int at, int n)
{
    if (n <= 0)
        return;
    at = std::clamp(at, 0, count_);
    if (blocks_.empty())
        blocks_.emplace_back();
    int b = 0;
    int i = 0;
    if (at == count_) {
        b = int(blocks_.size()) - 1;
        i = blocks_.back().size;
    } else {
        std::tie(b, i) = locate(at);
    }
    Block &block = blocks_[std::size_t(b)];
    if (!block.heights.empty())
        block.heights.insert(block.heights.begin() + i, std::size_t(n), kUnmeasured);
    block.size += n;
    block.unmeasured += n;
    count_ += n;
    dirty(b);
    rebalance(b);
}

void BrivoRowOffsets::remove(int at, int n)
{
    if (at < 0 || at >= count_ || n <= 0)
        return;
    n = std::min(n, count_ - at);
    auto [b, i] = locate(at);
    dirty(b);
    const int first = b;
    while (n > 0) {
        Block &block = blocks_[std::size_t(b)];
        const int k = std::min(n, block.size - i);
        if (block.heights.empty()) {
            block.unmeasured -= k;
        } else {
            const auto from = block.heights.begin() + i;
            for (auto it = from; it != from + k; ++it) {
                if (*it == kUnmeasured)
                    --block.unmeasured;
                else
                    block.measuredSum -= *it;
            }
            block.heights.erase(from, from + k);
        }
        block.size -= k;
        count_ -= k;
        n -= k;
        if (block.size == 0)
            blocks_.erase(blocks_.begin() + b);
        else
            ++b;
        i = 0;
    }
    if (!blocks_.empty())
        rebalance(std::min(first, int(blocks_.size()) - 1));
}

void BrivoRowOffsets::rebalance(int b)
{
    Block &block = blocks_[std::size_t(b)];
    const int size = block.size;
    if (size > 2 * kBlock) {
        // Cut into full blocks (a large insertion lands here in one piece).
        std::vector<Block> pieces;
        for (int from = 0; from < size; from += kBlock) {
            Block piece;
            const int to = std::min(size, from + kBlock);
            piece.size = to - from;
            piece.unmeasured = piece.size;
            if (!block.heights.empty()) {
                piece.heights.assign(block.heights.begin() + from, block.heights.begin() + to);
                piece.unmeasured = 0;
                for (std::int32_t h : piece.heights) {
                    if (h == kUnmeasured)
                        ++piece.unmeasured;
                    else
                        piece.measuredSum += h;
                }
                if (piece.unmeasured == piece.size)
                    std::vector<std::int32_t>().swap(piece.heights);
            }
            pieces.push_back(std::move(piece));
        }
        blocks_.erase(blocks_.begin() + b);
        blocks_.insert(blocks_.begin() + b, std::make_move_iterator(pieces.begin()),
                       std::make_move_iterator(pieces.end()));
    } else if (size < kBlock / 4 && b + 1 < int(blocks_.size())
               && size + blocks_[std::size_t(b) + 1].size <= 2 * kBlock) {
        // A small block joins its neighbour, so removals do not leave many tiny blocks.
        Block &next = blocks_[std::size_t(b) + 1];
        if (!block.heights.empty() || !next.heights.empty()) {
            block.materialize();
            next.materialize();
            next.heights.insert(next.heights.begin(), block.heights.begin(), block.heights.end());
        }
        next.size += block.size;
        next.measuredSum += block.measuredSum;
        next.unmeasured += block.unmeasured;
        blocks_.erase(blocks_.begin() + b);
    }
    dirty(b);
}

std::int64_t BrivoRowOffsets::offset(int row) const
{
    refresh();
    if (row <= 0 || blocks_.empty())
        return 0;
    if (row >= count_)
        return top_[blocks_.size()];
    const auto [b, i] = locate(row);
    const Block &block = blocks_[std::size_t(b)];
    std::int64_t y = top_[std::size_t(b)];
    if (block.heights.empty())
        return y + std::int64_t(i) * estimate_;
    for (int k = 0; k < i; ++k) {
        const std::int32_t h = block.heights[std::size_t(k)];
        y += h == kUnmeasured ? estimate_ : h;
    }
    return y;
}

int BrivoRowOffsets::rowAt(std::int64_t y) const
{
    if (count_ == 0)
        return -1;
    refresh();
    if (y < 0)
        return 0;
    const auto end = top_.begin() + std::ptrdiff_t(blocks_.size());
    const int b = std::max(0, int(std::upper_bound(top_.begin(), end, y) - top_.begin()) - 1);
    const Block &block = blocks_[std::size_t(b)];
    std::int64_t top = top_[std::size_t(b)];
    if (block.heights.empty()) {
        const int k = estimate_ > 0 ? int((y - top) / estimate_) : 0;
        return std::min(count_ - 1, firstRow_[std::size_t(b)] + std::clamp(k, 0, block.size - 1));
    }
    for (std::size_t k = 0; k < block.heights.size(); ++k) {
        const std::int32_t h = block.heights[k];
        top += h == kUnmeasured ? estimate_ : h;
        if (y < top)
            return firstRow_[std::size_t(b)] + int(k);
    }
    return std::min(count_ - 1, firstRow_[std::size_t(b)] + block.size - 1);
}

std::size_t BrivoRowOffsets::bytes() const
{
    std::size_t n = sizeof(*this) + blocks_.capacity() * sizeof(Block)
                    + top_.capacity() * sizeof(std::int64_t) + firstRow_.capacity() * sizeof(int);
    for (const Block &b : blocks_)
        n += b.heights.capacity() * sizeof(std::int32_t);
    return n;
}

}  // namespace brivo
