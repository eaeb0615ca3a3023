#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_op_reader.h"
#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {
namespace {

std::string errorOf(BrivoDoc &doc, const std::string &ops)
{
    try {
        doc.transact(ops);
    } catch (const EngineError &e) {
        return e.message();
    }
    return "";
}

// A document with the XML root "x": a paragraph holding "ab", then an empty element.
void withParagraph(BrivoDoc &doc)
{
    doc.transact(R"([{"op":"xml_insert","root":"x","index":0,"nodes":[
        {"t":"el","tag":"p","children":[{"t":"text","delta":[{"insert":"ab"}]}]},
        {"t":"el","tag":"hr"}]}])");
    (void)doc.takeLocalUpdates();
}

TEST(CrdtJsonOps, ValidationErrorsChangeNothing)
{
    struct Row {
        const char *ops;
        const char *message;
    };
    const std::vector<Row> rows = {
        {R"({"op":"map_set"})", "opérations illisibles"},
        {R"([{"op":"map_set"},)", "opérations illisibles"},
        {R"([3])", "opération sans nom"},
        {R"([{"root":"m"}])", "opération sans nom"},
        {R"([{"op":"frobnicate","root":"m"}])", "opération inconnue : frobnicate"},
        {R"([{"op":"map_set","root":"m","key":"a"},{"op":"map_set","root":"m","key":"b"},{"op":"map_set","root":"m"}])",
         "map : clé manquante"},
        {R"([{"op":"array_insert","root":"a","index":-1,"values":[]}])", "array : index manquant"},
        {R"([{"op":"array_insert","root":"a","index":3,"values":[1]}])",
         "array : index hors limites (3/2)"},
        {R"([{"op":"array_delete","root":"a","index":1,"len":2}])",
         "array : index hors limites (1/2)"},
        {R"([{"op":"array_insert","root":"a","index":2,"values":[1]},{"op":"array_delete","root":"a","index":2,"len":1}])",
         "array : index hors limites (2/2)"},
        {R"([{"op":"text_insert","root":"nouveau","path":[0],"index":0,"text":"a"}])",
         "xml : racine absente"},
        {R"([{"op":"text_insert","path":[0],"index":0,"text":"a"}])", "xml : racine absente"},
        {R"([{"op":"xml_insert","index":0,"nodes":[]}])", "opération sans racine"},
        {R"([{"op":"xml_remove","root":"x","path":"0","index":0,"len":1}])", "chemin invalide"},
        {R"([{"op":"xml_remove","root":"x","path":[-1],"index":0,"len":1}])", "chemin invalide"},
        {R"([{"op":"text_insert","root":"x","path":[0,0,1],"index":0,"text":"a"}])",
         "chemin invalide au niveau 2"},
        {R"([{"op":"text_insert","root":"x","path":[7],"index":0,"text":"a"}])",
         "nœud introuvable au niveau 0 (index 7)"},
        {R"([{"op":"map_set","root":"","key":"k"}])", "opération sans racine"},
    };
    for (const Row &row : rows) {
        BrivoDoc doc(1);
        doc.transact(R"([{"op":"array_insert","root":"a","index":0,"values":[1,2]}])");
        withParagraph(doc);
        const std::string before = doc.readRoot("x", "xml") + doc.readRoot("a", "array");
        const ByteString sv = doc.encodeStateVector();
        EXPECT_EQ(errorOf(doc, row.ops), row.message) << row.ops;
        EXPECT_EQ(doc.readRoot("x", "xml") + doc.readRoot("a", "array"), before) << row.ops;
        EXPECT_EQ(doc.encodeStateVector(), sv) << row.ops;
        EXPECT_TRUE(doc.takeLocalUpdates().empty()) << row.ops;
    }
}

TEST(CrdtJsonOps, WriteErrorsKeepEarlierOperationsAsOneUpdate)
{
    struct Row {
        const char *ops;
        const char *message;
        const char *xml;  // the root afterwards
    };
    const std::vector<Row> rows = {
        {R"([{"op":"text_insert","root":"x","path":[0,0],"index":2,"text":"c"},
             {"op":"xml_set_attr","root":"x","path":[1],"key":"k","value":1},
             {"op":"text_insert","root":"x","path":[1],"index":0,"text":"z"}])",
         "le chemin ne désigne pas un texte",
         R"([{"attrs":{},"children":[{"attrs":{},"delta":[{"insert":"abc"}],"t":"text"}],"t":"el","tag":"p"},{"attrs":{"k":1},"children":[],"t":"el","tag":"hr"}])"},
        {R"([{"op":"xml_insert","root":"x","index":2,"nodes":[{"t":"el","tag":"h1"},{"t":"image"}]}])",
         "nœud inconnu",
         R"([{"attrs":{},"children":[{"attrs":{},"delta":[{"insert":"ab"}],"t":"text"}],"t":"el","tag":"p"},{"attrs":{},"children":[],"t":"el","tag":"hr"},{"attrs":{},"children":[],"t":"el","tag":"h1"}])"},
        {R"([{"op":"xml_set_attr","root":"x","key":"k","value":1}])",
         "le fragment n'a pas d'attribut", nullptr},
        {R"([{"op":"xml_remove","root":"x","path":[0,0],"index":0,"len":1}])",
         "xml_remove : utiliser text_delete", nullptr},
        {R"([{"op":"xml_insert","root":"x","path":[0,0],"index":0,"nodes":[]}])",
         "xml_insert : un texte n'a pas d'enfant", nullptr},
        {R"([{"op":"text_delete","root":"x","path":[0,0],"index":1,"len":2}])",
         "index hors limites", nullptr},
        {R"([{"op":"text_format","root":"x","path":[0,0],"index":3,"len":0,"attrs":{"b":true}}])",
         "index hors limites", nullptr},
        {R"([{"op":"text_format","root":"x","path":[0,0],"index":0,"len":1,"attrs":true}])",
         "attrs manquant", nullptr},
        {R"([{"op":"text_insert","root":"x","path":[0,0],"index":0}])", "text manquant", nullptr},
        {R"([{"op":"xml_insert","root":"x","index":0,"nodes":{}}])", "nodes manquant", nullptr},
        {R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"el"}]}])",
         "élément sans balise", nullptr},
        {R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text","delta":[{"insert":1}]}]}])",
         "delta sans texte", nullptr},
        {R"([{"op":"xml_remove_attr","root":"x","path":[1]}])", "key manquant", nullptr},
        {R"([{"op":"array_insert","root":"neuf","index":1,"values":[1]}])",
         "array : index hors limites (1/0)", nullptr},
        {R"([{"op":"array_delete","root":"a","index":0}])", "len manquant", nullptr},
    };
    for (const Row &row : rows) {
        BrivoDoc doc(1);
        withParagraph(doc);
        EXPECT_EQ(errorOf(doc, row.ops), row.message) << row.ops;
        if (row.xml) {
            EXPECT_EQ(doc.readRoot("x", "xml"), row.xml);
            EXPECT_EQ(doc.takeLocalUpdates().size(), 1u);
        }
    }
}

TEST(CrdtJsonOps, ValuesAndFormattingAreStoredAsGiven)
{
    BrivoDoc doc(1);
    doc.transact(R"([
        {"op":"map_set","root":"m","key":"o","value":{"b":[1,2.5,"s"],"a":null}},
        {"op":"map_set","root":"m","key":"two","value":2.0},
        {"op":"map_set","root":"m","key":"big","value":9007199254740993},
        {"op":"map_set","root":"m","key":"gone","value":1},
        {"op":"map_delete","root":"m","key":"gone"},
        {"op":"map_delete","root":"m","key":"never"},
        {"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text","delta":[
            {"insert":"ab","attributes":{"bold":true}},{"insert":"😀c"}]}]}])");
    doc.transact(R"([{"op":"text_insert","root":"x","path":[0],"index":1,"text":"-","attrs":{}},
        {"op":"text_format","root":"x","path":[0],"index":0,"len":1,"attrs":{"bold":null,"i":true}}])");
    EXPECT_EQ(doc.readMapValue("m", "o"), R"({"a":null,"b":[1,2.5,"s"]})");
    EXPECT_EQ(doc.readMapValue("m", "two"), "2");
    EXPECT_EQ(doc.readMapValue("m", "big"), "9.007199254740992e+15");
    EXPECT_EQ(doc.readMapValue("m", "gone"), std::nullopt);
    EXPECT_EQ(doc.readRoot("x", "xml"),
              R"([{"attrs":{},"delta":[{"attributes":{"i":true},"insert":"a"},{"insert":"-"},)"
              R"({"attributes":{"bold":true},"insert":"b"},{"insert":"😀c"}],"t":"text"}])");
    EXPECT_EQ(doc.takeLocalUpdates().size(), 2u);
    // A map_delete of a missing key changes nothing and captures nothing.
    doc.transact(R"([{"op":"map_delete","root":"m","key":"never"}])");
    doc.transact("[]");
    EXPECT_TRUE(doc.takeLocalUpdates().empty());
}

TEST(CrdtReads, MapEntriesWrittenSinceAStateVector)
{
    BrivoDoc doc(1), autre(2);
    doc.transact(R"([{"op":"map_set","root":"m","key":"a","value":1},
        {"op":"map_set","root":"m","key":"b","value":{"x":2}},
        {"op":"map_set","root":"m","key":"c","value":3}])");
    const ByteString sv = doc.encodeStateVector();
    EXPECT_EQ(doc.readMapSince("m", sv), R"({"entries":{},"size":3})");
    EXPECT_EQ(doc.readMapSince("absent", sv), R"({"entries":{},"size":0})");
    // Another client's write and a local one show; a deleted key only in the size.
    autre.applyUpdate(doc.encodeStateAsUpdate(std::nullopt));
    autre.transact(R"([{"op":"map_set","root":"m","key":"b","value":{"x":5}}])");
    doc.applyUpdate(autre.encodeStateAsUpdate(sv));
    doc.transact(R"([{"op":"map_set","root":"m","key":"d","value":"n"},
        {"op":"map_delete","root":"m","key":"c"}])");
    EXPECT_EQ(doc.readMapSince("m", sv), R"({"entries":{"b":{"x":5},"d":"n"},"size":3})");
    EXPECT_EQ(doc.readMapSince("m", doc.encodeStateVector()), R"({"entries":{},"size":3})");
    const ByteString vide = BrivoDoc(3).encodeStateVector();
    EXPECT_EQ(doc.readMapSince("m", vide), R"({"entries":{"a":1,"b":{"x":5},"d":"n"},"size":3})");
    EXPECT_THROW((void)doc.readMapSince("m", ByteString{0xff}), EngineError);
}

TEST(CrdtReads, EmptyRootsAndKindsReadWithoutCreatingAnything)
{
    BrivoDoc doc(1);
    const ByteString sv = doc.encodeStateVector();
    EXPECT_EQ(doc.readRoot("meta", "map"), "{}");
    EXPECT_EQ(doc.readRoot("slides", "array"), "[]");
    EXPECT_EQ(doc.readRoot("default", "xml"), "[]");
    EXPECT_EQ(doc.readRoot("notes", "text"), "\"\"");
    EXPECT_EQ(doc.readMapValue("meta", "k"), std::nullopt);
    EXPECT_TRUE(doc.mapKeys("meta").empty());
    EXPECT_EQ(doc.encodeStateVector(), sv);
    EXPECT_EQ(doc.document().roots().size(), 0u);
    for (const std::string kind : {"Map", ""}) {
        try {
            (void)doc.readRoot("meta", kind);
            ADD_FAILURE() << kind;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.fullText(), "type de racine inconnu : " + kind);
        }
    }
}

TEST(CrdtReads, XmlTreeReadsWithRunsAndRemovedChildrenLeftOut)
{
    BrivoDoc doc(1);
    doc.transact(R"([{"op":"xml_insert","root":"d","index":0,"nodes":[
        {"t":"el","tag":"p","attrs":{"n":1}},{"t":"el","tag":"p","attrs":{"n":2}},
        {"t":"el","tag":"p","attrs":{"n":3},"children":[{"t":"text","delta":[{"insert":"un deux trois"}],"attrs":{"z":"y"}}]}]}])");
    doc.transact(
        R"([{"op":"text_format","root":"d","path":[2,0],"index":3,"len":4,"attrs":{"b":true}},
        {"op":"xml_remove","root":"d","index":1,"len":1}])");
    EXPECT_EQ(
        doc.readRoot("d", "xml"),
        R"([{"attrs":{"n":1},"children":[],"t":"el","tag":"p"},{"attrs":{"n":3},"children":[{"attrs":{"z":"y"},)"
        R"("delta":[{"insert":"un "},{"attributes":{"b":true},"insert":"deux"},{"insert":" trois"}],"t":"text"}],"t":"el","tag":"p"}])");
    EXPECT_EQ(doc.mapKeys("nothing").size(), 0u);
}

TEST(CrdtLocalUpdates, CaptureFollowsTheOrigin)
{
    BrivoDoc doc(std::uint64_t{1} << 53 | 5);
    EXPECT_EQ(doc.clientId(), 5u);
    EXPECT_LT(BrivoDoc().clientId(), std::uint64_t{1} << 53);
    EXPECT_TRUE(doc.takeLocalUpdates().empty());
    doc.transact(R"([{"op":"map_set","root":"m","key":"a","value":1}])");
    doc.transact(R"([{"op":"map_set","root":"m","key":"b","value":2}])");
    const auto updates = doc.takeLocalUpdates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(doc.takeLocalUpdates().empty());
    for (const std::string origin : {"Remote", "remotes", "remote"}) {
        BrivoDoc other(2);
        other.withTransaction(
            [](Transaction &tr) { mapSet(tr, tr.doc.root("m", TypeKind::Map), "k", Any(true)); },
            origin);
        EXPECT_EQ(other.takeLocalUpdates().size(), origin == "remote" ? 0u : 1u) << origin;
    }
    BrivoDoc remote(2);
    remote.applyUpdate(updates[0]);
    remote.applyUpdate(updates[0]);
    EXPECT_EQ(remote.readRoot("m", "map"), R"({"a":1})");
    EXPECT_TRUE(remote.takeLocalUpdates().empty());
    BrivoDoc local(3);
    local.applyUpdateLocal(updates[0]);
    const auto captured = local.takeLocalUpdates();
    ASSERT_EQ(captured.size(), 1u);
    BrivoDoc fresh(4);
    fresh.applyUpdate(captured[0]);
    EXPECT_EQ(fresh.readRoot("m", "map"), R"({"a":1})");
}

}  // namespace
}  // namespace brivo::crdt

namespace brivo::crdt {
namespace {

// The lean reader accepts exactly the texts a JSON parser accepts (as lists) and decodes the
// strings and positions the same way.
TEST(CrdtOpReader, AgreesWithAJsonParser)
{
    const std::vector<std::string> texts = {
        R"([])",
        R"( [ { } , 1 , "x" , null , true , [ ] ] )",
        R"([{"op":"text_insert","root":"default","path":[0,2],"index":12,"text":"a\"b\\c\/d\n\u00e9\ud83d\ude00","attrs":null}])",
        R"([{"\u006fp":"map_set","root":"m","key":"k","value":{"a":[1,2.5e3,-0,"\t"]}}])",
        R"([{"op":"text_delete","index":4294967295,"len":4294967296,"path":[1.0]}])",
        R"([{"op":"x","index":-0,"len":-1,"path":null}])",
        R"([{"op":"x","index":1e2,"len":01}])",
        R"([{"op":"x","path":[0,],"index":1}])",
        R"([{"op":"x",}])",
        R"([{"op":"x" "root":"m"}])",
        R"([{"op":"\ud800"}])",
        R"([{"op":"\udc00x"}])",
        R"([{"op":"\x"}])",
        "[{\"op\":\"a\tb\"}]",
        "[{\"op\":\"\xc3\"}]",
        "[{\"op\":\"\xed\xa0\x80\"}]",
        "[{\"op\":\"\xf4\x90\x80\x80\"}]",
        R"([{"op":"x"}] [])",
        R"([{"op":"x"})",
        R"([tru])",
        R"([1.])",
        R"([-])",
        R"([.5])",
        R"({"op":"x"})",
        R"("[]")",
        "",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const bool accepted = nlohmann::json::accept(text);
        std::vector<ReadOperation> ops;
        std::string error;
        try {
            ops = readOperations(text);
        } catch (const EngineError &e) {
            error = e.fullText();
        }
        const bool isList = accepted && nlohmann::json::parse(text).is_array();
        EXPECT_EQ(error.empty(), isList) << error;
        if (!error.empty()) {
            EXPECT_EQ(error.rfind("opérations illisibles\n\nCaused by:\n    ", 0), 0u);
            continue;
        }
        const nlohmann::json list = nlohmann::json::parse(text);
        ASSERT_EQ(ops.size(), list.size());
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const nlohmann::json &j = list[i];
            EXPECT_EQ(ops[i].isObject, j.is_object());
            if (!j.is_object())
                continue;
            auto str = [&](const char *k) -> std::optional<std::string> {
                return j.contains(k) && j[k].is_string() ? std::optional(j[k].get<std::string>())
                                                         : std::nullopt;
            };
            auto pos = [&](const char *k) -> std::optional<std::uint32_t> {
                if (!j.contains(k) || !j[k].is_number_integer())
                    return std::nullopt;
                const auto n = j[k].get<std::int64_t>();
                if (n < 0 || n > 0xFFFFFFFFLL)
                    return std::nullopt;
                return static_cast<std::uint32_t>(n);
            };
            EXPECT_EQ(ops[i].op, str("op"));
            EXPECT_EQ(ops[i].root, str("root"));
            EXPECT_EQ(ops[i].text, str("text"));
            EXPECT_EQ(ops[i].index, pos("index"));
            EXPECT_EQ(ops[i].len, pos("len"));
            if (j.contains("value")) {
                EXPECT_EQ(nlohmann::json::parse(ops[i].value->text), j["value"]);
            }
        }
    }
}

}  // namespace
}  // namespace brivo::crdt
