#include "core/drive/envoi_drive.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_noms.h"
#include "core/drive/format_morceaux.h"
#include "core/drive/reprise_envois.h"
#include "core/envois/morceaux.h"

#include <QFileInfo>
#include <QSet>

namespace brivo::drive {

namespace {

using F = FormatMorceaux;

std::shared_ptr<RepriseEnvois> &repriseCourante()
{
    static std::shared_ptr<RepriseEnvois> reprise;
    return reprise;
}

bool sourceInchangee(const EnvoiChiffre &job)
{
    const QFileInfo info(job.chemin);
    return info.exists() && info.size() == job.taille && info.lastModified() == job.modifie;
}

QCoro::Task<HttpResponse> requete(std::shared_ptr<HttpClient> client,
                                  std::shared_ptr<EnvoiChiffre> job, HttpRequest request)
{
    // Callables are made outside the co_await: GCC 12 destroys the captures of temporaries
    // inside a co_await expression twice.
    std::function<QCoro::Task<HttpResponse>()> operation = [client, request]() {
        return client->fetch(request);
    };
    std::function<bool()> actif = [job]() { return job->actif.load(); };
    HttpResponse r = co_await rejouerSiPassager(std::move(operation), std::move(actif));
    co_return r;
}

}  // namespace

Json EnvoisDrive::corpsOuverture(const EnvoiChiffre &job, const Json &nomEtCle)
{
    Json body = Json::object();
    body["destination"] = "drive";
    body["mime_type"] = ss(job.mime);
    if (job.reservation) {
        body["reservation"] = ss(*job.reservation);
    }
    body["taille"] = F::tailleChiffree(job.taille);
    body["taille_morceau"] = F::kMorceau;
    body["file_size"] = job.taille;
    body["taille_unite"] = F::kUnite;
    body["file_iv"] = ss(E2eeHelper::toBase64(job.iv));
    body["visibility"] = "private";
    for (const char *k :
         {"encrypted_name", "name_nonce", "owner_encrypted_key", "owner_key_nonce"}) {
        body[k] = nomEtCle.value(k, "");
    }
    if (job.folderId) {
        body["folder_id"] = *job.folderId;
    }
    return body;
}

QCoro::Task<Json> EnvoisDrive::envoyer(std::shared_ptr<HttpClient> client,
                                       std::shared_ptr<EnvoiChiffre> job,
                                       std::function<void(double)> progres)
{
    QSet<int> recus;
    if (job->id.isEmpty()) {
        const QFileInfo info(job->chemin);
        if (!info.isFile()) {
            throw ErreurFichier(QStringLiteral("Le fichier est introuvable."));
        }
        job->taille = info.size();
        job->modifie = info.lastModified();
        job->iv = F::nouvelIv();
        NouvelleCleFichier nouvelle = E2eeKeyService::nouvelleCleFichier(job->nom);
        job->cle = std::move(nouvelle.fileKey);
        job->cleScellee = nouvelle.encryptedKey;
        job->nonceCle = nouvelle.fileKeyNonce;
        const Json nomEtCle{{"encrypted_name", ss(nouvelle.encryptedName)},
                            {"name_nonce", ss(nouvelle.nameNonce)},
                            {"owner_encrypted_key", ss(nouvelle.encryptedKey)},
                            {"owner_key_nonce", ss(nouvelle.fileKeyNonce)}};
        HttpRequest open;
        open.method = "POST";
        open.path = QStringLiteral("/drive/envois/");
        open.body = corpsOuverture(*job, nomEtCle);
        const HttpResponse r = co_await requete(client, job, open);
        const Json answer = r.json.value_or(Json::object());
        const Json *id = member(answer, "id");
        job->id = id ? (id->is_string() ? qs(id->get<std::string>()) : asText(*id)) : QString();
        job->nbMorceaux = intOf(answer, "nb_morceaux").value_or(0);
        if (job->id.isEmpty() || job->nbMorceaux != F::nbMorceaux(job->taille, false)) {
            throw DriveFormatError("ouverture d’envoi incohérente");
        }
        if (const auto reprise = repriseCourante()) {
            reprise->retenir(*job);
        }
    } else {
        // A resumed job: its source must be the one its key and IV were opened for.
        if (!sourceInchangee(*job)) {
            throw ErreurFichier(kFichierChange);
        }
        HttpRequest etat;
        etat.path = DriveEndpoints::envoi(job->id);
        const HttpResponse r = co_await requete(client, job, etat);
        const Json answer = r.json.value_or(Json::object());
        if (const Json *liste = member(answer, "recus"); liste && liste->is_array()) {
            for (const Json &n : *liste) {
                if (const auto v = truncated(n); v && *v >= 0 && *v < job->nbMorceaux) {
                    recus.insert(int(*v));
                }
            }
        }
        job->octetsEnvoyes = intOf(answer, "octets_recus").value_or(0);
    }

    const std::int64_t total = F::tailleChiffree(job->taille);
    auto signaler = [job, progres, total]() {
        if (progres) {
            progres(total > 0 ? double(job->octetsEnvoyes) / double(total) : 1.0);
        }
    };
    signaler();
    std::function<QCoro::Task<>(int)> envoyerMorceau = [client, job,
                                                        signaler](int k) -> QCoro::Task<> {
        if (!sourceInchangee(*job)) {
            throw ErreurFichier(kFichierChange);
        }
        QByteArray octets;
        QByteArray cle = job->cle.view().toByteArray();
        try {
            octets = co_await F::chiffrerMorceau(job->chemin, {}, false, k, job->taille,
                                                 std::move(cle), job->iv);
        } catch (const FichierSourceErreur &) {
            throw ErreurFichier(kFichierChange);
        }
        const std::int64_t longueur = octets.size();
        HttpRequest put;
        put.method = "PUT";
        put.path = DriveEndpoints::envoiMorceau(job->id, k);
        put.body = RawBody{"application/octet-stream", std::move(octets)};
        put.receiveTimeoutMs = 300000;
        co_await requete(client, job, std::move(put));
        job->octetsEnvoyes += longueur;
        signaler();
    };
    std::function<bool()> continuer = [job]() { return job->actif.load(); };
    QList<int> aFaire = morceauxAFaire(int(job->nbMorceaux), recus);
    co_await envoyerMorceauxEnParallele(std::move(aFaire), std::move(continuer),
                                        std::move(envoyerMorceau));
    if (!job->actif.load()) {
        throw CommandeAnnulee();
    }
    HttpRequest fin;
    fin.method = "POST";
    fin.path = DriveEndpoints::envoiTerminer(job->id);
    const HttpResponse r = co_await requete(client, job, fin);
    const Json answer = r.json.value_or(Json::object());
    const Json *resultat = member(answer, "resultat");
    job->octetsEnvoyes = total;
    if (const auto reprise = repriseCourante()) {
        reprise->oublier(job->id);
    }
    signaler();
    co_return resultat && resultat->is_object() ? *resultat : Json::object();
}

QCoro::Task<> EnvoisDrive::annuler(std::shared_ptr<HttpClient> client,
                                   std::shared_ptr<EnvoiChiffre> job)
{
    job->actif = false;
    if (job->id.isEmpty()) {
        co_return;
    }
    HttpRequest del;
    del.method = "DELETE";
    del.path = DriveEndpoints::envoi(job->id);
    try {
        co_await client->fetch(del);
    } catch (const std::exception &) {
        // the server drops forgotten uploads on its own
    }
    if (const auto reprise = repriseCourante()) {
        reprise->oublier(job->id);
    }
}

void EnvoisDrive::setReprise(std::shared_ptr<RepriseEnvois> reprise)
{
    repriseCourante() = std::move(reprise);
}

std::shared_ptr<RepriseEnvois> EnvoisDrive::reprise() { return repriseCourante(); }

}  // namespace brivo::drive
