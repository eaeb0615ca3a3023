// libFuzzer target: decoding and applying arbitrary bytes as an update, to a document that
// already holds content, then merging, diffing, re-encoding and reading the result.

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace brivo::crdt;
    const std::span<const std::uint8_t> input(data, size);
    BrivoDoc doc(2);
    doc.applyUpdate(baseUpdate());
    try {
        doc.applyUpdate(input);
    } catch (const EngineError &) {
    }
    // Applying twice must be harmless, and the document must still encode and read.
    try {
        doc.applyUpdateLocal(input);
    } catch (const EngineError &) {
    }
    const ByteString state = doc.encodeStateAsUpdate(std::nullopt);
    BrivoDoc copy(3);
    copy.applyUpdate(state);
    for (const char *kind : {"map", "array", "xml", "text"}) {
        (void)doc.readRoot("m", kind);
        (void)doc.readRoot("x", kind);
        (void)copy.readRoot("a", kind);
    }
    (void)doc.readMapValue("m", "k");
    try {
        (void)mergeUpdateBytes({input, baseUpdate()});
        (void)diffUpdateBytes(input, doc.encodeStateVector());
        (void)doc.encodeStateAsUpdate(input);
    } catch (const EngineError &) {
    }
    return 0;
}
