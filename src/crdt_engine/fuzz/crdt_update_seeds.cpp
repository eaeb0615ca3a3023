// Writes the seed updates of the update fuzz target made by the engine, one file per update
// and the final states: crdt_update_seeds <dir>.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "crdt_engine/engine/crdt_brivo_doc.h"

namespace {

using brivo::crdt::BrivoDoc;
using brivo::crdt::ByteString;

void write(const std::string &dir, const std::string &name, const ByteString &bytes)
{
    std::ofstream out(dir + "/engine_" + name + ".bin", std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void scenario(const std::string &dir, const std::string &name, std::uint64_t client,
              const std::vector<std::string> &lists)
{
    BrivoDoc doc(client);
    for (const std::string &ops : lists)
        doc.transact(ops);
    const auto updates = doc.takeLocalUpdates();
    for (std::size_t i = 0; i < updates.size(); ++i)
        write(dir, name + "_" + std::to_string(i), updates[i]);
    write(dir, name + "_state", doc.encodeStateAsUpdate(std::nullopt));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: crdt_update_seeds <dir>\n");
        return 2;
    }
    const std::string dir = argv[1];
    scenario(
        dir, "document", 5,
        {R"([{"op":"xml_insert","root":"default","index":0,"nodes":[{"t":"el","tag":"p","attrs":{"level":1},
                  "children":[{"t":"text","delta":[{"insert":"Bonjour "},{"insert":"le 😀 monde","attributes":{"bold":true}}]}]}]}])",
         R"([{"op":"text_insert","root":"default","path":[0,0],"index":3,"text":"X","attrs":{"italic":true}},
                  {"op":"text_format","root":"default","path":[0,0],"index":0,"len":5,"attrs":{"bold":null,"color":"red"}}])",
         R"([{"op":"text_delete","root":"default","path":[0,0],"index":6,"len":4},
                  {"op":"xml_set_attr","root":"default","path":[0],"key":"align","value":"centre"}])",
         R"([{"op":"xml_remove","root":"default","index":0,"len":1}])"});
    scenario(
        dir, "values", 6,
        {R"([{"op":"map_set","root":"meta","key":"titre","value":"Devis"},
                  {"op":"map_set","root":"cells","key":"A1","value":{"v":4294967296,"f":[1.5,-2,null,true]}},
                  {"op":"array_insert","root":"slides","index":0,"values":[{"id":"s1"},"deux",3]}])",
         R"([{"op":"array_delete","root":"slides","index":1,"len":1},{"op":"map_delete","root":"cells","key":"A1"}])"});
    return 0;
}
