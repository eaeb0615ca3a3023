#include "crdt_engine/engine/crdt_op_reader.h"

#include <limits>

#include "crdt_engine/engine/crdt_brivo_doc.h"

namespace brivo::crdt {

namespace {

class Scanner final {
public:
    explicit Scanner(std::string_view text) : s_(text) {}

    [[noreturn]] void fail(const std::string &what) const
    {
        throw EngineError("opérations illisibles", what + " (octet " + std::to_string(i_) + ")");
    }

    void ws()
    {
        while (i_ < s_.size()
               && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    [[nodiscard]] char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    [[nodiscard]] bool atEnd() const { return i_ >= s_.size(); }
    [[nodiscard]] std::size_t at() const { return i_; }
    [[nodiscard]] std::string_view from(std::size_t start) const
    {
        return s_.substr(start, i_ - start);
    }
    void expect(char c, const char *what)
    {
        ws();
        if (peek() != c)
            fail(what);
        ++i_;
    }

    // A string at the cursor, decoded into `out` when given.
    void string(std::string *out)
    {
        if (peek() != '"')
            fail("chaîne attendue");
        ++i_;
        std::size_t run = i_;  // start of the bytes copied as they are
        auto flush = [&](std::size_t end) {
            if (out)
                out->append(s_.data() + run, end - run);
        };
        while (true) {
            if (i_ >= s_.size())
                fail("chaîne non terminée");
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                flush(i_);
                ++i_;
                return;
            }
            if (c < 0x20)
                fail("caractère de contrôle dans une chaîne");
            if (c == '\\') {
                flush(i_);
                escape(out);
                run = i_;
            } else if (c < 0x80) {
                ++i_;
            } else {
                utf8Sequence();
            }
        }
    }

    // A number at the cursor; returns it when it is an integer from 0 to 2^32 - 1.
    std::optional<std::uint32_t> number()
    {
        const std::size_t start = i_;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++i_;
        }
        if (!isDigit(peek()))
            fail("nombre invalide");
        std::uint64_t value = 0;
        bool overflow = false;
        if (peek() == '0') {
            ++i_;
        } else {
            while (isDigit(peek())) {
                value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
                if (value > std::numeric_limits<std::uint32_t>::max())
                    overflow = true, value = 0;
                ++i_;
            }
        }
        bool integral = true;
        if (peek() == '.') {
            integral = false;
            ++i_;
            if (!isDigit(peek()))
                fail("nombre invalide");
            while (isDigit(peek()))
                ++i_;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++i_;
            if (peek() == '+' || peek() == '-')
                ++i_;
            if (!isDigit(peek()))
                fail("nombre invalide");
            while (isDigit(peek()))
                ++i_;
        }
        (void)start;
        if (!integral || overflow || (negative && value != 0))
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

    // Any value at the cursor, nested at most to the limit from `depth`.
    void value(int depth)
    {
        std::string containers;  // '[' or '{' per open level
        while (true) {
            ws();
            const char c = peek();
            bool closed = false;
            if (c == '[' || c == '{') {
                if (depth + static_cast<int>(containers.size()) + 1 > kMaxOperationDepth)
                    fail("imbrication de plus de " + std::to_string(kMaxOperationDepth)
                         + " niveaux");
                ++i_;
                containers.push_back(c);
                ws();
                if (peek() == (c == '[' ? ']' : '}')) {
                    ++i_;
                    containers.pop_back();
                    closed = true;
                } else if (c == '{') {
                    key();
                }
            } else {
                scalar();
                closed = true;
            }
            if (!closed)
                continue;
            // After a value: close the levels it ends, or go on with the next element.
            while (true) {
                if (containers.empty())
                    return;
                ws();
                const char d = peek();
                if (d == ',') {
                    ++i_;
                    if (containers.back() == '{') {
                        ws();
                        key();
                    }
                    break;
                }
                if (d != (containers.back() == '[' ? ']' : '}'))
                    fail("',' ou fin attendue");
                ++i_;
                containers.pop_back();
            }
        }
    }

    // An object key and its colon. The key is a view of the text, or of `scratch` when it
    // holds escapes.
    std::string_view key(std::string &scratch)
    {
        const std::size_t start = i_ + 1;
        string(nullptr);
        std::string_view raw = s_.substr(start, i_ - 1 - start);
        if (raw.find('\\') != std::string_view::npos) {
            scratch.clear();
            Scanner again(s_.substr(start - 1, i_ - start + 1));
            again.string(&scratch);
            raw = scratch;
        }
        expect(':', "':' attendu");
        return raw;
    }
    void key()
    {
        string(nullptr);
        expect(':', "':' attendu");
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void scalar()
    {
        const char c = peek();
        if (c == '"')
            return string(nullptr);
        if (c == '-' || isDigit(c))
            return (void)number();
        for (std::string_view word :
             {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (s_.substr(i_, word.size()) == word) {
                i_ += word.size();
                return;
            }
        }
        fail(atEnd() ? "fin inattendue" : "valeur invalide");
    }

    unsigned hex4()
    {
        if (i_ + 4 > s_.size())
            fail("échappement invalide");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                fail("échappement invalide");
        }
        return v;
    }

    void escape(std::string *out)
    {
        ++i_;  // the backslash
        if (i_ >= s_.size())
            fail("chaîne non terminée");
        const char e = s_[i_++];
        char plain = 0;
        switch (e) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
            char32_t cp = hex4();
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                fail("surrogat isolé");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (s_.substr(i_, 2) != "\\u")
                    fail("surrogat isolé");
                i_ += 2;
                const char32_t low = hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("surrogat isolé");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out)
                appendUtf8(*out, cp);
            return;
        }
        default: fail("échappement invalide");
        }
        if (out)
            out->push_back(plain);
    }

    static void appendUtf8(std::string &out, char32_t cp)
    {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // One multi-byte UTF-8 sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
    void utf8Sequence()
    {
        const auto b0 = static_cast<unsigned char>(s_[i_]);
        std::size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0)
            len = 2, cp = b0 & 0x1Fu, min = 0x80;
        else if ((b0 & 0xF0) == 0xE0)
            len = 3, cp = b0 & 0x0Fu, min = 0x800;
        else if ((b0 & 0xF8) == 0xF0)
            len = 4, cp = b0 & 0x07u, min = 0x10000;
        else
            fail("UTF-8 invalide");
        if (i_ + len > s_.size())
            fail("UTF-8 invalide");
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s_[i_ + k]);
            if ((b & 0xC0) != 0x80)
                fail("UTF-8 invalide");
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("UTF-8 invalide");
        i_ += len;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// The value of a member at the cursor, read into `op` when the engine knows its name.
void member(Scanner &sc, std::string_view name, ReadOperation &op)
{
    sc.ws();
    const std::size_t start = sc.at();
    auto stringMember = [&](std::optional<std::string> &into) {
        if (sc.peek() == '"') {
            std::string decoded;
            sc.string(&decoded);
            into = std::move(decoded);
        } else {
            into.reset();
            sc.value(2);
        }
    };
    auto positionMember = [&](std::optional<std::uint32_t> &into) {
        const char c = sc.peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            into = sc.number();
        } else {
            into.reset();
            sc.value(2);
        }
    };
    auto rawMember = [&](std::optional<RawJson> &into) {
        sc.value(2);
        into = RawJson{sc.from(start)};
    };
    if (name == "op") {
        stringMember(op.op);
    } else if (name == "root") {
        stringMember(op.root);
    } else if (name == "key") {
        stringMember(op.key);
    } else if (name == "text") {
        stringMember(op.text);
    } else if (name == "index") {
        positionMember(op.index);
    } else if (name == "len") {
        positionMember(op.len);
    } else if (name == "path") {
        op.path.clear();
        op.pathInvalid = false;
        if (sc.peek() != '[') {
            sc.value(2);
            op.pathInvalid = sc.from(start) != "null";
            return;
        }
        // A list of positions, read as it is checked.
        sc.expect('[', "'[' attendu");
        sc.ws();
        if (sc.peek() == ']')
            return sc.expect(']', "']' attendu");
        while (true) {
            sc.ws();
            const char c = sc.peek();
            std::optional<std::uint32_t> v;
            if (c == '-' || (c >= '0' && c <= '9'))
                v = sc.number();
            else
                sc.value(3);
            if (v)
                op.path.push_back(*v);
            else
                op.pathInvalid = true;
            sc.ws();
            if (sc.peek() == ']')
                return sc.expect(']', "']' attendu");
            sc.expect(',', "',' ou ']' attendu");
        }
    } else if (name == "value") {
        rawMember(op.value);
    } else if (name == "values") {
        rawMember(op.values);
    } else if (name == "nodes") {
        rawMember(op.nodes);
    } else if (name == "attrs") {
        rawMember(op.attrs);
    } else {
        sc.value(2);
    }
}

}  // namespace

std::vector<ReadOperation> readOperations(std::string_view text)
{
    Scanner sc(text);
    std::vector<ReadOperation> ops;
    ops.reserve(2);
    sc.ws();
    if (sc.peek() != '[') {
        // Checked whole first: a text that is no JSON says so before it says it is no list.
        sc.value(0);
        sc.ws();
        if (!sc.atEnd())
            sc.fail("texte après la valeur");
        throw EngineError("opérations illisibles", std::string("la valeur n'est pas un tableau"));
    }
    sc.expect('[', "'[' attendu");
    sc.ws();
    if (sc.peek() == ']') {
        sc.expect(']', "']' attendu");
    } else {
        while (true) {
            sc.ws();
            ReadOperation &op = ops.emplace_back();
            if (sc.peek() == '{') {
                op.isObject = true;
                sc.expect('{', "'{' attendu");
                sc.ws();
                if (sc.peek() == '}') {
                    sc.expect('}', "'}' attendu");
                } else {
                    std::string scratch;
                    while (true) {
                        sc.ws();
                        member(sc, sc.key(scratch), op);
                        sc.ws();
                        if (sc.peek() == '}')
                            break;
                        sc.expect(',', "',' ou '}' attendu");
                    }
                    sc.expect('}', "'}' attendu");
                }
            } else {
                sc.value(1);
            }
            sc.ws();
            if (sc.peek() == ']')
                break;
            sc.expect(',', "',' ou ']' attendu");
        }
        sc.expect(']', "']' attendu");
    }
    sc.ws();
    if (!sc.atEnd())
        sc.fail("texte après la valeur");
    return ops;
}

}  // namespace brivo::crdt
