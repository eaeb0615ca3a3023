#pragma once

// Large pieces of work cut in slices run on a few threads: the calling thread takes the first
// slice and waits for the others. Slices may only read what they share.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace brivo::crdt {

// How many slices `n` units make, at least `minimum` units each and at most eight.
inline std::size_t sliceCount(std::size_t n, std::size_t minimum)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cores, std::size_t{8}, n / minimum}));
}

// Runs `work(slice, begin, end)` for `slices` slices of [0, n), then passes on the first
// failure once every slice has stopped.
template <typename Work>
void runSlices(std::size_t n, std::size_t slices, Work &&work)
{
    if (slices <= 1) {
        work(std::size_t{0}, std::size_t{0}, n);
        return;
    }
    const std::size_t step = (n + slices - 1) / slices;
    std::vector<std::exception_ptr> failures(slices);
    auto run = [&](std::size_t s) {
        try {
            work(s, std::min(n, s * step), std::min(n, (s + 1) * step));
        } catch (...) {
            failures[s] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(slices - 1);
    for (std::size_t s = 1; s < slices; ++s) {
        try {
            threads.emplace_back(run, s);
        } catch (...) {
            run(s);  // no thread to be had: this one does it
        }
    }
    run(0);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

}  // namespace brivo::crdt
