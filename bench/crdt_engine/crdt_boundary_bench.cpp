// The traces replayed where App pays: through the exported dispatcher with JSON operation
// lists, and through App's YDoc wrapper with its change stream listened to. Both use the
// documents editor's layout (the XML text at [0] of the XML root "default"), one transaction
// per edit, local updates taken every kTakenEvery edits; x_yjs compares with yjs replaying the
// same layout in the same run.

#include <benchmark/benchmark.h>

#include <QString>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/crdt/crdt_bridge.h"
#include "core/crdt/y_doc.h"
#include "crdt_bench_peers.h"
#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_ffi_codec.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"

namespace brivo::crdt::bench {
namespace {

// Calls the exported dispatcher as App's bridge does: a library block in, the reply decoded
// and handed back. Throws on any answer but success.
Bytes dispatch(CrdtFunction function, const Bytes &arguments)
{
    const auto length = static_cast<std::int32_t>(arguments.size());
    std::uint8_t *block = brivo_crdt_buffer_alloc(length);
    if (length > 0)
        std::memcpy(block, arguments.data(), arguments.size());
    const BrivoCrdtReply raw =
        brivo_crdt_dispatch(static_cast<std::int32_t>(function), block, length, length);
    const bool ok = raw.data && raw.length > 0 && raw.data[0] == 0;
    Bytes result = ok ? Bytes(raw.data + 1, raw.data + raw.length) : Bytes{};
    brivo_crdt_reply_free(raw.data, raw.length);
    if (!ok)
        throw std::runtime_error("dispatch " + std::to_string(static_cast<int>(function))
                                 + " refused");
    return result;
}

Bytes onDocument(CrdtFunction function, std::uint64_t handle, FfiWriter arguments = {})
{
    brivo_crdt_doc_retain(handle);
    FfiWriter w;
    w.writeHandle(handle);
    Bytes bytes = w.bytes();
    const Bytes &rest = arguments.bytes();
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return dispatch(function, bytes);
}

void appendJsonString(std::string &out, const std::u16string &text)
{
    out += '"';
    for (char c : utf16ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The operation list App writes for one edit of the trace.
std::string editOperations(const Edit &e)
{
    std::string ops = "[";
    if (e.del) {
        ops += R"({"op":"text_delete","root":"default","path":[0],"index":)" + std::to_string(e.pos)
               + R"(,"len":)" + std::to_string(e.del) + "}";
    }
    if (!e.text.empty()) {
        if (e.del)
            ops += ',';
        ops += R"({"op":"text_insert","root":"default","path":[0],"index":)" + std::to_string(e.pos)
               + R"(,"text":)";
        appendJsonString(ops, e.text);
        ops += R"(,"attrs":null})";
    }
    return ops + "]";
}

constexpr const char *kTextNode =
    R"([{"op":"xml_insert","root":"default","index":0,"nodes":[{"t":"text"}]}])";

bool compareWithYjs(benchmark::State &state, const std::string &traceName, double brivoMs)
{
    const PeerRun &yjs = peerXmlReplay(traceName);
    if (!yjs.error.empty()) {
        state.SkipWithError(yjs.error.c_str());
        return false;
    }
    if (!yjs.result.value("correct", false)) {
        state.SkipWithError("yjs: wrong final text");
        return false;
    }
    state.counters["x_yjs"] = yjs.result["xml_replay_ms"].get<double>() / brivoMs;
    state.counters["edits"] = static_cast<double>(trace(traceName).edits.size());
    return true;
}

void BM_ReplayDispatch(benchmark::State &state, const std::string &traceName)
{
    const Trace &t = trace(traceName);
    IterationTimes times;
    Bytes finalState;
    std::size_t taken = 0;
    for (auto _ : state) {
        taken = 0;
        times.start();
        FfiWriter none;
        none.writeOptionalU64(1);  // the client of the yjs run, for equal bytes
        const Bytes created = dispatch(CrdtFunction::New, none.bytes());
        FfiReader reader(created.data(), created.size());
        const std::uint64_t handle = reader.readNewHandle().value;
        auto take = [&] {
            const Bytes reply = onDocument(CrdtFunction::TakeLocalUpdates, handle);
            FfiReader r(reply.data(), reply.size());
            taken += r.readBytesList().size();
        };
        FfiWriter first;
        first.writeText(kTextNode);
        (void)onDocument(CrdtFunction::Transact, handle, std::move(first));
        for (std::size_t i = 0; i < t.edits.size(); ++i) {
            FfiWriter args;
            args.writeText(editOperations(t.edits[i]));
            (void)onDocument(CrdtFunction::Transact, handle, std::move(args));
            if ((i + 1) % kTakenEvery == 0)
                take();
        }
        take();
        state.SetIterationTime(times.stop());
        FfiWriter noVector;
        noVector.writeOptionalBytes(std::nullopt);
        const Bytes encoded =
            onDocument(CrdtFunction::EncodeStateAsUpdate, handle, std::move(noVector));
        FfiReader r(encoded.data(), encoded.size());
        finalState = r.readBytes();
        brivo_crdt_doc_release(handle);
    }
    if (taken != t.edits.size() + 1) {
        state.SkipWithError("local updates differ from the edits");
        return;
    }
    if (!compareWithYjs(state, traceName, times.medianMs()))
        return;
    if (finalState != peerXmlReplay(traceName).finalUpdate) {
        state.SkipWithError("final state differs from yjs's");
        return;
    }
    state.counters["identical_to_yjs"] = 1;
}

QString qText(const std::u16string &text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void BM_ReplayYDoc(benchmark::State &state, const std::string &traceName)
{
    const Trace &t = trace(traceName);
    try {
        if (!CrdtBridge::instance().isInitialised())
            CrdtBridge::instance().initialiser();
        QCoro::waitFor(YDoc::initialiser());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    IterationTimes times;
    std::size_t changes = 0;
    std::size_t taken = 0;
    bool correct = true;
    for (auto _ : state) {
        changes = 0;
        taken = 0;
        times.start();
        YDoc doc;
        QObject::connect(&doc, &YDoc::changement, [&changes](YChangement) { ++changes; });
        doc.transact({YOp::xmlInsert({}, 0, Json::array({Json{{"t", "text"}}}))});
        for (std::size_t i = 0; i < t.edits.size(); ++i) {
            const Edit &e = t.edits[i];
            std::vector<Json> ops;
            if (e.del) {
                Json op = Json::object();
                op["op"] = "text_delete";
                op["root"] = "default";
                op["path"] = Json::array({0});
                op["index"] = e.pos;
                op["len"] = e.del;
                ops.push_back(std::move(op));
            }
            if (!e.text.empty())
                ops.push_back(YOp::textInsert({0}, static_cast<int>(e.pos), qText(e.text)));
            doc.transact(ops);
            if ((i + 1) % kTakenEvery == 0)
                taken += static_cast<std::size_t>(doc.prendreLocales().size());
        }
        taken += static_cast<std::size_t>(doc.prendreLocales().size());
        state.SetIterationTime(times.stop());
        std::string text;
        const Json read = doc.lireXml();
        for (const Json &run : read[0]["delta"])
            text += run["insert"].get<std::string>();
        correct = correct && text == utf16ToUtf8(t.endContent);
        doc.fermer();
    }
    if (!correct || changes != t.edits.size() + 1 || taken != t.edits.size() + 1) {
        state.SkipWithError("final text, changes or local updates differ from the trace");
        return;
    }
    compareWithYjs(state, traceName, times.medianMs());
}

const bool registered = [] {
    for (const std::string &name : traceNames()) {
        benchmark::RegisterBenchmark(("ReplayDispatch/" + name).c_str(), BM_ReplayDispatch, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("ReplayYDoc/" + name).c_str(), BM_ReplayYDoc, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    return true;
}();

}  // namespace
}  // namespace brivo::crdt::bench
