// libFuzzer target over what the client reads from a server's answer: the JSON parser (deep
// inputs allowed through), the error reader and the refusals the interceptors recognise.
//
// Built by hand with clang and libFuzzer (Debian packages clang-14 and libclang-rt-14-dev); each
// indented line continues the command above it:
//
//   mkdir -p build-fuzz
//   clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fPIC -Isrc
//     $(pkg-config --cflags Qt6Core) src/core/api/fuzz/server_error_fuzz.cpp
//     src/core/json/brivo_json.cpp src/core/api/brivo_api_error.cpp src/core/api/http_types.cpp
//     src/core/api/refus_projet_gele.cpp src/core/api/module_ferme_societe.cpp
//     $(pkg-config --libs Qt6Core) -o build-fuzz/server_error_fuzz
//   mkdir -p /tmp/server_error_corpus
//   ASAN_OPTIONS=detect_leaks=0 build-fuzz/server_error_fuzz -max_total_time=600 -max_len=200000
//     /tmp/server_error_corpus
//
// The same entry point runs in the test build over a fixed corpus (server_error_fuzz_test.cpp).

#include <cstddef>
#include <cstdint>

#include "core/api/brivo_api_error.h"
#include "core/api/http_types.h"
#include "core/api/module_ferme_societe.h"
#include "core/api/refus_projet_gele.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace brivo;
    if (size == 0)
        return 0;
    // The first byte picks the status, the rest is the body.
    static const int kStatuses[] = {200, 400, 401, 403, 404, 409, 413, 423, 429, 500, 503, 507};
    HttpResponse answer;
    answer.status = kStatuses[data[0] % std::size(kStatuses)];
    answer.bytes = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    answer.json = parseJson(answer.bytes);
    // What parseJson accepts, the app copies, compares and writes again: all of it must hold.
    if (answer.json) {
        const Json copy = *answer.json;
        if (!(copy == *answer.json))
            __builtin_trap();
        (void)toBytes(copy);
        (void)codeDeRefus(copy);
        (void)ModuleFermeSociete::depuis(copy);
    }
    HttpError error(HttpRequest{}, answer, HttpErrorKind::BadResponse, QStringLiteral("fuzz"));
    const BrivoApiError shown = BrivoApiError::from(error);
    (void)shown.display();
    (void)shown.codeMetier();
    (void)shown.toString();
    for (const auto &[name, texts] : shown.fieldErrors())
        (void)BrivoApiError::libelleChamp(name);
    (void)RefusProjetGele::traduire(error, std::nullopt);
    return 0;
}
