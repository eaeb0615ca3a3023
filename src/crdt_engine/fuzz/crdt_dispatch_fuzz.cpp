// libFuzzer target over the exported entry points: the input is a script of commands that
// create documents, retain and release handles, and call the dispatcher with any function
// number and an argument block either built from the function table (handles taken from the
// script's documents, values from the input) or raw. Every reply must decode against the
// table; at the end every document's full state must load into a fresh document that reads
// the same, and once the script's handles are released the table must be empty again.
//
// Commands (one byte, then its operands; missing bytes read as zero):
//   0 new document    flag, [u64 client id]
//   1 retain          handle index
//   2 release         handle index
//   4 operations      handle index, shape, u16 size: a generated transaction, deep or wide
//                     (shape 0 a value nested size deep, 1 XML elements nested size / 64 deep,
//                     2 size % 1024 operations of every kind, 3 a path size long)
//   3 call            function (i8), mode, then the block:
//                       mode bit 0 clear: arguments built from the table, then bit 1 set
//                       cuts the block short or adds a byte;
//                       mode bit 0 set: u16 length and raw bytes, bit 1 set puts a live
//                       handle in the first 8 bytes.
// A value blob is a u16 length then that many bytes (texts need not be valid UTF-8).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_ffi_codec.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

namespace {

using namespace brivo::crdt;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "crdt_dispatch_fuzz: %s\n", what.c_str());
    std::abort();
}

class Script final {
public:
    explicit Script(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] bool atEnd() const { return pos_ >= bytes_.size(); }
    std::uint8_t byte() { return atEnd() ? 0 : bytes_[pos_++]; }
    std::uint64_t number(int width)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return value;
    }
    Bytes blob()
    {
        const std::size_t announced = number(2);
        const std::size_t length = std::min(announced, bytes_.size() - pos_);
        Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + length));
        pos_ += length;
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

class Session final {
public:
    explicit Session(std::span<const std::uint8_t> input) : script_(input) {}

    void run()
    {
        while (!script_.atEnd()) {
            switch (script_.byte() % 5) {
            case 0: newDocument(); break;
            case 4: generatedOperations(); break;
            case 1:
                if (auto h = pickHandle())
                    brivo_crdt_doc_retain(*h);
                break;
            case 2:
                if (auto h = pickHandle())
                    brivo_crdt_doc_release(*h);
                break;
            default: call(); break;
            }
        }
        for (std::uint64_t h : handles_)
            if (HandleTable::instance().holders(h) > 0)
                checkReload(h);
        for (std::uint64_t h : handles_)
            while (HandleTable::instance().holders(h) > 0)
                brivo_crdt_doc_release(h);
        if (HandleTable::instance().size() != 0)
            fail("handles left in the table: " + std::to_string(HandleTable::instance().size()));
    }

private:
    std::optional<std::uint64_t> pickHandle()
    {
        const std::uint8_t index = script_.byte();
        if (handles_.empty())
            return std::nullopt;
        return handles_[index % handles_.size()];
    }

    void newDocument()
    {
        FfiWriter w;
        std::optional<std::uint64_t> client;
        if (script_.byte() & 1)
            client = script_.number(8);
        w.writeOptionalU64(client);
        dispatch(static_cast<std::int32_t>(CrdtFunction::New), w.take());
    }

    static std::string repeated(std::size_t n, std::string_view piece)
    {
        std::string out;
        out.reserve(n * piece.size());
        for (std::size_t i = 0; i < n; ++i)
            out += piece;
        return out;
    }

    static std::string generated(std::uint8_t shape, std::size_t size)
    {
        switch (shape % 4) {
        case 0:
            return R"([{"op":"map_set","root":"m","key":"k","value":)" + repeated(size, "[") + "1"
                   + repeated(size, "]") + "}]";
        case 1: {
            const std::size_t depth = size / 64;
            return R"([{"op":"xml_insert","root":"x","index":0,"nodes":[)"
                   + repeated(depth, R"({"t":"el","tag":"p","children":[)")
                   + R"({"t":"text","delta":[{"insert":"fond"}]})" + repeated(depth, "]}") + "]}]";
        }
        case 2: {
            std::string ops = "[";
            for (std::size_t i = 0; i < size % 1024; ++i) {
                const std::string n = std::to_string(i);
                if (i > 0)
                    ops += ',';
                switch (i % 4) {
                case 0:
                    ops += R"({"op":"map_set","root":"m","key":"k)" + n + R"(","value":)" + n + "}";
                    break;
                case 1:
                    ops += R"({"op":"array_insert","root":"a","index":0,"values":[)" + n + "]}";
                    break;
                case 2:
                    ops +=
                        R"({"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text","delta":[{"insert":"t)"
                        + n + R"("}]}]})";
                    break;
                default:
                    ops += R"({"op":"map_delete","root":"m","key":"k)" + std::to_string(i - 3)
                           + R"("})";
                }
            }
            return ops + "]";
        }
        default: {
            std::string path = "[";
            for (std::size_t i = 0; i < size; ++i)
                path += i > 0 ? ",0" : "0";
            return R"([{"op":"text_insert","root":"x","path":)" + path
                   + R"(],"index":0,"text":"a"}])";
        }
        }
    }

    void generatedOperations()
    {
        const std::optional<std::uint64_t> h = pickHandle();
        const std::uint8_t shape = script_.byte();
        const std::size_t size = script_.number(2);
        if (!h)
            return;
        FfiWriter w;
        w.writeHandle(*h);
        brivo_crdt_doc_retain(*h);
        w.writeText(generated(shape, size));
        dispatch(static_cast<std::int32_t>(CrdtFunction::Transact), w.take());
    }

    // Calls `function` on document `h` (one unit retained for the call) and returns the reply
    // when it is a success.
    std::optional<Bytes> onDocument(CrdtFunction function, std::uint64_t h, const Bytes &rest = {})
    {
        FfiWriter w;
        w.writeHandle(h);
        Bytes block = w.take();
        block.insert(block.end(), rest.begin(), rest.end());
        brivo_crdt_doc_retain(h);
        return successOf(static_cast<std::int32_t>(function), block);
    }

    std::optional<Bytes> successOf(std::int32_t function, const Bytes &arguments)
    {
        const auto length = static_cast<std::int32_t>(arguments.size());
        std::uint8_t *block = brivo_crdt_buffer_alloc(length);
        if (length > 0)
            std::memcpy(block, arguments.data(), arguments.size());
        const BrivoCrdtReply reply = brivo_crdt_dispatch(function, block, length, length);
        if (!reply.data)
            fail("no reply to function " + std::to_string(function));
        std::optional<Bytes> out;
        if (reply.length > 0 && reply.data[0] == kReplySuccess)
            out = Bytes(reply.data + 1, reply.data + reply.length);
        else if (reply.length > 0)
            out = Bytes(reply.data, reply.data + reply.length);  // kept for comparison
        brivo_crdt_reply_free(reply.data, reply.length);
        return out;
    }

    // The document's full state, loaded into a fresh document, reads the same through the
    // dispatcher (unless parts of it wait for missing dependencies).
    void checkReload(std::uint64_t h)
    {
        FfiWriter noVector;
        noVector.writeOptionalBytes(std::nullopt);
        const std::optional<Bytes> encoded =
            onDocument(CrdtFunction::EncodeStateAsUpdate, h, noVector.take());
        if (!encoded || encoded->empty())
            fail("a document's state does not encode");
        Bytes state;
        try {
            FfiReader r(*encoded);
            state = r.readBytes();
        } catch (const FfiDecodeError &) {
            fail("a document's state does not encode");
        }
        FfiWriter none;
        none.writeOptionalU64(std::nullopt);
        const std::optional<Bytes> created =
            successOf(static_cast<std::int32_t>(CrdtFunction::New), none.take());
        FfiReader createdReader(*created);
        const std::uint64_t copy = createdReader.readNewHandle().value;
        FfiWriter update;
        update.writeBytes(state);
        const Bytes applied = *onDocument(CrdtFunction::ApplyUpdate, copy, update.take());
        if (!applied.empty())
            fail("a document's own state does not load");
        auto *doc = dynamic_cast<BrivoDoc *>(HandleTable::instance().share(h).get());
        const bool waiting =
            doc && (doc->document().store.pendingStructs || doc->document().store.pendingDeletes);
        if (!waiting) {
            for (const char *root : {"m", "a", "x", "default"}) {
                for (const char *kind : {"map", "array", "xml", "text"}) {
                    FfiWriter args;
                    args.writeText(root).writeText(kind);
                    const Bytes arguments = args.take();
                    if (onDocument(CrdtFunction::ReadRoot, h, arguments)
                        != onDocument(CrdtFunction::ReadRoot, copy, arguments))
                        fail(std::string("a reloaded document reads differently: ") + root + " as "
                             + kind);
                }
            }
        }
        brivo_crdt_doc_release(copy);
    }

    void call()
    {
        const auto function = static_cast<std::int32_t>(static_cast<std::int8_t>(script_.byte()));
        const std::uint8_t mode = script_.byte();
        Bytes block;
        if (mode & 1) {
            block = script_.blob();
            if ((mode & 2) && block.size() >= 8) {
                if (auto h = pickHandle()) {
                    for (std::size_t i = 0; i < 8; ++i)
                        block[i] = static_cast<std::uint8_t>(*h >> (8 * i));
                    brivo_crdt_doc_retain(*h);  // the unit App adds for the call
                }
            }
        } else if (isCrdtFunction(function)) {
            block = buildArguments(crdtFunctionSpec(function));
            if (mode & 2) {
                const std::uint8_t cut = script_.byte();
                if (cut & 0x80)
                    block.push_back(cut);
                else if (!block.empty())
                    block.resize(block.size() - 1 - cut % block.size());
            }
        }
        dispatch(function, block);
    }

    Bytes buildArguments(const FfiFunctionSpec &spec)
    {
        FfiWriter w;
        auto text = [this] {
            const Bytes b = script_.blob();
            return std::string(b.begin(), b.end());
        };
        for (std::size_t i = 0; i < spec.argumentCount; ++i) {
            switch (spec.arguments[i]) {
            case FfiKind::Handle: {
                const std::uint8_t choice = script_.byte();
                if (choice < 0xF0 && !handles_.empty()) {
                    const std::uint64_t h = handles_[choice % handles_.size()];
                    w.writeHandle(h);
                    brivo_crdt_doc_retain(h);  // the unit App adds for the call
                } else {
                    w.writeHandle(script_.number(8));
                }
                break;
            }
            case FfiKind::Bool: w.writeU8(script_.byte()); break;
            case FfiKind::U32: w.writeU32(static_cast<std::uint32_t>(script_.number(4))); break;
            case FfiKind::U64: w.writeU64(script_.number(8)); break;
            case FfiKind::Bytes: w.writeBytes(script_.blob()); break;
            case FfiKind::Text: w.writeText(text()); break;
            case FfiKind::U32List: {
                std::vector<std::uint32_t> values(script_.byte() % 8);
                for (auto &v : values)
                    v = static_cast<std::uint32_t>(script_.number(4));
                w.writeU32List(values);
                break;
            }
            case FfiKind::TextList: {
                std::vector<std::string> texts(script_.byte() % 4);
                for (auto &t : texts)
                    t = text();
                w.writeTextList(texts);
                break;
            }
            case FfiKind::BytesList: {
                std::vector<Bytes> list(script_.byte() % 8);
                for (auto &b : list)
                    b = script_.blob();
                w.writeBytesList(list);
                break;
            }
            case FfiKind::OptionalU64:
                w.writeOptionalU64(script_.byte() & 1 ? std::optional(script_.number(8))
                                                      : std::nullopt);
                break;
            case FfiKind::OptionalBytes:
                w.writeOptionalBytes(script_.byte() & 1 ? std::optional(script_.blob())
                                                        : std::nullopt);
                break;
            case FfiKind::OptionalText:
                w.writeOptionalText(script_.byte() & 1 ? std::optional(text()) : std::nullopt);
                break;
            default: fail("kind not sent as an argument");
            }
        }
        return w.take();
    }

    void dispatch(std::int32_t function, const Bytes &arguments)
    {
        const auto length = static_cast<std::int32_t>(arguments.size());
        std::uint8_t *block = brivo_crdt_buffer_alloc(length);
        if (length > 0)
            std::memcpy(block, arguments.data(), arguments.size());
        if (trace_) {
            std::fprintf(stderr, "call %d block", function);
            for (std::uint8_t b : arguments)
                std::fprintf(stderr, " %02x", b);
            std::fprintf(stderr, "\n");
        }
        const BrivoCrdtReply reply = brivo_crdt_dispatch(function, block, length, length);
        if (!reply.data)
            fail("no reply to function " + std::to_string(function));
        checkReply(function, {reply.data, static_cast<std::size_t>(reply.length)});
        brivo_crdt_reply_free(reply.data, reply.length);
    }

    void checkReply(std::int32_t function, std::span<const std::uint8_t> bytes)
    {
        try {
            FfiReader r(bytes);
            const std::uint8_t action = r.readU8();
            if (trace_) {
                std::string text;
                if (action != kReplySuccess)
                    text = FfiReader(bytes.subspan(1)).readText();
                std::fprintf(stderr, "  -> %u %s\n", action, text.c_str());
            }
            if (action == kReplySuccess) {
                if (!isCrdtFunction(function))
                    fail("success for an unknown function");
                const FfiFunctionSpec &spec = crdtFunctionSpec(function);
                readResult(r, spec.result);
            } else if (action == kReplyError || action == kReplyPanic) {
                if (action == kReplyError
                    && !(isCrdtFunction(function) && crdtFunctionSpec(function).fails))
                    fail("error reply from a function that cannot fail: "
                         + std::to_string(function));
                (void)r.readText();
            } else {
                fail("unknown reply action " + std::to_string(action));
            }
            r.expectEnd();
        } catch (const FfiDecodeError &e) {
            fail("reply of function " + std::to_string(function) + " does not decode: " + e.what());
        }
    }

    void readResult(FfiReader &r, FfiKind kind)
    {
        switch (kind) {
        case FfiKind::Nothing: return;
        case FfiKind::Bool: (void)r.readBool(); return;
        case FfiKind::U32: (void)r.readU32(); return;
        case FfiKind::U64: (void)r.readU64(); return;
        case FfiKind::Bytes: (void)r.readBytesView(); return;
        case FfiKind::Text: (void)r.readTextView(); return;
        case FfiKind::U32List: (void)r.readU32List(); return;
        case FfiKind::TextList: (void)r.readTextList(); return;
        case FfiKind::BytesList: (void)r.readBytesList(); return;
        case FfiKind::OptionalU64: (void)r.readOptionalU64(); return;
        case FfiKind::OptionalBytes: (void)r.readOptionalBytes(); return;
        case FfiKind::OptionalText: (void)r.readOptionalText(); return;
        case FfiKind::OptionalPosition: (void)r.readOptionalPosition(); return;
        case FfiKind::NewHandle: {
            const FfiHandle h = r.readNewHandle();
            if (HandleTable::instance().holders(h.value) != 1)
                fail("new handle without its holder");
            handles_.push_back(h.value);
            return;
        }
        case FfiKind::Handle: break;
        }
        fail("unexpected result kind");
    }

    Script script_;
    const bool trace_ = std::getenv("BRIVO_FUZZ_TRACE") != nullptr;  // prints each call and reply
    std::vector<std::uint64_t> handles_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Session(std::span<const std::uint8_t>(data, size)).run();
    return 0;
}
