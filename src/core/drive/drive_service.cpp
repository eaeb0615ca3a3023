#include "core/drive/drive_service.h"

#include "core/api/brivo_api_error.h"
#include "core/drive/drive_noms.h"
#include "core/drive/envoi_drive.h"
#include "core/drive/lecture_drive.h"

#include <QFileInfo>

#include <algorithm>

namespace brivo::drive {

namespace {

template <typename T, typename Nom>
void trier(std::vector<T> &items, Nom &&nom)
{
    std::vector<std::pair<std::optional<QString>, T>> cles;
    cles.reserve(items.size());
    for (T &item : items) {
        cles.emplace_back(nom(item), std::move(item));
    }
    // QString's operator< compares UTF-16 code units.
    std::stable_sort(cles.begin(), cles.end(), [](const auto &x, const auto &y) {
        if (x.first.has_value() != y.first.has_value()) {
            return x.first.has_value();
        }
        if (x.first && *x.first != *y.first) {
            return *x.first < *y.first;
        }
        return x.second.id < y.second.id;
    });
    items.clear();
    for (auto &c : cles) {
        items.push_back(std::move(c.second));
    }
}

}  // namespace

QCoro::Task<DriveListing> DriveService::lister(std::optional<std::int64_t> folderId)
{
    try {
        QList<QPair<QString, QString>> query;
        if (folderId) {
            query.append({QStringLiteral("folder"), QString::number(*folderId)});
        }
        const HttpResponse r = co_await client_->get(QStringLiteral("/drive/files/"), query);
        const Json answer = r.json.value_or(Json());
        if (!answer.is_object()) {
            throw DriveFormatError("liste attendue");
        }
        DriveListing listing;
        for (const char *k : {"folders", "files"}) {
            const Json *liste = member(answer, k);
            if (liste && !liste->is_null() && !liste->is_array()) {
                throw DriveFormatError("liste attendue");
            }
        }
        if (const Json *f = member(answer, "folders"); f && f->is_array()) {
            for (const Json &e : *f) {
                listing.folders.push_back(DriveFolder::fromJson(e));
            }
        }
        if (const Json *f = member(answer, "files"); f && f->is_array()) {
            for (const Json &e : *f) {
                listing.files.push_back(DriveFile::fromJson(e));
            }
        }
        co_return listing;
    } catch (...) {
        throw BrivoApiError::from(std::current_exception());
    }
}

QCoro::Task<std::optional<std::int64_t>> DriveService::creerDossier(
    QString nom, std::optional<std::int64_t> parentId, bool partageProjet)
{
    try {
        Json body = DriveCryptoOps::nomSousDmk(nom);
        if (parentId) {
            body["parent_id"] = *parentId;
        }
        if (partageProjet) {
            body["partage_projet"] = true;
        }
        const HttpResponse r = co_await client_->post(QStringLiteral("/drive/folders/"), body);
        const Json answer = r.json.value_or(Json());
        if (const auto id = intOf(answer, "id")) {
            co_return id;
        }
        if (const Json *folder = member(answer, "folder")) {
            co_return intOf(*folder, "id");
        }
        co_return std::nullopt;
    } catch (...) {
        throw BrivoApiError::from(std::current_exception());
    }
}

QCoro::Task<std::optional<std::int64_t>> DriveService::televerserFichier(
    QString chemin, QString nom, std::optional<std::int64_t> folderId,
    std::function<void(double)> progres)
{
    auto job = std::make_shared<EnvoiChiffre>();
    job->chemin = chemin;
    job->nom = nom.isEmpty() ? QFileInfo(chemin).fileName() : nom;
    job->folderId = folderId;
    const Json resultat = co_await EnvoisDrive::envoyer(client_, job, std::move(progres));
    co_return intOf(resultat, "id");
}

QCoro::Task<QByteArray> DriveService::dechiffrer(DriveFile fichier,
                                                 std::function<void(double)> progres)
{
    QByteArray plain =
        co_await LectureDrive::enMemoire(client_, std::move(fichier), std::move(progres));
    co_return plain;
}

void DriveService::trierParNom(DriveListing &listing)
{
    trier(listing.folders, [](const DriveFolder &d) { return DriveCryptoOps::nomDossier(d); });
    trier(listing.files, [](const DriveFile &f) { return DriveCryptoOps::nomFichier(f); });
}

}  // namespace brivo::drive
