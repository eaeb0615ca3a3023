// The editors hub and the docs model: 1,000 document rows opened (titles decrypted, owner and
// shared rows half and half) against the 50 ms budget of a hub load; the model of a 100-page
// document read from the engine; and one keystroke in that document with 10 remote carets
// (transaction, model, sticky positions, carets) against the 8 ms budget, beside yjs applying
// the same keystroke to the same document in the same run.

#include "core/crdt/y_doc.h"
#include "core/crypto/e2ee_helper.h"
#include "core/erreurs/launch.h"
#include "features/editors/editors_crypto.h"
#include "features/editors/editors_models.h"
#include "features/editors/natif/docs/controleur_docs.h"
#include "features/editors/natif/docs/modele_docs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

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

void initialiser()
{
    brivo::launch(nullptr, brivo::YDoc::initialiser());
    QEventLoop boucle;
    while (!brivo::YDoc::estInitialise())
        boucle.processEvents();
}

// About 100 pages: 3,000 paragraphs of a sentence, some bold.
Json cent_pages()
{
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
    return noeuds;
}

void BM_DocsModel100Pages(benchmark::State &state)
{
    initialiser();
    brivo::YDoc doc;
    doc.transact({brivo::YOp::xmlInsert({}, 0, cent_pages())});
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

// One character typed in paragraph 1,500 of the 100-page document, 10 remote carets shown.
// Arg 0: a local keystroke; arg 1: the same keystroke arriving from a peer.
void BM_DocsKeystroke100Pages(benchmark::State &state)
{
    using namespace brivo::docs;
    initialiser();
    brivo::YDoc doc;
    doc.transact({brivo::YOp::xmlInsert({}, 0, cent_pages())});
    std::vector<PresenceDistante> presences;
    for (int i = 0; i < 10; ++i) {
        const Json ancre = doc.positionCollanteDirecte({i * 300, 0}, 5);
        PresenceDistante p;
        p.etat = {{"cursor", {{"anchor", ancre}, {"head", ancre}}}};
        p.utilisateur = {{"name", "Pair"}, {"color", "#3366CC"}};
        presences.push_back(p);
    }
    ControleurDocs::Liens liens;
    liens.presences = [&presences]() { return presences; };
    ControleurDocs c(&doc, true, liens);
    c.selectionner(SelectionDoc{{{1500}, 10}, {{1500}, 10}});
    const bool distante = state.range(0) == 1;
    brivo::YDoc pair;
    if (distante)
        pair.appliquerDistante(doc.etatComplet());
    int offset = 10;
    for (auto _ : state) {
        if (distante) {
            state.PauseTiming();
            pair.transact(
                {brivo::YOp::textInsert({1500, 0}, offset++, QStringLiteral("a"), Json::object())});
            const QList<QByteArray> u = pair.prendreLocales();
            state.ResumeTiming();
            doc.appliquerDistantes(u);
        } else {
            c.taper(QStringLiteral("a"));
            benchmark::DoNotOptimize(doc.prendreLocales());
        }
        benchmark::DoNotOptimize(c.curseurs().size());
    }
    if (c.curseurs().size() != 10)
        state.SkipWithError("remote carets not resolved");
    state.counters["budget_ms"] = 8;
    state.counters["relectures"] = c.relectures();
    c.dispose();
    pair.fermer();
    doc.fermer();
}
BENCHMARK(BM_DocsKeystroke100Pages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// yjs typing the same character in the same document: a transaction on paragraph 1,500's text
// with its update captured, timed inside Node for as many keystrokes as the benchmark asks.
void BM_YjsKeystroke100Pages(benchmark::State &state)
{
    static const char *kScript = R"JS(
const Y = require('yjs')
const d = new Y.Doc(); const f = d.getXmlFragment('default'); const ps = []
for (let i = 0; i < 3000; i++) { const p = new Y.XmlElement('paragraph'); p.insert(0, [new Y.XmlText()]); ps.push(p) }
f.insert(0, ps)
d.transact(() => { for (const p of ps) { const t = p.get(0)
  t.insert(0, 'Une phrase ordinaire d’un long rapport, ')
  t.insert(t.length, 'avec un passage en gras', { bold: {} })
  t.insert(t.length, ' et sa fin.') } })
let pris = 0; d.on('update', (u) => { pris += u.length })
const t = ps[1500].get(0); let off = 10
const taper = (n) => { for (let i = 0; i < n; i++) d.transact(() => t.insert(off++, 'a', {})) }
taper(200)
const n = Number(process.argv[1]); const t0 = process.hrtime.bigint(); taper(n)
console.log(String(Number(process.hrtime.bigint() - t0) / 1e9))
)JS";
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(BRIVO_PEERS_DIR "/node_modules"));
    node.setProcessEnvironment(env);
    for (auto _ : state) {
        const int n = 2000;
        node.start(QStringLiteral("node"),
                   {QStringLiteral("-e"), QString::fromUtf8(kScript), QString::number(n)});
        if (!node.waitForFinished(120000) || node.exitCode() != 0) {
            state.SkipWithError("node failed");
            break;
        }
        const double secondes = node.readAllStandardOutput().trimmed().toDouble();
        state.SetIterationTime(secondes / n);
    }
    state.counters["budget_ms"] = 8;
}
BENCHMARK(BM_YjsKeystroke100Pages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
