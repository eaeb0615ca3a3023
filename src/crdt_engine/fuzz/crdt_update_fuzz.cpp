// libFuzzer target: decoding and applying arbitrary bytes as an update, to a document that
// already holds content, then merging, diffing, re-encoding and reading the result. After
// every input the document's full state must load into a fresh document that reads the same
// (when nothing waits for missing dependencies) and encodes to the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_update.h"

namespace {

const brivo::crdt::ByteString &baseUpdate()
{
    static const brivo::crdt::ByteString update = [] {
        brivo::crdt::BrivoDoc doc(1);
        doc.transact(R"([{"op":"map_set","root":"m","key":"k","value":{"a":[1,2.5]}},
            {"op":"array_insert","root":"a","index":0,"values":[1,"deux"]},
            {"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"el","tag":"p","children":[
              {"t":"text","delta":[{"insert":"bonjour","attributes":{"bold":true}},{"insert":" 😀"}]}]}]}])");
        doc.transact(R"([{"op":"text_delete","root":"x","path":[0,0],"index":2,"len":3},
            {"op":"array_delete","root":"a","index":0,"len":1}])");
        return doc.encodeStateAsUpdate(std::nullopt);
    }();
    return update;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "crdt_update_fuzz: %s\n", what);
    std::abort();
}

// Every root read as every kind, errors included.
std::string reads(const brivo::crdt::BrivoDoc &doc)
{
    std::string out;
    for (const char *root : {"m", "a", "x", "t", ""}) {
        for (const char *kind : {"map", "array", "xml", "text"}) {
            try {
                out += doc.readRoot(root, kind);
            } catch (const brivo::crdt::EngineError &e) {
                out += e.fullText();
            }
            out += '\n';
        }
    }
    return out;
}

bool waiting(brivo::crdt::BrivoDoc &doc)
{
    const auto &store = doc.document().store;
    return store.pendingStructs.has_value() || store.pendingDeletes.has_value();
}

// The full state of `doc` loads into a fresh document, reads the same and encodes the same.
void checkReload(brivo::crdt::BrivoDoc &doc)
{
    using namespace brivo::crdt;
    const ByteString state = doc.encodeStateAsUpdate(std::nullopt);
    BrivoDoc copy(3);
    try {
        copy.applyUpdate(state);
    } catch (const EngineError &e) {
        std::fprintf(stderr, "%s\n", e.fullText().c_str());
        fail("the document's own state does not load");
    }
    if (waiting(doc))
        return;  // held-back parts may integrate once rewritten in the state
    if (reads(copy) != reads(doc))
        fail("a reloaded document reads differently");
    if (copy.encodeStateAsUpdate(std::nullopt) != state)
        fail("a reloaded document encodes differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace brivo::crdt;
    const std::span<const std::uint8_t> input(data, size);
    {
        BrivoDoc empty(4);
        try {
            empty.applyUpdate(input);
        } catch (const EngineError &) {
        }
        checkReload(empty);
    }
    BrivoDoc doc(2);
    doc.applyUpdate(baseUpdate());
    try {
        doc.applyUpdate(input);
    } catch (const EngineError &) {
    }
    checkReload(doc);
    // Applying twice must be harmless, and the document must still encode and read.
    try {
        doc.applyUpdateLocal(input);
    } catch (const EngineError &) {
    }
    checkReload(doc);
    try {
        (void)doc.readMapValue("m", "k");
    } catch (const EngineError &) {
    }
    try {
        (void)mergeUpdateBytes({input, baseUpdate()});
        (void)diffUpdateBytes(input, doc.encodeStateVector());
        (void)doc.encodeStateAsUpdate(input);
    } catch (const EngineError &) {
    }
    return 0;
}
