// A password vault folder of 2,000 entries: the folder's answer read, its key opened, every
// entry decrypted and read, the folder screen built with its painted list, then filtered.
// Goal: open and filter under 200 ms. tweetnacl opens the same folder in the same run (its
// median is printed beside ours).

#include "core/crypto/e2ee_key_service.h"
#include "features/vault/coffre_modele.h"
#include "features/vault/vault_detail_screen.h"

#include "../bench_peer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace {

using brivo::Json;
using namespace brivo;
using namespace brivo::vault;

constexpr int kEntrees = 2000;

struct Dossier {
    SecretBytes priv;
    QByteArray reponse;  // the answer's bytes, as they arrive
};

const Dossier &dossier()
{
    static const Dossier d = []() {
        Dossier d;
        d.priv = E2eeHelper::randomSecret(32);
        E2eeKeyService::chargerEnMemoire(d.priv);
        const SecretBytes cle = E2eeHelper::randomSecret(32);
        const SecretBytes dmk = *E2eeKeyService::dmk();
        const Sealed k = E2eeHelper::secretboxEncrypt(cle.view(), dmk.view());
        const Sealed n = E2eeHelper::secretboxEncrypt(QByteArrayView("Accès clients"), dmk.view());
        Json entries = Json::array();
        const char *types[] = {"login", "note", "card", "login"};
        for (int i = 0; i < kEntrees; ++i) {
            const std::string type = types[i % 4];
            Json c = {{"title", "Banque " + std::to_string(i) + " société"},
                      {"username", "compta" + std::to_string(i) + "@atelier.fr"},
                      {"password", "p@ss-" + std::to_string(i * 7919)},
                      {"url", "https://client" + std::to_string(i) + ".example.fr/"},
                      {"notes", "Renouvelé en mars ; accès partagé avec la comptabilité."}};
            if (type == "card")
                c = {{"title", "Carte " + std::to_string(i)},
                     {"holder", "Camille Durand"},
                     {"number", "4970 1012 3456 " + std::to_string(1000 + i % 9000)},
                     {"expiry", "09/29"},
                     {"cvv", "123"},
                     {"notes", ""}};
            Json e = E2eeKeyService::encryptVaultEntry(cle, QString::fromStdString(c.dump()));
            e["id"] = i + 1;
            e["entry_type"] = type;
            e["file_iv"] = "";
            e["has_file"] = false;
            entries.push_back(std::move(e));
        }
        const Json answer = {{"id", 1},
                             {"is_owner", true},
                             {"key_blob",
                              {{"type", "owner"},
                               {"encrypted_key", ss(E2eeHelper::toBase64(k.cipher))},
                               {"key_nonce", ss(E2eeHelper::toBase64(k.nonce))}}},
                             {"name_blob",
                              {{"type", "owner"},
                               {"encrypted_name", ss(E2eeHelper::toBase64(n.cipher))},
                               {"name_nonce", ss(E2eeHelper::toBase64(n.nonce))}}},
                             {"entries", entries}};
        d.reponse = QByteArray::fromStdString(answer.dump());
        return d;
    }();
    return d;
}

CoffreOuvert ouvrir()
{
    const std::optional<Json> answer = parseJson(dossier().reponse);
    return CoffreOuvert::depuis(*answer);
}

// Reading the answer, opening the key and the 2,000 entries.
void BM_OuvrirDossier(benchmark::State &state)
{
    for (auto _ : state) {
        CoffreOuvert c = ouvrir();
        benchmark::DoNotOptimize(c.contents.size());
    }
}
BENCHMARK(BM_OuvrirDossier)->Unit(benchmark::kMillisecond);

// The whole gesture: opened, shown on the folder screen (painted list laid out and painted),
// then filtered as a person types.
void BM_OuvrirAfficherFiltrer(benchmark::State &state)
{
    VaultSummary s;
    s.id = 1;
    UserModel u;
    u.id = 1;
    for (auto _ : state) {
        VaultDetailScreen ecran(s, u);
        ecran.resize(1000, 760);
        ecran.prendre(ouvrir());
        ecran.grab();
        for (const QString &q :
             {QStringLiteral("b"), QStringLiteral("ban"), QStringLiteral("banque 12")})
            ecran.filtrer(q);
        ecran.grab();
        benchmark::DoNotOptimize(ecran.lignes().size());
    }
}
BENCHMARK(BM_OuvrirAfficherFiltrer)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Filtrer(benchmark::State &state)
{
    const CoffreOuvert c = ouvrir();
    for (auto _ : state)
        benchmark::DoNotOptimize(filtrer(c.entries, c.contents, QStringLiteral("société 12")));
}
BENCHMARK(BM_Filtrer)->Unit(benchmark::kMillisecond);

using brivo::bench::mediane;

// tweetnacl opening the same folder (key and 2,000 entries, JSON read), in node.
std::optional<double> tweetnacl()
{
    const Json entree = {{"priv", ss(E2eeHelper::toBase64(dossier().priv.view()))},
                         {"passes", 15},
                         {"answer", *parseJson(dossier().reponse)}};
    const std::optional<QByteArray> texte = brivo::bench::lancerPeerNode(
        QStringLiteral(BRIVO_VAULT_BENCH_DIR "/tweetnacl_vault_bench.js"),
        QByteArray::fromStdString(entree.dump()), QStringLiteral(BRIVO_PEERS_DIR));
    if (!texte)
        return std::nullopt;
    const Json sortie = Json::parse(texte->toStdString(), nullptr, false);
    if (!sortie.is_object() || !sortie.contains("temps"))
        return std::nullopt;
    return mediane(sortie["temps"].get<std::vector<double>>());
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    (void)dossier();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (const auto eux = tweetnacl())
        std::printf("tweetnacl opening the same 2,000-entry folder (key, entries, JSON): %.1f ms\n",
                    *eux);
    else
        std::printf("tweetnacl peer did not run\n");
    return 0;
}
