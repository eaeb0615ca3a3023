#include "design/kit/brivo_image_cache.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>
#include <memory>

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/services/clock.h"
#include "core/storage/fichiers_prives.h"
#include "design/kit/screen_task.h"

namespace brivo {

Q_LOGGING_CATEGORY(lcImages, "brivo.design.images")

namespace {

BrivoImageCache *&installe()
{
    static BrivoImageCache *cache = nullptr;
    return cache;
}

// Runs `travail` on the thread pool; the future carries its result back.
template <typename Fn>
QFuture<BrivoImageCache::Resultat> enFond(Fn travail)
{
    auto promesse = std::make_shared<QPromise<BrivoImageCache::Resultat>>();
    QFuture<BrivoImageCache::Resultat> future = promesse->future();
    promesse->start();
    QThreadPool::globalInstance()->start([promesse, travail]() mutable {
        promesse->addResult(travail());
        promesse->finish();
    });
    return future;
}

// Decodes in a worker: the header's size is checked before any pixel is allocated.
BrivoImageCache::Resultat decoder(QByteArray octets, BrivoImageCache::Limites limites)
{
    QBuffer tampon(&octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    lecteur.setAutoTransform(true);
    const QSize taille = lecteur.size();
    if (taille.isValid() && std::int64_t(taille.width()) * taille.height() > limites.maxPixels)
        return {{}, BrivoImageCache::kTropGrande};
    // Formats that do not tell their size up front are still bounded by the allocation limit.
    lecteur.setAllocationLimit(int(std::max<std::int64_t>(1, limites.maxPixels * 4 >> 20)));
    QImage image = lecteur.read();
    if (image.isNull())
        return {{}, BrivoImageCache::kIllisible};
    if (std::int64_t(image.width()) * image.height() > limites.maxPixels)
        return {{}, BrivoImageCache::kTropGrande};
    return {image.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
}

// An image read back from the disk cache; a file that no longer decodes is dropped.
BrivoImageCache::Resultat lireDisque(QString fichier, BrivoImageCache::Limites limites)
{
    QFile f(fichier);
    if (!f.exists() || f.size() > limites.maxOctets || !f.open(QIODevice::ReadOnly))
        return {};
    BrivoImageCache::Resultat r = decoder(f.readAll(), limites);
    f.close();
    if (!r.ok())
        QFile::remove(fichier);
    return r;
}

// Whole file or nothing, in a private folder and file (the images were fetched with the
// token): a failed write leaves no partial file behind.
void ecrireDisque(const QString &dossier, const QString &fichier, const QByteArray &octets)
{
    QString erreur;
    if (!creerDossierPrive(dossier, QFileInfo(fichier).absolutePath()))
        qCWarning(lcImages) << "disk cache not written: no private folder";
    else if (!ecrireFichierPrive(fichier, octets, &erreur))
        qCWarning(lcImages) << "disk cache not written:" << erreur;
}

int portDe(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
}

// The address is on the active server's origin (scheme, host and port).
bool origineDuServeur(const QUrl &url)
{
    const std::shared_ptr<HttpClient> principal = ApiClient::clientPrincipal();
    if (!principal)
        return false;
    const QUrl base(principal->baseUrl());
    return base.isValid() && !base.host().isEmpty()
           && base.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0
           && base.host().compare(url.host(), Qt::CaseInsensitive) == 0
           && portDe(base) == portDe(url);
}

}  // namespace

BrivoImageCache::BrivoImageCache(QString dossier, Limites limites, QObject *parent)
    : QObject(parent),
      dossier_(dossier.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                       + QStringLiteral("/brivo_images")
                                 : std::move(dossier)),
      limites_(limites),
      reseau_(new QNetworkAccessManager(this))
{
}

BrivoImageCache::~BrivoImageCache()
{
    if (installe() == this)
        installe() = nullptr;
}

BrivoImageCache &BrivoImageCache::instance()
{
    if (BrivoImageCache *cache = installe())
        return *cache;
    static BrivoImageCache *processus = new BrivoImageCache();
    return *processus;
}

void BrivoImageCache::setInstance(BrivoImageCache *cache) { installe() = cache; }

bool BrivoImageCache::adresseAcceptee(const QString &adresse)
{
    const QUrl url(adresse, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString BrivoImageCache::fichierDe(const QString &adresse) const
{
    const QByteArray digest =
        QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha256);
    return dossier_ + QLatin1Char('/') + QString::fromLatin1(digest.toHex())
           + QStringLiteral(".img");
}

std::optional<QImage> BrivoImageCache::enMemoire(const QString &adresse)
{
    auto it = memoire_.find(adresse);
    if (it == memoire_.end())
        return std::nullopt;
    recents_.splice(recents_.begin(), recents_, it->position);
    return it->image;
}

std::optional<BrivoImageCache::Resultat> BrivoImageCache::connu(const QString &adresse)
{
    if (!adresseAcceptee(adresse))
        return Resultat{{}, kAdresseRefusee};
    if (std::optional<QImage> image = enMemoire(adresse))
        return Resultat{*image, {}};
    auto echec = echecs_.find(adresse);
    if (echec != echecs_.end()) {
        if (Clock::instance().elapsedMs() - echec->depuisMs < limites_.dureeEchecMs)
            return Resultat{{}, echec->erreur};
        echecs_.erase(echec);
    }
    return std::nullopt;
}

void BrivoImageCache::charger(const QString &adresse, QObject *contexte, Rappel rappel)
{
    if (std::optional<Resultat> r = connu(adresse)) {
        if (rappel)
            rappel(*r);
        return;
    }
    Attente attente{QPointer<QObject>(contexte), contexte == nullptr, std::move(rappel)};
    auto it = enCours_.find(adresse);
    if (it != enCours_.end()) {
        it->push_back(std::move(attente));
        return;
    }
    enCours_[adresse].push_back(std::move(attente));
    launch(this, telecharger(adresse));  // runs on its own; ends in terminer()
}

QCoro::Task<QImage> BrivoImageCache::image(QString adresse)
{
    auto resultat = std::make_shared<Resultat>();
    auto promesse = std::make_shared<QPromise<void>>();
    QFuture<void> fini = promesse->future();
    promesse->start();
    charger(adresse, nullptr, [resultat, promesse](const Resultat &r) {
        *resultat = r;
        promesse->finish();
    });
    co_await fini;
    if (!resultat->ok()) {
        const QString message = resultat->erreur.isEmpty() ? kReseau : resultat->erreur;
        throw BrivoApiError(-1, QStringLiteral("image"), message);
    }
    const QImage image = resultat->image;
    co_return image;
}

QCoro::Task<void> BrivoImageCache::telecharger(QString adresse)
{
    QPointer<BrivoImageCache> self(this);
    const QString fichier = fichierDe(adresse);
    const Limites limites = limites_;
    QFuture<Resultat> lecture =
        enFond([fichier, limites]() { return lireDisque(fichier, limites); });
    Resultat r = co_await lecture;
    if (!self)
        co_return;
    if (!r.ok()) {
        QCoro::Task<Resultat> telechargement = depuisReseau(adresse);
        r = co_await std::move(telechargement);
        if (!self)
            co_return;
    }
    terminer(adresse, r);
}

QCoro::Task<BrivoImageCache::Resultat> BrivoImageCache::depuisReseau(QString adresse)
{
    QPointer<BrivoImageCache> self(this);
    const QUrl url(adresse);
    QNetworkRequest requete(url);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (origineDuServeur(url)) {
        std::optional<QString> jeton;
        try {
            jeton = co_await ApiClient::jetonFrais();
        } catch (const std::exception &e) {
            qCWarning(lcImages) << "no token for an image:" << e.what();
        }
        if (!self)
            co_return Resultat{{}, kReseau};
        if (jeton && !jeton->isEmpty()) {
            requete.setRawHeader("Authorization", "Bearer " + jeton->toUtf8());
            // A redirect must not carry the token to another origin.
            requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::SameOriginRedirectPolicy);
        }
    }
    QNetworkReply *reponse = reseau_->get(requete);
    const std::int64_t maxOctets = limites_.maxOctets;
    auto tropGrande = std::make_shared<bool>(false);
    connect(reponse, &QNetworkReply::downloadProgress, reponse,
            [reponse, tropGrande, maxOctets](qint64 recus, qint64 total) {
                if (recus > maxOctets || total > maxOctets) {
                    *tropGrande = true;
                    reponse->abort();
                }
            });
    co_await reponse;
    reponse->deleteLater();
    if (!self)
        co_return Resultat{{}, kReseau};
    if (*tropGrande)
        co_return Resultat{{}, kTropGrande};
    const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (statut == 0)
        co_return Resultat{{}, kReseau};
    if (statut != 200)
        co_return Resultat{{}, kIntrouvable.arg(statut)};
    const QByteArray octets = reponse->readAll();
    if (octets.size() > maxOctets)
        co_return Resultat{{}, kTropGrande};
    const Limites limites = limites_;
    const QString fichier = fichierDe(adresse);
    const QString dossier = dossier_;
    QFuture<Resultat> decodage = enFond([octets, limites, dossier, fichier]() {
        Resultat r = decoder(octets, limites);
        if (r.ok())
            ecrireDisque(dossier, fichier, octets);
        return r;
    });
    Resultat r = co_await decodage;
    co_return r;
}

void BrivoImageCache::retenir(const QString &adresse, const QImage &image)
{
    const std::int64_t taille = image.sizeInBytes();
    if (taille > limites_.memoireOctets)
        return;  // handed to the callers, never kept
    while (!recents_.empty() && octets_ + taille > limites_.memoireOctets) {
        const QString ancien = recents_.back();
        recents_.pop_back();
        octets_ -= memoire_.value(ancien).octets;
        memoire_.remove(ancien);
    }
    recents_.push_front(adresse);
    memoire_.insert(adresse, Entree{image, taille, recents_.begin()});
    octets_ += taille;
}

void BrivoImageCache::terminer(const QString &adresse, const Resultat &resultat)
{
    if (resultat.ok()) {
        echecs_.remove(adresse);
        retenir(adresse, resultat.image);
    } else {
        qCInfo(lcImages) << "image not loaded:" << resultat.erreur;
        echecs_.insert(adresse, Echec{Clock::instance().elapsedMs(), resultat.erreur});
    }
    const std::vector<Attente> attentes = enCours_.take(adresse);
    for (const Attente &a : attentes)
        if ((a.sansContexte || a.contexte) && a.rappel)
            a.rappel(resultat);
}

}  // namespace brivo
