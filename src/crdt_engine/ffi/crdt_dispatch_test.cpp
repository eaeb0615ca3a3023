#include "crdt_engine/ffi/crdt_dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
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
    if (length > 0)
        std::memcpy(block, arguments.data(), arguments.size());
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
        case FfiKind::Handle: w.writeHandle(handle); break;
        case FfiKind::Bool: w.writeBool(true); break;
        case FfiKind::U32: w.writeU32(3); break;
        case FfiKind::U64: w.writeU64(500); break;
        case FfiKind::Bytes: w.writeBytes(Bytes{0, 0}); break;
        case FfiKind::Text: w.writeText("default"); break;
        case FfiKind::U32List: w.writeU32List(std::vector<std::uint32_t>{0, 1}); break;
        case FfiKind::TextList: w.writeTextList(std::vector<std::string>{"xml:default"}); break;
        case FfiKind::BytesList: w.writeBytesList(std::vector<Bytes>{{0, 0}, {}}); break;
        case FfiKind::OptionalU64: w.writeOptionalU64(std::nullopt); break;
        case FfiKind::OptionalBytes: w.writeOptionalBytes(Bytes{0}); break;
        case FfiKind::OptionalText: w.writeOptionalText("x"); break;
        default: ADD_FAILURE() << "kind not sent as an argument";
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
    // Every function that takes a document refuses a handle that is not one.
    for (const FfiFunctionSpec &spec : kCrdtFunctions) {
        const auto number = static_cast<std::int32_t>(spec.function);
        const bool passesHandle = spec.arguments[0] == FfiKind::Handle;
        if (!passesHandle)
            continue;
        raiseForCall();
        const Reply reply = callEngine(number, sampleArguments(spec, handle_));
        EXPECT_EQ(reply.action, kReplyPanic) << spec.name;
        EXPECT_NE(reply.text.find("poignée qui n’est pas un document"), std::string::npos)
            << reply.text;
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
        {"number 25", 25, {0}, false, "fonction inconnue (25)"},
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
        if (row.raised)
            raiseForCall();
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
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(HandleTable::instance().holders(id), 1 + kThreads * kRounds);

    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([id]() {
            for (int i = 0; i < kRounds; ++i)
                brivo_crdt_doc_release(id);
        });
    }
    for (std::thread &t : threads)
        t.join();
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
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = first, &go]() mutable {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 5000; ++i) {
                Ref<Probe> another = copy;
                another.reset();
            }
        });
    }
    first.reset();
    EXPECT_EQ(liveProbes.load(), before + 1);  // the threads' copies keep it
    go.store(true);
    for (std::thread &t : threads)
        t.join();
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
    [[nodiscard]] FfiReader payload() const
    {
        return FfiReader(bytes.data() + 1, bytes.size() - 1);
    }
};

RawReply rawCall(std::int32_t function, const Bytes &arguments)
{
    const auto length = static_cast<std::int32_t>(arguments.size());
    std::uint8_t *block = brivo_crdt_buffer_alloc(length);
    if (length > 0)
        std::memcpy(block, arguments.data(), arguments.size());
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
    EXPECT_EQ(
        rawCall(16, withHandle([](FfiWriter &w) {
                    w.writeText(R"([{"op":"map_set","root":"meta","key":"titre","value":"Été"}])");
                }))
            .action(),
        kReplySuccess);
    const RawReply read =
        rawCall(11, withHandle([](FfiWriter &w) { w.writeText("meta").writeText("map"); }));
    ASSERT_EQ(read.action(), kReplySuccess);
    EXPECT_EQ(read.payload().readText(), R"({"titre":"Été"})");

    const RawReply refused = rawCall(16, withHandle([](FfiWriter &w) { w.writeText("{"); }));
    ASSERT_EQ(refused.action(), kReplyError);
    const std::string text = refused.payload().readText();
    EXPECT_EQ(text.rfind("opérations illisibles\n\nCaused by:\n    ", 0), 0u) << text;
    // A value nested 100,000 deep is refused as an error, not read by recursion.
    const RawReply deep =
        rawCall(16, withHandle([](FfiWriter &w) {
                    w.writeText(R"([{"op":"map_set","root":"meta","key":"k","value":)"
                                + std::string(100000, '[') + std::string(100000, ']') + "}]");
                }));
    ASSERT_EQ(deep.action(), kReplyError);
    const std::string deepText = deep.payload().readText();
    EXPECT_EQ(deepText.rfind(
                  "opérations illisibles\n\nCaused by:\n    imbrication de plus de 256 niveaux", 0),
              0u)
        << deepText;
    const RawReply kind =
        rawCall(11, withHandle([](FfiWriter &w) { w.writeText("meta").writeText("Map"); }));
    ASSERT_EQ(kind.action(), kReplyError);
    EXPECT_EQ(kind.payload().readText(), "type de racine inconnu : Map");

    const RawReply taken = rawCall(15, withHandle([](FfiWriter &) {}));
    ASSERT_EQ(taken.action(), kReplySuccess);
    EXPECT_EQ(taken.payload().readBytesList().size(), 1u);
    EXPECT_EQ(HandleTable::instance().holders(handle), 1);
    brivo_crdt_doc_release(handle);
    EXPECT_EQ(HandleTable::instance().holders(handle), 0);
}

Bytes replyBytes(std::uint8_t action, std::optional<bool> flag = std::nullopt,
                 const char *text = nullptr)
{
    FfiWriter w;
    w.writeU8(action);
    if (flag)
        w.writeBool(*flag);
    if (text)
        w.writeText(text);
    return w.take();
}

// The undo functions byte for byte: exact replies, refused scopes that keep the history,
// and malformed blocks or unknown handles that answer a fault and leave the count alone.
TEST(CrdtDispatchDocument, UndoFunctionsAnswerByteForByte)
{
    const RawReply created = rawCall(9, {0});
    ASSERT_EQ(created.action(), kReplySuccess);
    const std::uint64_t handle = created.payload().readU64();
    FfiWriter released;
    released.writeU64(rawCall(9, {0}).payload().readU64());
    brivo_crdt_doc_release(FfiReader(released.bytes()).readU64());

    auto args = [handle](std::vector<std::string> scope = {},
                         std::optional<std::uint64_t> timeout = {}) {
        FfiWriter w;
        w.writeHandle(handle);
        if (timeout)
            w.writeTextList(scope).writeU64(*timeout);
        return w.take();
    };
    auto transact = [&args](const char *ops) {
        Bytes bytes = args();
        FfiWriter text;
        text.writeText(ops);
        bytes.insert(bytes.end(), text.bytes().begin(), text.bytes().end());
        return bytes;
    };
    auto withExtra = [](Bytes bytes, std::initializer_list<std::uint8_t> extra) {
        bytes.insert(bytes.end(), extra);
        return bytes;
    };
    const Bytes ok = replyBytes(kReplySuccess);
    const Bytes yes = replyBytes(kReplySuccess, true);
    const Bytes no = replyBytes(kReplySuccess, false);
    Bytes cutTimeout = args({"map:m"}, 500);
    cutTimeout.resize(cutTimeout.size() - 4);
    Bytes badUtf8 = args();
    badUtf8.insert(badUtf8.end(), {1, 0, 0, 0, 2, 0, 0, 0, 0xC3, 0x28, 0xF4, 1, 0, 0, 0, 0, 0, 0});
    Bytes tooManyEntries = args();
    tooManyEntries.insert(tooManyEntries.end(),
                          {9, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0, 0, 0, 0, 0, 0, 0});

    struct Row {
        const char *name;
        std::int32_t function;
        Bytes arguments;
        Bytes reply;        // exact reply, or empty for a fault
        const char *fault;  // part of the fault text
    };
    const std::vector<Row> rows = {
        {"can_undo without history", 4, args(), no, nullptr},
        {"undo without history", 17, args(), no, nullptr},
        {"redo without history", 12, args(), no, nullptr},
        {"stop without history", 19, args(), ok, nullptr},
        {"init", 18, args({"xml:default", "map:meta", "map:a:b"}, 500), ok, nullptr},
        {"edit in scope", 16, transact(R"([{"op":"map_set","root":"a:b","key":"k","value":1}])"),
         ok, nullptr},
        {"can_undo", 4, args(), yes, nullptr},
        {"entry without colon keeps the history", 18, args({"map:meta", "meta"}, 500),
         replyBytes(kReplyError, std::nullopt, "portée invalide : meta"), nullptr},
        {"unknown kind keeps the history", 18, args({"list:x"}, 500),
         replyBytes(kReplyError, std::nullopt, "type de racine inconnu : list"), nullptr},
        {"still can_undo", 4, args(), yes, nullptr},
        {"can_redo before undo", 3, args(), no, nullptr},
        {"undo", 17, args(), yes, nullptr},
        {"can_redo", 3, args(), yes, nullptr},
        {"nothing left to undo", 17, args(), no, nullptr},
        {"redo", 12, args(), yes, nullptr},
        {"stop", 19, args(), ok, nullptr},
        {"a new init drops the history", 18, args({"text:t"}, 0), ok, nullptr},
        {"undo after the new init", 17, args(), no, nullptr},
        {"byte left over", 4, withExtra(args(), {0}), {}, "octet(s) en trop"},
        {"timeout cut short", 18, cutTimeout, {}, "arguments illisibles"},
        {"entry not UTF-8", 18, badUtf8, {}, "texte UTF-8 invalide"},
        {"more entries announced than sent", 18, tooManyEntries, {}, "arguments illisibles"},
        {"handle cut short", 17, Bytes{1, 2, 3}, {}, "bloc tronqué"},
        {"released handle", 12, released.bytes(), {}, "poignée inconnue"},
    };
    for (const Row &row : rows) {
        const bool known = FfiReader(row.arguments).remaining() >= 8
                           && FfiReader(row.arguments).readU64() == handle;
        if (known)
            brivo_crdt_doc_retain(handle);
        const RawReply reply = rawCall(row.function, row.arguments);
        if (!row.reply.empty()) {
            EXPECT_EQ(reply.bytes, row.reply) << row.name;
        } else {
            ASSERT_EQ(reply.action(), kReplyPanic) << row.name;
            const std::string text = reply.payload().readText();
            EXPECT_NE(text.find(row.fault), std::string::npos) << row.name << ": " << text;
        }
        EXPECT_EQ(HandleTable::instance().holders(handle), 1) << row.name;
    }
    // The map root named "a:b" was in scope: the undo above took its key away.
    brivo_crdt_doc_retain(handle);
    FfiWriter read;
    read.writeHandle(handle).writeText("a:b").writeText("map");
    EXPECT_EQ(rawCall(11, read.bytes()).payload().readText(), R"({"k":1})");
    brivo_crdt_doc_release(handle);
}

}  // namespace
}  // namespace brivo::crdt

namespace brivo::crdt {
namespace {

// A call as App makes it: a unit added for the handle, then the block.
RawReply callWith(std::int32_t function, std::uint64_t handle,
                  const std::function<void(FfiWriter &)> &fill)
{
    brivo_crdt_doc_retain(handle);
    FfiWriter w;
    w.writeHandle(handle);
    fill(w);
    return rawCall(function, w.take());
}

// Two documents shared by several threads: calls, retains and releases interleave. One is
// let go by its creator at once and lives on the threads' own holders until the last leaves.
// Run under ThreadSanitizer too (see the README).
TEST(CrdtDispatchThreads, SharedHandlesTakeConcurrentCallsRetainsAndReleases)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 120;
    const std::uint64_t kept = rawCall(9, {0}).payload().readU64();
    const std::uint64_t dropped = rawCall(9, {0}).payload().readU64();
    const std::vector<std::string> scope = {"map:m"};
    ASSERT_EQ(callWith(18, dropped, [&scope](FfiWriter &w) { w.writeTextList(scope).writeU64(0); })
                  .action(),
              kReplySuccess);
    for (int t = 0; t < kThreads; ++t)
        brivo_crdt_doc_retain(dropped);
    brivo_crdt_doc_release(dropped);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, kept, dropped, &failures]() {
            for (int i = 0; i < kRounds; ++i) {
                const std::uint64_t h = i % 2 ? kept : dropped;
                const std::string ops = R"([{"op":"map_set","root":"m","key":")" + std::to_string(t)
                                        + "-" + std::to_string(i) + R"(","value":1}])";
                const RawReply replies[] = {
                    callWith(16, h, [&ops](FfiWriter &w) { w.writeText(ops); }),
                    callWith(11, h, [](FfiWriter &w) { w.writeText("m").writeText("map"); }),
                    callWith(6, h, [](FfiWriter &w) { w.writeBool(false); }),
                    callWith(15, h, [](FfiWriter &) {}),
                    // The dropped one has an undo history: its keys come and go.
                    callWith(h == dropped ? 17 : 4, h, [](FfiWriter &) {}),
                };
                for (const RawReply &r : replies)
                    if (r.action() != kReplySuccess)
                        failures.fetch_add(1);
                brivo_crdt_doc_retain(h);  // a holder that comes and goes
                brivo_crdt_doc_release(h);
            }
            brivo_crdt_doc_release(dropped);  // this thread's holder
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);

    EXPECT_EQ(HandleTable::instance().holders(dropped), 0);
    const RawReply gone =
        callWith(11, dropped, [](FfiWriter &w) { w.writeText("m").writeText("map"); });
    ASSERT_EQ(gone.action(), kReplyPanic);
    EXPECT_NE(gone.payload().readText().find("poignée inconnue"), std::string::npos);

    const RawReply keys = callWith(8, kept, [](FfiWriter &w) { w.writeText("m"); });
    ASSERT_EQ(keys.action(), kReplySuccess);
    EXPECT_EQ(keys.payload().readTextList().size(),
              static_cast<std::size_t>(kThreads * kRounds / 2));
    EXPECT_EQ(HandleTable::instance().holders(kept), 1);
    brivo_crdt_doc_release(kept);
    EXPECT_EQ(HandleTable::instance().holders(kept), 0);
}

}  // namespace
}  // namespace brivo::crdt

namespace brivo::crdt {
namespace {

Bytes fromHex(std::string_view hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Inputs the dispatcher fuzz target made crash, each a series of updates applied to a new
// document: every call answers, and the document still encodes into an update that a
// second document accepts.
TEST(CrdtDispatchFuzzFound, UpdatesThatCrashedAnswerAndLeaveTheDocumentUsable)
{
    struct Row {
        const char *name;
        std::vector<const char *> updates;
    };
    const std::vector<Row> rows = {
        // The second update continues an item whose first part the first one left as garbage.
        {"item continuing a collected part",
         {"0108b307002801046d657461057469747265017705c38974c3a90401046e6f74650c626f6e6a6f757220f09f"
          "9880077d0300030100000600340107010203032c0103000001072100030100002900010807006f6973287501"
          "7d03000301000000000000006a000000000001000000000600010900000000000000000109000000000000",
          "0108b307002801046d657461057469747265017705c38974c3a90401046e6f74650c626f6e6a6f757220f09f"
          "9880077d0300030100000600370107010203032c0103000001072100030100002900010807006f6973287501"
          "7d03000301000000000000006a00000000000100000000060001090000000000000000010900000000000"
          "0"}},
    };
    for (const Row &row : rows) {
        const std::uint64_t handle = rawCall(9, {0}).payload().readU64();
        for (const char *hex : row.updates) {
            const RawReply applied =
                callWith(1, handle, [hex](FfiWriter &w) { w.writeBytes(fromHex(hex)); });
            EXPECT_TRUE(applied.action() == kReplySuccess || applied.action() == kReplyError)
                << row.name;
        }
        const RawReply encoded = callWith(6, handle, [](FfiWriter &w) { w.writeBool(false); });
        ASSERT_EQ(encoded.action(), kReplySuccess) << row.name;
        const std::uint64_t other = rawCall(9, {0}).payload().readU64();
        const Bytes state = encoded.payload().readBytes();
        EXPECT_EQ(callWith(1, other, [&state](FfiWriter &w) { w.writeBytes(state); }).action(),
                  kReplySuccess)
            << row.name;
        EXPECT_EQ(HandleTable::instance().holders(handle), 1) << row.name;
        brivo_crdt_doc_release(handle);
        brivo_crdt_doc_release(other);
    }
}

}  // namespace
}  // namespace brivo::crdt
