#include "crdt_engine/peer/crdt_yjs_peer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "crdt_engine/engine/crdt_lib0.h"

namespace brivo::crdt::test {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string toBase64(const std::vector<std::uint8_t> &bytes)
{
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += kAlphabet[(v >> s) & 63];
    }
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> fromBase64(const std::string &text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const char *p = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!p)
            continue;
        acc = (acc << 6) | static_cast<std::uint32_t>(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

YjsPeer::YjsPeer()
{
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        setenv("NODE_PATH", BRIVO_PEERS_DIR, 1);
        execlp("node", "node", BRIVO_YJS_PEER_SCRIPT, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    signal(SIGPIPE, SIG_IGN);
}

YjsPeer::~YjsPeer()
{
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

nlohmann::json YjsPeer::call(const nlohmann::ordered_json &command)
{
    const std::string line = command.dump() + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = write(in_, line.data() + sent, line.size() - sent);
        if (n <= 0)
            throw std::runtime_error("le pair yjs ne répond plus (node ou yjs absent ?)");
        sent += static_cast<std::size_t>(n);
    }
    while (true) {
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            const std::string answer = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            auto json = nlohmann::json::parse(answer);
            if (json.contains("error"))
                throw std::runtime_error("yjs : " + json["error"].get<std::string>());
            return json;
        }
        char chunk[65536];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            throw std::runtime_error("le pair yjs s’est arrêté (node ou yjs absent ?)");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

using nlohmann::json;

namespace {

const std::vector<std::string> kWords = {"a", "bc", "déf", "😀", " ", "xyz"};
// Marks as flags, as values and as the editor writes them (objects).
const std::vector<json> kAttrs = {json::object(),
                                  {{"bold", true}},
                                  {{"italic", true}},
                                  {{"bold", true}, {"color", "#f00"}},
                                  {{"bold", json::object()}},
                                  {{"link", {{"href", "https://brivo.fr"}, {"target", "_blank"}}}},
                                  {{"bold", json::object()}, {"italic", nullptr}}};

}  // namespace

json randomTextOps(std::mt19937 &rng, const json &root, const json &path, std::u16string text,
                   std::size_t count)
{
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    json ops = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        // Positions between whole characters only: a surrogate pair is never cut.
        std::vector<std::size_t> cuts;
        for (std::size_t k = 0; k <= text.size(); ++k)
            if (k == text.size() || text[k] < 0xDC00 || text[k] > 0xDFFF)
                cuts.push_back(k);
        const std::size_t c = pick(cuts.size() - 1);
        const std::size_t at = cuts[c];
        const std::size_t what = pick(9);
        if (what < 4 || c + 1 == cuts.size()) {
            const std::string word = kWords[pick(kWords.size() - 1)];
            ops.push_back({{"op", "text_insert"},
                           {"root", root},
                           {"path", path},
                           {"index", at},
                           {"text", word},
                           {"attrs", kAttrs[pick(kAttrs.size() - 1)]}});
            text.insert(at, utf8ToUtf16(word));
        } else {
            const std::size_t end =
                cuts[c + 1 + pick(std::min<std::size_t>(cuts.size() - c - 2, what < 7 ? 3 : 20))];
            if (what < 7) {
                ops.push_back({{"op", "text_delete"},
                               {"root", root},
                               {"path", path},
                               {"index", at},
                               {"len", end - at}});
                text.erase(at, end - at);
            } else {
                const json attrs = pick(3) == 0 ? json({{"bold", nullptr}, {"link", nullptr}})
                                                : kAttrs[pick(kAttrs.size() - 1)];
                ops.push_back({{"op", "text_format"},
                               {"root", root},
                               {"path", path},
                               {"index", at},
                               {"len", end - at},
                               {"attrs", attrs}});
            }
        }
    }
    return ops;
}

json randomOps(std::mt19937 &rng, const json &reads)
{
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(rng);
    };
    json ops = json::array();
    const std::size_t count = 1 + pick(2);
    const json &array = reads[1];
    const json &xml = reads[2];
    std::size_t arrayLen = array.size();
    std::size_t xmlLen = xml.size();
    for (std::size_t i = 0; i < count; ++i) {
        switch (pick(7)) {
        case 0:
            ops.push_back({{"op", "map_set"},
                           {"root", "m"},
                           {"key", "k" + std::to_string(pick(4))},
                           {"value", pick(1) ? json(static_cast<int>(pick(1000)))
                                             : json({{"v", kWords[pick(5)]}})}});
            break;
        case 1:
            ops.push_back(
                {{"op", "map_delete"}, {"root", "m"}, {"key", "k" + std::to_string(pick(4))}});
            break;
        case 2:
            ops.push_back({{"op", "array_insert"},
                           {"root", "a"},
                           {"index", pick(std::min(arrayLen, array.size()))},
                           {"values", json::array({static_cast<int>(pick(99)), kWords[pick(5)]})}});
            arrayLen += 2;
            break;
        case 3:
            if (std::min(arrayLen, array.size()) > 0) {
                const std::size_t at = pick(std::min(arrayLen, array.size()) - 1);
                ops.push_back({{"op", "array_delete"}, {"root", "a"}, {"index", at}, {"len", 1}});
                --arrayLen;
            }
            break;
        case 4:
            ops.push_back(
                {{"op", "xml_insert"},
                 {"root", "x"},
                 {"index", pick(xmlLen++)},
                 {"nodes",
                  json::array(
                      {{{"t", "el"},
                        {"tag", "p"},
                        {"children",
                         json::array(
                             {{{"t", "text"},
                               {"delta",
                                json::array(
                                    {{{"insert", kWords[pick(5)]},
                                      {"attributes", kAttrs[pick(kAttrs.size() - 1)]}}})}}})}}})}});
            break;
        case 5:
            if (xmlLen > 1)
                ops.push_back(
                    {{"op", "xml_remove"}, {"root", "x"}, {"index", pick(--xmlLen)}, {"len", 1}});
            break;
        default: {
            if (xml.empty() || !ops.empty())
                break;
            const std::size_t p = pick(xml.size() - 1);
            const json &children = xml[p]["children"];
            if (children.empty() || children[0]["t"] != "text")
                break;
            std::u16string text;
            for (const auto &run : children[0]["delta"])
                text += utf8ToUtf16(run["insert"].get<std::string>());
            // One text operation per list: paths are judged before the list.
            return randomTextOps(rng, "x", {p, 0}, std::move(text), 1);
        }
        }
    }
    return ops;
}

}  // namespace brivo::crdt::test
