#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brivo {

// The heights of a long list's rows and where each row starts, for one width. A row not
// measured yet counts at the estimate. Rows live in blocks with cached sums, so that a change
// anywhere (a height, rows inserted or removed) costs a block and the blocks' running sums,
// never a pass over every row; finding the row at a position is two binary searches. A block
// keeps heights only once one of its rows is measured: memory follows the rows that were in
// view, not the row count.
class BrivoRowOffsets final {
public:
    static constexpr int kBlock = 256;

    // count rows, none measured.
    void reset(int count);
    // Forgets every height (a new width), keeping the rows.
    void invalidateAll();
    void setEstimate(int height);
    [[nodiscard]] int estimate() const { return estimate_; }

    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] bool measured(int row) const;
    // The measured height, or the estimate.
    [[nodiscard]] int height(int row) const;
    void setHeight(int row, int height);
    void forget(int row);

    // n rows, not measured, before row `at` (at == count appends).
    void insert(int at, int n);
    void remove(int at, int n);

    // Top of a row: the heights before it (row == count gives the total).
    [[nodiscard]] std::int64_t offset(int row) const;
    [[nodiscard]] std::int64_t total() const { return offset(count_); }
    // The row that holds y (the first or the last row outside the range); -1 without rows.
    [[nodiscard]] int rowAt(std::int64_t y) const;
    // Bytes held, for the memory figures.
    [[nodiscard]] std::size_t bytes() const;

private:
    static constexpr std::int32_t kUnmeasured = -1;
    struct Block {
        std::vector<std::int32_t> heights;  // empty: no row measured
        int size = 0;
        std::int64_t measuredSum = 0;
        int unmeasured = 0;
        void materialize()
        {
            if (heights.empty())
                heights.assign(std::size_t(size), kUnmeasured);
        }
    };
    [[nodiscard]] std::int64_t blockSum(const Block &b) const
    {
        return b.measuredSum + std::int64_t(b.unmeasured) * estimate_;
    }
    // Block of a row and the row's index in it.
    [[nodiscard]] std::pair<int, int> locate(int row) const;
    void dirty(int block) const;
    void refresh() const;
    void rebalance(int block);

    std::vector<Block> blocks_;
    int count_ = 0;
    int estimate_ = 48;
    // Running sums per block (first row, top), valid before dirtyFrom_.
    mutable std::vector<int> firstRow_;
    mutable std::vector<std::int64_t> top_;
    mutable int dirtyFrom_ = 0;
};

}  // namespace brivo
