// The editors hub and the docs model: 1,000 document rows opened (titles decrypted, owner and
// shared rows half and half) against the 50 ms budget of a hub load, and the model of a
// 100-page document read from the engine, the part of a keystroke's 8 ms that re-reads it.

#include "core/crdt/y_doc.h"
#include "core/crypto/e2ee_helper.h"
#include "core/erreurs/launch.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/editors_models.h"
#include "features/editors/natif/docs/modele_docs.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "../bench_main.h"

namespace {

using brivo::E2eeHelper;
using brivo::Json;
using brivo::SecretBytes;
using namespace brivo::editors;

std::vector<Json> lignes()
{
    const SecretBytes moi(E2eeHelper::sha256("bench/moi"));
    const SecretBytes autre(E2eeHelper::sha256("bench/autre"));
    EditorsCrypto::chargerCles(1, moi);
    const QByteArray pubMoi = E2eeHelper::x25519PublicKey(moi.view());
    std::vector<Json> rows;
    for (int i = 0; i < 1000; ++i) {
        const QString titre = QStringLiteral("Compte rendu n° %1 — équipe").arg(i);
        if (i % 2 == 0) {
            Json r = EditorsCrypto::nouveauDocument(titre);
            r["type_cle"] = "owner";
            r["id"] = i;
            rows.push_back(r);
            continue;
        }
        const brivo::Sealed k =
            E2eeHelper::boxEncrypt(E2eeHelper::randomBytes(32), pubMoi, autre.view());
        const brivo::Sealed t = E2eeHelper::boxEncrypt(titre.toUtf8(), pubMoi, autre.view());
        rows.push_back({{"id", i},
                        {"type_cle", "partage"},
                        {"encrypted_key", brivo::ss(E2eeHelper::toBase64(k.cipher))},
                        {"key_nonce", brivo::ss(E2eeHelper::toBase64(k.nonce))},
                        {"encrypted_title", brivo::ss(E2eeHelper::toBase64(t.cipher))},
                        {"title_nonce", brivo::ss(E2eeHelper::toBase64(t.nonce))},
                        {"owner_public_key", brivo::ss(E2eeHelper::toBase64(
                                                 E2eeHelper::x25519PublicKey(autre.view())))}});
    }
    return rows;
}

void BM_HubRows1000(benchmark::State &state)
{
    const std::vector<Json> rows = lignes();
    for (auto _ : state) {
        std::vector<EditorItem> items;
        items.reserve(rows.size());
        for (const Json &r : rows)
            items.push_back(EditorItem::from(EditorKind::docs, r));
        benchmark::DoNotOptimize(items);
    }
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_HubRows1000)->Unit(benchmark::kMillisecond);

// About 100 pages: 3,000 paragraphs of a sentence, some bold.
void BM_DocsModel100Pages(benchmark::State &state)
{
    brivo::launch(nullptr, brivo::YDoc::initialiser());
    QEventLoop boucle;
    while (!brivo::YDoc::estInitialise())
        boucle.processEvents();
    brivo::YDoc doc;
    Json noeuds = Json::array();
    for (int i = 0; i < 3000; ++i) {
        Json delta = Json::array(
            {{{"insert", "Une phrase ordinaire d’un long rapport, "}},
             {{"insert", "avec un passage en gras"}, {"attributes", {{"bold", Json::object()}}}},
             {{"insert", " et sa fin."}}});
        noeuds.push_back({{"t", "el"},
                          {"tag", "paragraph"},
                          {"attrs", Json::object()},
                          {"children", Json::array({{{"t", "text"}, {"delta", delta}}})}});
    }
    doc.transact({brivo::YOp::xmlInsert({}, 0, noeuds)});
    const Json xml = doc.lireXml();
    const bool lecture = state.range(0) == 1;
    for (auto _ : state) {
        // 1: the engine's read and the model; 0: the model alone, from JSON already read.
        const brivo::docs::DocModele m =
            brivo::docs::DocModele::depuisY(lecture ? doc.lireXml() : xml);
        benchmark::DoNotOptimize(m.blocs().size());
    }
    doc.fermer();
}
BENCHMARK(BM_DocsModel100Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
