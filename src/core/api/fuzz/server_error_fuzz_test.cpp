// The fuzz target's entry point over a fixed corpus of hostile answers, in every test run.

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

TEST(ServerErrorFuzzCorpus, HostileAnswersAreReadWithoutHarm)
{
    const auto nested = [](const QByteArray &open, const QByteArray &close, int depth) {
        return open.repeated(depth) + close.repeated(depth);
    };
    const QByteArray rows[] = {
        "\x01" + QByteArray(R"({"detail":)") + nested("[", "]", 80000) + "}",
        "\x00" + nested("[", "]", 200000),
        "\x01" + nested(R"({"a":)", "}", 50000),
        "\x07" + QByteArray(R"({"code":"projet_gele","detail":)") + nested("[", "]", 256) + "}",
        "\x07" + QByteArray(R"({"code":"projet_gele","detail":)") + nested("[", "]", 257) + "}",
        "\x01" + QByteArray(R"({"a":")") + QByteArray("[[").repeated(100000) + "\"}",
        "\x01" + QByteArray(R"({"a":"\\")") + nested("[", "]", 300) + "}",
        "\x01" + QByteArray("]").repeated(1000) + QByteArray("[").repeated(1200),
        "\x0a"
            + QByteArray(
                R"({"brivo_erreur":{"code":[1,2],"message":{"a":[1,{"b":null}]},"reessayer_dans":1e300}})"),
        "\x01" + QByteArray(R"({"nom":[{"x":1},"Trop court.",[[[]]]],"detail":null})"),
        "\x03" + QByteArray(R"({"code":"module_ferme_societe","error":{"x":[]}})"),
        "\x02" + QByteArray("\xff\xfe{\"detail\":\"\xc3\x28\"}"),
    };
    for (const QByteArray &row : rows)
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(row.constData()),
                                         std::size_t(row.size())),
                  0);
}

}  // namespace
