#include "core/drive/reprise_envois.h"

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_noms.h"
#include "core/drive/format_morceaux.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace brivo::drive {

namespace {
Q_LOGGING_CATEGORY(lcReprise, "brivo.drive.reprise")
constexpr qint64 kFichierMax = 4 << 20;
}  // namespace

Json RepriseEnvois::lus() const
{
    QFile f(fichier_);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kFichierMax) {
        return Json::array();
    }
    const std::optional<Json> liste = parseJson(f.readAll());
    if (!liste || !liste->is_array()) {
        return Json::array();
    }
    for (const Json &r : *liste) {
        if (!r.is_object()) {
            return Json::array();
        }
    }
    return *liste;
}

void RepriseEnvois::ecrire(const Json &liste) const
{
    QSaveFile f(fichier_);
    if (!f.open(QIODevice::WriteOnly) || f.write(toBytes(liste)) < 0 || !f.commit()) {
        qCWarning(lcReprise) << "[Drive] reprise : écriture impossible";
    }
}

void RepriseEnvois::retenir(const EnvoiChiffre &job)
{
    if (job.chemin.isEmpty() || job.id.isEmpty()) {
        return;
    }
    Json liste = lus();
    liste.push_back(Json{{"instance", ss(instance_)},
                         {"id", ss(job.id)},
                         {"chemin", ss(job.chemin)},
                         {"nom", ss(job.nom)},
                         {"mime", ss(job.mime)},
                         {"destination", "drive"},
                         {"cle", ss(job.cleScellee)},
                         {"nonce", ss(job.nonceCle)},
                         {"iv", ss(E2eeHelper::toBase64(job.iv))},
                         {"taille", job.taille},
                         {"modifie", job.modifie.toMSecsSinceEpoch()},
                         {"nb_morceaux", job.nbMorceaux},
                         {"folder_id", job.folderId ? Json(*job.folderId) : Json()}});
    ecrire(liste);
}

void RepriseEnvois::oublier(const QString &id)
{
    Json liste = lus();
    Json garde = Json::array();
    for (const Json &r : liste) {
        if (qs(r.value("id", "")) != id) {
            garde.push_back(r);
        }
    }
    ecrire(garde);
}

QCoro::Task<RepriseEnvois::Bilan> RepriseEnvois::reprendreInterrompus(
    std::shared_ptr<HttpClient> client)
{
    Bilan bilan;
    Json envois;
    try {
        const HttpResponse r = co_await client->get(QStringLiteral("/drive/envois/"));
        const Json answer = r.json.value_or(Json::object());
        const Json *liste = member(answer, "envois");
        envois = liste && liste->is_array() ? *liste : Json::array();
    } catch (const std::exception &) {
        co_return bilan;
    }
    const Json records = lus();
    QStringList listes;
    for (const Json &item : envois) {
        const Json *idJson = member(item, "id");
        const QString id = idJson ? asText(*idJson) : QString();
        listes.append(id);
        const Json *record = nullptr;
        for (const Json &r : records) {
            if (qs(r.value("id", "")) == id && qs(r.value("instance", "")) == instance_) {
                record = &r;
            }
        }
        const QString chemin = record ? textOf(*record, "chemin").value_or(QString()) : QString();
        if (!record || chemin.isEmpty() || !QFileInfo(chemin).isFile()
            || !E2eeKeyService::isUnlocked()) {
            bilan.autres.push_back(item);
            continue;
        }
        auto job = std::make_shared<EnvoiChiffre>();
        job->chemin = chemin;
        job->nom = textOf(*record, "nom").value_or(QFileInfo(chemin).fileName());
        job->mime = textOf(*record, "mime").value_or(QStringLiteral("application/octet-stream"));
        job->folderId = intOf(item, "folder_id");
        const QFileInfo info(chemin);
        const bool change =
            info.size() != intOf(*record, "taille").value_or(-1)
            || info.lastModified().toMSecsSinceEpoch() != intOf(*record, "modifie").value_or(-1);
        try {
            if (change) {
                // Never again under that key and IV: cancel, then start over as a new upload.
                auto ancien = std::make_shared<EnvoiChiffre>();
                ancien->id = id;
                co_await EnvoisDrive::annuler(client, ancien);
                oublier(id);
            } else {
                auto cle =
                    E2eeKeyService::ouvrirCleFichier(textOf(*record, "cle").value_or(QString()),
                                                     textOf(*record, "nonce").value_or(QString()));
                const QByteArray iv =
                    FormatMorceaux::ivDepuisTexte(textOf(*record, "iv").value_or(QString()));
                if (!cle || iv.size() != FormatMorceaux::kIv) {
                    bilan.autres.push_back(item);
                    continue;
                }
                job->id = id;
                job->cle = std::move(*cle);
                job->iv = iv;
                job->cleScellee = textOf(*record, "cle").value_or(QString());
                job->nonceCle = textOf(*record, "nonce").value_or(QString());
                job->taille = info.size();
                job->modifie = info.lastModified();
                job->nbMorceaux = intOf(item, "nb_morceaux").value_or(0);
            }
            Json resultat = co_await EnvoisDrive::envoyer(client, job);
            bilan.resultats.push_back(std::move(resultat));
        } catch (const std::exception &e) {
            // A failed upload keeps its record for the next attempt.
            qCWarning(lcReprise) << "[Drive] reprise de l’envoi impossible :" << e.what();
        }
    }
    // Records of this server whose upload the server no longer lists.
    Json garde = Json::array();
    bool retire = false;
    for (const Json &r : lus()) {
        if (qs(r.value("instance", "")) == instance_ && !listes.contains(qs(r.value("id", "")))) {
            retire = true;
            continue;
        }
        garde.push_back(r);
    }
    if (retire) {
        ecrire(garde);
    }
    co_return bilan;
}

}  // namespace brivo::drive
