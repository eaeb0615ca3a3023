#include "runner/mises_a_jour.h"

#include <qcoro/qcoronetworkreply.h>
#include <sodium.h>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>
#include <QXmlStreamReader>

#ifndef BRIVO_CLE_MISES_A_JOUR
#define BRIVO_CLE_MISES_A_JOUR "7cTyXAQrwzQN3OT0UO5WP1nab92PAvkiB3Lx2L43lTs="
#endif

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcMaj, "brivo.runner.misesajour")

const QString kSparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
// A feed larger than this is not a feed.
constexpr qint64 kFluxMax = 4 * 1024 * 1024;
// Nor is an archive above this.
constexpr qint64 kArchiveMax = qint64(2) * 1024 * 1024 * 1024;

ResultatMiseAJour resultat(ResultatMiseAJour::Etat etat, QString message)
{
    ResultatMiseAJour r;
    r.etat = etat;
    r.message = std::move(message);
    return r;
}

// The whole body of the reply, or none when it grew past max bytes (the download is then
// aborted).
QCoro::Task<std::optional<QByteArray>> lireLimite(QNetworkReply *reponse, qint64 max)
{
    auto tropGrand = std::make_shared<bool>(false);
    QObject::connect(reponse, &QNetworkReply::downloadProgress, reponse,
                     [reponse, max, tropGrand](qint64 recu, qint64) {
                         if (recu > max && !*tropGrand) {
                             *tropGrand = true;
                             reponse->abort();
                         }
                     });
    if (!reponse->isFinished())
        co_await reponse;
    if (*tropGrand)
        co_return std::nullopt;
    co_return reponse->readAll();
}
}  // namespace

QByteArray MisesAJour::clePublique()
{
    return QByteArray::fromBase64(QByteArrayLiteral(BRIVO_CLE_MISES_A_JOUR));
}

QUrl MisesAJour::adresseFlux(const QString &hote, const QString &idAnonyme, qint64 build, bool beta)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hote);
    url.setPath(QStringLiteral("/saas/telechargements/macos/appcast.xml"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("id"), idAnonyme);
    q.addQueryItem(QStringLiteral("build"), QString::number(build));
    if (beta)
        q.addQueryItem(QStringLiteral("canal"), QStringLiteral("beta"));
    url.setQuery(q);
    return url;
}

std::vector<OffreMiseAJour> MisesAJour::lireFlux(const QByteArray &xml)
{
    std::vector<OffreMiseAJour> offres;
    QXmlStreamReader r(xml);
    std::optional<OffreMiseAJour> courante;
    QString versionElement;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == QLatin1String("item")) {
                courante.emplace();
                versionElement.clear();
            } else if (courante && r.name() == QLatin1String("title")
                       && r.namespaceUri().isEmpty()) {
                courante->titre = r.readElementText();
            } else if (courante && r.namespaceUri() == kSparkle
                       && r.name() == QLatin1String("version")) {
                versionElement = r.readElementText().trimmed();
            } else if (courante && r.namespaceUri() == kSparkle
                       && r.name() == QLatin1String("shortVersionString")) {
                courante->version = r.readElementText().trimmed();
            } else if (courante && r.name() == QLatin1String("enclosure")) {
                const auto a = r.attributes();
                courante->adresse =
                    QUrl(a.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
                courante->longueur = a.value(QStringLiteral("length")).toLongLong();
                courante->signature = QByteArray::fromBase64(
                    a.value(kSparkle, QStringLiteral("edSignature")).toLatin1(),
                    QByteArray::AbortOnBase64DecodingErrors);
                if (a.hasAttribute(kSparkle, QStringLiteral("version")))
                    versionElement =
                        a.value(kSparkle, QStringLiteral("version")).toString().trimmed();
                if (courante->version.isEmpty())
                    courante->version =
                        a.value(kSparkle, QStringLiteral("shortVersionString")).toString();
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("item") && courante) {
            bool ok = false;
            courante->build = versionElement.toLongLong(&ok);
            const QString schema = courante->adresse.scheme();
            if (ok && courante->adresse.isValid()
                && (schema == QLatin1String("https") || schema == QLatin1String("http"))
                && courante->longueur > 0 && courante->signature.size() == crypto_sign_BYTES) {
                if (courante->version.isEmpty())
                    courante->version = versionElement;
                offres.push_back(*courante);
            } else {
                qCWarning(lcMaj) << "élément du flux ignoré :" << courante->titre;
            }
            courante.reset();
        }
    }
    if (r.hasError())
        qCWarning(lcMaj) << "flux illisible :" << r.errorString();
    return r.hasError() ? std::vector<OffreMiseAJour>{} : offres;
}

bool MisesAJour::signatureValide(const QByteArray &octets, const QByteArray &signature,
                                 const QByteArray &cle)
{
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES
        || cle.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(octets.constData()),
               static_cast<unsigned long long>(octets.size()),
               reinterpret_cast<const unsigned char *>(cle.constData()))
           == 0;
}

QCoro::Task<ResultatMiseAJour> MisesAJour::chercher(QUrl flux, qint64 buildActuel, QByteArray cle,
                                                    QNetworkAccessManager *reseau)
{
    using Etat = ResultatMiseAJour::Etat;
    QPointer<QNetworkAccessManager> garde(reseau);
    QNetworkRequest requeteFlux(flux);
    std::unique_ptr<QNetworkReply> reponse(reseau->get(requeteFlux));
    const std::optional<QByteArray> xml = co_await lireLimite(reponse.get(), kFluxMax);
    if (!garde)
        co_return resultat(Etat::Erreur, QStringLiteral("Vérification interrompue."));
    if (!xml || reponse->error() != QNetworkReply::NoError)
        co_return resultat(Etat::Erreur,
                           QStringLiteral("Le flux des mises à jour est inaccessible."));

    std::optional<OffreMiseAJour> meilleure;
    for (const OffreMiseAJour &o : lireFlux(*xml))
        if (o.build > buildActuel && (!meilleure || o.build > meilleure->build))
            meilleure = o;
    if (!meilleure)
        co_return resultat(Etat::AJour, QString());
    if (meilleure->longueur > kArchiveMax)
        co_return resultat(Etat::Refusee,
                           QStringLiteral("La mise à jour proposée est trop grande."));

    QNetworkRequest requeteArchive(meilleure->adresse);
    std::unique_ptr<QNetworkReply> telechargement(reseau->get(requeteArchive));
    const std::optional<QByteArray> archive =
        co_await lireLimite(telechargement.get(), meilleure->longueur);
    if (!garde)
        co_return resultat(Etat::Erreur, QStringLiteral("Vérification interrompue."));
    if (archive && telechargement->error() != QNetworkReply::NoError)
        co_return resultat(Etat::Erreur,
                           QStringLiteral("La mise à jour n’a pas pu être téléchargée."));
    ResultatMiseAJour r;
    r.offre = meilleure;
    if (!archive || archive->size() != meilleure->longueur) {
        r.etat = Etat::Refusee;
        r.message = QStringLiteral(
            "La mise à jour téléchargée n’a pas la taille annoncée : elle est refusée.");
        co_return r;
    }
    if (!signatureValide(*archive, meilleure->signature, cle)) {
        r.etat = Etat::Refusee;
        r.message =
            QStringLiteral("La signature de la mise à jour n’est pas valide : elle est refusée.");
        co_return r;
    }
    r.etat = Etat::Disponible;
    r.archive = *archive;
    co_return r;
}

}  // namespace brivo::runner
