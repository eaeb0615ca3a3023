#pragma once

// The code highlighter of docs pages: highlight.js (vendored, run in a QJSEngine started at the
// first use). Token trees are cached by (code, language); long code, slow runs, unknown
// languages and any script failure give none, so the block is drawn as plain code.

#include "features/editors/natif/docs/styles_docs.h"

#include <memory>

namespace brivo::docs {

class SurligneurHljs final : public SurligneurCode {
public:
    struct Limites {
        qsizetype caracteres = 64 * 1024;  // longer code is not highlighted
        int millisecondes = 400;           // a run past this is interrupted
        qsizetype enCache = 1 << 20;       // characters of code whose results are kept
    };

    SurligneurHljs();
    explicit SurligneurHljs(Limites limites);
    ~SurligneurHljs() override;
    SurligneurHljs(const SurligneurHljs &) = delete;
    SurligneurHljs &operator=(const SurligneurHljs &) = delete;

    [[nodiscard]] std::optional<Resultat> surligner(const QString &code,
                                                    const std::optional<QString> &langage) override;

    [[nodiscard]] bool demarre() const;
    [[nodiscard]] int executions() const;  // script runs (cache misses)

private:
    struct Etat;
    std::unique_ptr<Etat> d_;
};

}  // namespace brivo::docs
