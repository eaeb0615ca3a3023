#include "runner/veille_mises_a_jour.h"

#include "core/erreurs/launch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#ifndef BRIVO_HOTE_TELECHARGEMENTS
#define BRIVO_HOTE_TELECHARGEMENTS "telechargements.brivo.fr"
#endif

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcVeille, "brivo.runner.maj")

QUrl serveurParDefaut()
{
    // A setting of the installation, else the build's download host.
    const QString hote =
        QSettings()
            .value(QStringLiteral("MisesAJour/hote"), QStringLiteral(BRIVO_HOTE_TELECHARGEMENTS))
            .toString();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hote);
    return url;
}

// The last path component of the archive's address, reduced to safe characters.
QString nomArchive(const OffreMiseAJour &offre)
{
    QString nom = offre.adresse.fileName();
    for (QChar &c : nom)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    while (nom.startsWith(u'.'))
        nom.remove(0, 1);
    return nom.isEmpty() ? QStringLiteral("Brivo-DAV-%1").arg(offre.build) : nom;
}
}  // namespace

VeilleMisesAJour &VeilleMisesAJour::partage()
{
    static auto *v = new VeilleMisesAJour();  // process lifetime
    return *v;
}

VeilleMisesAJour::VeilleMisesAJour() { reinitialiser(); }

void VeilleMisesAJour::reinitialiser()
{
    minuterie_.stop();
    serveur_ = serveurParDefaut();
    cle_ = MisesAJour::clePublique();
    dossier_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ouvreur_ = [](const QString &chemin) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(chemin).absolutePath()));
    };
    flux_.clear();
    build_ = 0;
    encore_ = false;
    offre_.reset();
    archive_.clear();
    dernierEtat_.reset();
}

void VeilleMisesAJour::poserFlux(const ChannelMap &parametres)
{
    const QString id = parametres.value(QStringLiteral("id")).toString();
    build_ = parametres.value(QStringLiteral("build")).toInt();
    QUrl adresse = MisesAJour::adresseFlux(serveur_.host(), id, build_,
                                           parametres.value(QStringLiteral("beta")).toBool());
    adresse.setScheme(serveur_.scheme());
    adresse.setPort(serveur_.port());
    if (adresse == flux_)
        return;
    flux_ = adresse;
    if (offre_) {
        offre_.reset();
        archive_.clear();
        emit offreChangee();
    }
}

void VeilleMisesAJour::poserIntervalle(std::int64_t secondes)
{
    const std::int64_t s = std::max<std::int64_t>(secondes, 60);
    QPointer<VeilleMisesAJour> moi(this);
    minuterie_.startPeriodic(s * 1000, [moi]() {
        if (moi)
            moi->verifier();
    });
}

void VeilleMisesAJour::verifier()
{
    if (!flux_.isValid() || flux_.isEmpty())
        return;
    if (enCours_) {
        encore_ = true;
        return;
    }
    launch(this, executer());
}

QCoro::Task<void> VeilleMisesAJour::executer()
{
    QPointer<VeilleMisesAJour> moi(this);
    enCours_ = true;
    do {
        encore_ = false;
        const QUrl adresse = flux_;
        const qint64 build = build_;
        QByteArray cle = cle_;
        QUrl demande = adresse;
        ResultatMiseAJour r =
            co_await MisesAJour::chercher(std::move(demande), build, std::move(cle), &reseau_);
        if (!moi)
            co_return;
        if (adresse != flux_) {
            encore_ = true;  // the feed changed meanwhile: its answer is not this one
            continue;
        }
        dernierEtat_ = r.etat;
        const bool avant = offre_.has_value();
        if (r.etat == ResultatMiseAJour::Etat::Disponible) {
            offre_ = r.offre;
            archive_ = r.archive;
        } else if (r.etat != ResultatMiseAJour::Etat::Erreur) {
            // Up to date, or refused: nothing is offered any more.
            offre_.reset();
            archive_.clear();
        }
        if (!r.message.isEmpty())
            qCInfo(lcVeille) << r.message;
        if (avant || offre_)
            emit offreChangee();
        emit verifiee();
    } while (encore_);
    enCours_ = false;
}

QString VeilleMisesAJour::libelleOffre() const
{
    return offre_ ? QStringLiteral("Installer la mise à jour %1…").arg(offre_->version) : QString();
}

std::optional<QString> VeilleMisesAJour::installer(QString *message)
{
    const auto echec = [message](const QString &texte) -> std::optional<QString> {
        if (message)
            *message = texte;
        return std::nullopt;
    };
    if (!offre_ || archive_.size() != offre_->longueur)
        return echec(QStringLiteral("Aucune mise à jour vérifiée n’est disponible."));
    if (!QDir().mkpath(dossier_))
        return echec(QStringLiteral("Le dossier des téléchargements est inaccessible."));
    const QString chemin = QDir(dossier_).filePath(nomArchive(*offre_));
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(archive_) != archive_.size()
        || !fichier.commit())
        return echec(QStringLiteral("La mise à jour n’a pas pu être enregistrée : ")
                     + fichier.errorString());
    if (ouvreur_)
        ouvreur_(chemin);
    return chemin;
}

}  // namespace brivo::runner
