#include "crdt_engine/ffi/crdt_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <cstring>
#include <thread>
#include <vector>

#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

namespace brivo::crdt {
namespace {

std::atomic<int> liveProbes{0};

class Probe final : public RefCounted {
public:
    Probe() { liveProbes.fetch_add(1); }

private:
    ~Probe() override { liveProbes.fetch_sub(1); }
};

struct Reply {
    int action = -1;
    std::string text;
};

// Goes through the exported entry points exactly as App does: a library block, the
// dispatcher taking it, the reply decoded and handed back.
Reply callEngine(std::int32_t function, const Bytes &arguments)
{
    const auto length = static_cast<std::int32_t>(arguments.size());
    std::uint8_t *block = brivo_crdt_buffer_alloc(length);
    if (length > 0) std::memcpy(block, arguments.data(), arguments.size());
    const BrivoCrdtReply raw = brivo_crdt_dispatch(function, block, length, length);
    Reply reply;
    if (raw.data && raw.length > 0) {
        FfiReader reader(raw.data, static_cast<std::size_t>(raw.length));
        reply.action = reader.readU8();
        reply.text = reader.readText();
        reader.expectEnd();
    }
    brivo_crdt_reply_free(raw.data, raw.length);
    return reply;
}

// Well-formed arguments for a function of the table, with `handle` for handle arguments.
Bytes sampleArguments(const FfiFunctionSpec &spec, std::uint64_t handle)
{
    FfiWriter w;
    for (std::size_t i = 0; i < spec.argumentCount; ++i) {
        switch (spec.arguments[i]) {
            case FfiKind::Handle:
                w.writeHandle(handle);
                break;
            case FfiKind::Bool:
                w.writeBool(true);
                break;
            case FfiKind::U32:
                w.writeU32(3);
                break;
            case FfiKind::U64:
                w.writeU64(500);
                break;
            case FfiKind::Bytes:
                w.writeBytes(Bytes{0, 0});
                break;
            case FfiKind::Text:
                w.writeText("default");
                break;
            case FfiKind::U32List:
                w.writeU32List(std::vector<std::uint32_t>{0, 1});
                break;
            case FfiKind::TextList:
                w.writeTextList(std::vector<std::string>{"xml:default"});
                break;
            case FfiKind::BytesList:
                w.writeBytesList(std::vector<Bytes>{{0, 0}, {}});
                break;
            case FfiKind::OptionalU64:
                w.writeOptionalU64(std::nullopt);
                break;
            case FfiKind::OptionalBytes:
                w.writeOptionalBytes(Bytes{0});
                break;
            case FfiKind::OptionalText:
                w.writeOptionalText("x");
                break;
            default:
                ADD_FAILURE() << "kind not sent as an argument";
        }
    }
    return w.take();
}

class CrdtDispatch : public ::testing::Test {
protected:
    void SetUp() override { handle_ = HandleTable::instance().insert(makeRef<Probe>()); }
    void TearDown() override { brivo_crdt_doc_release(handle_); }

    // What App does before each call that passes the handle.
    void raiseForCall() { brivo_crdt_doc_retain(handle_); }
    [[nodiscard]] std::int32_t holders() const { return HandleTable::instance().holders(handle_); }

    std::uint64_t handle_ = 0;
};

TEST_F(CrdtDispatch, EveryFunctionAnswersAndGivesTheCallUnitBack)
{
    // Undo is still to come; the other functions refuse a handle that
    // is not a document.
    const std::set<std::int32_t> pending = {3, 4, 12, 17, 18, 19};
    for (const FfiFunctionSpec &spec : kCrdtFunctions) {
        const auto number = static_cast<std::int32_t>(spec.function);
        const bool passesHandle = spec.arguments[0] == FfiKind::Handle;
        if (!passesHandle) continue;
        raiseForCall();
        const Reply reply = callEngine(number, sampleArguments(spec, handle_));
        EXPECT_EQ(reply.action, kReplyPanic) << spec.name;
        if (pending.contains(number)) {
            EXPECT_EQ(reply.text, "brivo_crdt : fonction " + std::to_string(number) + " (" +
                                      std::string(spec.name) + ") non implémentée");
        } else {
            EXPECT_NE(reply.text.find("poignée qui n’est pas un document"), std::string::npos) << reply.text;
        }
        EXPECT_EQ(holders(), 1) << spec.name;
    }
}

TEST_F(CrdtDispatch, BadCallsAnswerAPanicWithoutChangingCounts)
{
    struct Row {
        const char *name;
        std::int32_t function;
        Bytes arguments;
        bool raised;  // the caller added a unit for a handle it sent
        const char *message;
    };
    FfiWriter unknownHandle;
    unknownHandle.writeHandle(handle_ + 1'000'000).writeText("[]");
    FfiWriter leftover;
    leftover.writeHandle(handle_).writeU8(0);
    FfiWriter badText;
    badText.writeHandle(handle_).writeBytes(Bytes{0xC3, 0x28});
    FfiWriter truncatedAfterHandle;
    truncatedAfterHandle.writeHandle(handle_).writeI32(10).writeU8('[');
    const std::vector<Row> rows = {
        {"number 0", 0, {}, false, "fonction inconnue (0)"},
        {"number 23", 23, {0}, false, "fonction inconnue (23)"},
        {"negative number", -1, {}, false, "fonction inconnue (-1)"},
        {"empty block", 9, {}, false, "arguments illisibles pour la fonction 9 (new)"},
        {"byte left over", 9, {0, 0}, false, "1 octet(s) en trop"},
        {"unknown handle", 16, unknownHandle.take(), false, "poignée inconnue"},
        {"byte after the last argument", 19, leftover.take(), true, "octet(s) en trop"},
        {"invalid UTF-8", 16, badText.take(), true, "texte UTF-8 invalide"},
        {"text cut short", 16, truncatedAfterHandle.take(), true, "au-delà du bloc"},
        {"short handle", 3, {1, 2, 3}, false, "bloc tronqué"},
    };
    for (const Row &row : rows) {
        if (row.raised) raiseForCall();
        const Reply reply = callEngine(row.function, row.arguments);
        EXPECT_EQ(reply.action, kReplyPanic) << row.name;
        EXPECT_NE(reply.text.find(row.message), std::string::npos)
            << row.name << ": " << reply.text;
        EXPECT_EQ(holders(), 1) << row.name;
    }
    EXPECT_EQ(liveProbes.load(), 1);
}

TEST(CrdtDispatchBlocks, InvalidBlockShapesAnswerAPanic)
{
    // Capacity below length, negative lengths, a null block claiming bytes.
    const struct {
        bool withBlock;
        std::int32_t capacity;
        std::int32_t length;
    } rows[] = {{true, 1, 2}, {true, -1, 0}, {true, 4, -1}, {false, 4, 4}};
    for (const auto &row : rows) {
        std::uint8_t *block = row.withBlock ? brivo_crdt_buffer_alloc(4) : nullptr;
        const BrivoCrdtReply raw = brivo_crdt_dispatch(9, block, row.capacity, row.length);
        ASSERT_NE(raw.data, nullptr);
        FfiReader reader(raw.data, static_cast<std::size_t>(raw.length));
        EXPECT_EQ(reader.readU8(), kReplyPanic);
        EXPECT_NE(reader.readText().find("bloc d’arguments invalide"), std::string::npos);
        brivo_crdt_reply_free(raw.data, raw.length);
    }
}

TEST(CrdtDispatchBlocks, AllocatedBlocksAreZeroedAndGrowKeepingTheirBytes)
{
    EXPECT_EQ(brivo_crdt_buffer_alloc(-1), nullptr);
    std::uint8_t *block = brivo_crdt_buffer_alloc(4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Bytes(block, block + 4), Bytes(4, 0));
    std::memcpy(block, "abcd", 4);
    block = brivo_crdt_buffer_grow(block, 4, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    EXPECT_EQ(Bytes(block + 4, block + 4096), Bytes(4092, 0));
    brivo_crdt_buffer_free(block, 4096);
}

TEST(CrdtHandleTable, ObjectDiesAtTheLastDropAcrossThreads)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    const std::uint64_t id = HandleTable::instance().insert(makeRef<Probe>());
    const int before = liveProbes.load();

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([id]() {
            for (int i = 0; i < kRounds; ++i) {
                brivo_crdt_doc_retain(id);
                brivo_crdt_doc_retain(id);
                brivo_crdt_doc_release(id);
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(HandleTable::instance().holders(id), 1 + kThreads * kRounds);

    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([id]() {
            for (int i = 0; i < kRounds; ++i) brivo_crdt_doc_release(id);
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(liveProbes.load(), before);  // still held by its first holder
    brivo_crdt_doc_release(id);
    EXPECT_EQ(liveProbes.load(), before - 1);
    EXPECT_EQ(HandleTable::instance().holders(id), 0);
    brivo_crdt_doc_release(id);  // unknown by now: ignored
    brivo_crdt_doc_retain(id);
    EXPECT_EQ(HandleTable::instance().holders(id), 0);
}

TEST(CrdtHandleTable, ACallInProgressKeepsTheObjectUntilItEnds)
{
    HandleTable table;
    const std::uint64_t id = table.insert(makeRef<Probe>());
    const int before = liveProbes.load();
    Ref<RefCounted> inCall = table.share(id);
    table.release(id);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.share(id));
    EXPECT_EQ(liveProbes.load(), before);
    inCall.reset();
    EXPECT_EQ(liveProbes.load(), before - 1);
}

TEST(CrdtHandleTable, SharedReferencesFromManyThreadsDestroyOnce)
{
    const int before = liveProbes.load();
    Ref<Probe> first = makeRef<Probe>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = first]() mutable {
            for (int i = 0; i < 5000; ++i) {
                Ref<Probe> another = copy;
                another.reset();
            }
        });
    }
    first.reset();
    EXPECT_EQ(liveProbes.load(), before + 1);  // the threads' copies keep it
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(liveProbes.load(), before);
}

TEST(CrdtHandleTable, IdsWrapAfterTheLastOne)
{
    HandleTable table(HandleTable::kLastHandleId);
    EXPECT_EQ(table.insert(makeRef<Probe>()), HandleTable::kLastHandleId);
    EXPECT_EQ(table.insert(makeRef<Probe>()), 1u);
    EXPECT_EQ(table.insert(makeRef<Probe>()), 2u);
}

}  // namespace
}  // namespace brivo::crdt

namespace brivo::crdt {
namespace {

// The raw reply of a call: action byte, then the reader over the rest.
struct RawReply {
    Bytes bytes;
    [[nodiscard]] int action() const { return bytes.empty() ? -1 : bytes[0]; }
    [[nodiscard]] FfiReader payload() const { return FfiReader(bytes.data() + 1, bytes.size() - 1); }
};

RawReply rawCall(std::int32_t function, const Bytes &arguments)
{
    const auto length = static_cast<std::int32_t>(arguments.size());
    std::uint8_t *block = brivo_crdt_buffer_alloc(length);
    if (length > 0) std::memcpy(block, arguments.data(), arguments.size());
    const BrivoCrdtReply raw = brivo_crdt_dispatch(function, block, length, length);
    RawReply reply{Bytes(raw.data, raw.data + raw.length)};
    brivo_crdt_reply_free(raw.data, raw.length);
    return reply;
}

TEST(CrdtDispatchDocument, ADocumentLivesThroughTheEntryPoints)
{
    const RawReply created = rawCall(9, {0});
    ASSERT_EQ(created.action(), kReplySuccess);
    ASSERT_EQ(created.bytes.size(), 13u);
    const std::uint64_t handle = created.payload().readU64();

    auto withHandle = [&](auto &&fill) {
        brivo_crdt_doc_retain(handle);  // the unit of the call
        FfiWriter w;
        w.writeHandle(handle);
        fill(w);
        return w.take();
    };
    EXPECT_EQ(rawCall(16, withHandle([](FfiWriter &w) {
                  w.writeText(R"([{"op":"map_set","root":"meta","key":"titre","value":"Été"}])");
              })).action(),
              kReplySuccess);
    const RawReply read = rawCall(11, withHandle([](FfiWriter &w) { w.writeText("meta").writeText("map"); }));
    ASSERT_EQ(read.action(), kReplySuccess);
    EXPECT_EQ(read.payload().readText(), R"({"titre":"Été"})");

    const RawReply refused = rawCall(16, withHandle([](FfiWriter &w) { w.writeText("{"); }));
    ASSERT_EQ(refused.action(), kReplyError);
    const std::string text = refused.payload().readText();
    EXPECT_EQ(text.rfind("opérations illisibles\n\nCaused by:\n    ", 0), 0u) << text;
    const RawReply kind = rawCall(11, withHandle([](FfiWriter &w) { w.writeText("meta").writeText("Map"); }));
    ASSERT_EQ(kind.action(), kReplyError);
    EXPECT_EQ(kind.payload().readText(), "type de racine inconnu : Map");

    const RawReply taken = rawCall(15, withHandle([](FfiWriter &) {}));
    ASSERT_EQ(taken.action(), kReplySuccess);
    EXPECT_EQ(taken.payload().readBytesList().size(), 1u);
    EXPECT_EQ(HandleTable::instance().holders(handle), 1);
    brivo_crdt_doc_release(handle);
    EXPECT_EQ(HandleTable::instance().holders(handle), 0);
}

}  // namespace
}  // namespace brivo::crdt
