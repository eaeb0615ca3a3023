#include "crdt_engine/ffi/crdt_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST_F(CrdtDispatch, EveryFunctionAnswersNotImplementedAndGivesTheCallUnitBack)
{
    for (const FfiFunctionSpec &spec : kCrdtFunctions) {
        const auto number = static_cast<std::int32_t>(spec.function);
        const bool passesHandle = spec.arguments[0] == FfiKind::Handle;
        if (passesHandle) raiseForCall();
        const Reply reply = callEngine(number, sampleArguments(spec, handle_));
        EXPECT_EQ(reply.action, kReplyPanic) << spec.name;
        EXPECT_EQ(reply.text, "brivo_crdt : fonction " + std::to_string(number) + " (" +
                                  std::string(spec.name) + ") non implémentée");
        EXPECT_EQ(holders(), 1) << spec.name;
    }
    EXPECT_EQ(callEngine(9, {0}).text, "brivo_crdt : fonction 9 (new) non implémentée");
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
