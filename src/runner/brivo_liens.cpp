#include "runner/brivo_liens.h"

#include "core/services/clock.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

namespace brivo::runner {

namespace {

BrivoLiens::Recepteur &recepteurCourant()
{
    static BrivoLiens::Recepteur recepteur;
    return recepteur;
}

double maintenantS() { return double(Clock::instance().now().toMSecsSinceEpoch()) / 1000.0; }

bool estNombre(const QVariant &valeur)
{
    switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

}  // namespace

QUrl BrivoLiens::action(const QString &nom, const QMap<QString, QString> &parametres)
{
    QByteArray texte = kSchema.toLatin1() + "://action/" + QUrl::toPercentEncoding(nom);
    QByteArray requete;
    for (auto it = parametres.cbegin(); it != parametres.cend(); ++it) {  // QMap: sorted by name
        if (it.value().isEmpty())
            continue;
        if (!requete.isEmpty())
            requete += '&';
        requete += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    if (!requete.isEmpty())
        texte += '?' + requete;
    return QUrl::fromEncoded(texte, QUrl::StrictMode);
}

void BrivoLiens::ouvrir(const QUrl &lien)
{
    if (const Recepteur recepteur = recepteurCourant()) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [recepteur, lien]() { recepteur(lien); });
        return;
    }
    QSettings reglages;
    reglages.setValue(kCleAttente,
                      QVariantMap{{QStringLiteral("url"), lien.toString(QUrl::FullyEncoded)},
                                  {QStringLiteral("le"), maintenantS()}});
}

std::optional<QString> BrivoLiens::prendreEnAttente()
{
    QSettings reglages;
    if (!reglages.contains(kCleAttente))
        return std::nullopt;
    const QVariant valeur = reglages.value(kCleAttente);
    reglages.remove(kCleAttente);
    if (valeur.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap fiche = valeur.toMap();
    const QVariant le = fiche.value(QStringLiteral("le"));
    const double depuis = estNombre(le) ? le.toDouble() : 0.0;
    if (maintenantS() - depuis >= kDureeAttenteS)
        return std::nullopt;
    const QVariant url = fiche.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString)
        return std::nullopt;
    return url.toString();
}

void BrivoLiens::setRecepteur(Recepteur recepteur) { recepteurCourant() = std::move(recepteur); }

bool BrivoLiens::aUnRecepteur() { return bool(recepteurCourant()); }

void BrivoLiens::oublierRecepteur() { recepteurCourant() = nullptr; }

InfoGeste infoGeste(GesteRapideBrivo geste)
{
    switch (geste) {
    case GesteRapideBrivo::Sivane:
        return {QStringLiteral("sivane"), QStringLiteral("Parler à Sivane"),
                QStringLiteral("waveform")};
    case GesteRapideBrivo::Scanner:
        return {QStringLiteral("scanner"), QStringLiteral("Scanner un document"),
                QStringLiteral("doc.viewfinder")};
    case GesteRapideBrivo::Note:
        return {QStringLiteral("note"), QStringLiteral("Nouvelle note ou tâche"),
                QStringLiteral("square.and.pencil")};
    }
    return {};
}

std::optional<GesteRapideBrivo> gesteDepuisValeur(const QString &valeur)
{
    for (GesteRapideBrivo g :
         {GesteRapideBrivo::Sivane, GesteRapideBrivo::Scanner, GesteRapideBrivo::Note})
        if (infoGeste(g).valeur == valeur)
            return g;
    return std::nullopt;
}

QUrl lienGeste(GesteRapideBrivo geste)
{
    if (geste == GesteRapideBrivo::Sivane)
        return BrivoLiens::action(QStringLiteral("sivane"),
                                  {{QStringLiteral("voix"), QStringLiteral("1")}});
    return BrivoLiens::action(infoGeste(geste).valeur, {});
}

void ouvrirGeste(GesteRapideBrivo geste) { BrivoLiens::ouvrir(lienGeste(geste)); }

}  // namespace brivo::runner
