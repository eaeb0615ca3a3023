#pragma once

// Test helper: a yjs document server run with node, spoken to one JSON line at a time.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace brivo::crdt::test {

std::string toBase64(const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> fromBase64(const std::string &text);

// Random valid operations for a document whose roots "m" (map), "a" (array) and "x" (XML)
// read as the three values of `reads`.
nlohmann::json randomOps(std::mt19937 &rng, const nlohmann::json &reads);
// `count` random operations, in one list, on the XML text at `path` of the XML root `root`
// whose plain text is `text`: inserts with formatting, deletions and formatting of ranges,
// between whole characters.
nlohmann::json randomTextOps(std::mt19937 &rng, const nlohmann::json &root,
                             const nlohmann::json &path, std::u16string text, std::size_t count);

class YjsPeer final {
public:
    // Starts node on the peer script; throws when it cannot.
    YjsPeer();
    ~YjsPeer();
    YjsPeer(const YjsPeer &) = delete;
    YjsPeer &operator=(const YjsPeer &) = delete;

    // Sends one command and returns its answer; throws on an "error" answer.
    nlohmann::json call(const nlohmann::ordered_json &command);

private:
    int pid_ = -1;
    int in_ = -1;   // our write end
    int out_ = -1;  // our read end
    std::string buffer_;
};

}  // namespace brivo::crdt::test
