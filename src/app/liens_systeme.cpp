#include "app/liens_systeme.h"

#include "app/routeur/app_routes.h"
#include "features/contrat/chemin_admin.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace brivo {

namespace {
const QString kSchema = QStringLiteral("dadididi");

QString requeteEncodee(const QList<QPair<QString, QString>> &paires)
{
    QStringList parties;
    for (const auto &[nom, valeur] : paires)
        parties << AppRoutes::encoderRequete(nom) + u'=' + AppRoutes::encoderRequete(valeur);
    return parties.join(u'&');
}
}  // namespace

std::optional<QString> lienSysteme(const QString &adresse, const QString &instance)
{
    const QUrl url(adresse.trimmed(), QUrl::StrictMode);
    const QString chemin = url.path(QUrl::FullyEncoded);
    if (!url.isValid() || !chemin.startsWith(QLatin1String("/admin")))
        return std::nullopt;
    QString reste = chemin.mid(6);
    if (reste.isEmpty())
        reste = QStringLiteral("/");
    auto paires = pairesRequete(url.query(QUrl::FullyEncoded));
    if (!instance.isEmpty()) {
        paires.removeIf(
            [](const QPair<QString, QString> &p) { return p.first == QLatin1String("instance"); });
        paires.append({QStringLiteral("instance"), instance});
    }
    QString lien = kSchema + QStringLiteral("://admin") + reste;
    if (!paires.isEmpty())
        lien += u'?' + requeteEncodee(paires);
    return lien;
}

QString domaineSpotlight(const QString &hote, std::optional<std::int64_t> utilisateur)
{
    QString d = hote.toLower();
    for (QChar &c : d)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            c = u'_';
    QString sortie = QStringLiteral("brivo.") + d;
    if (utilisateur)
        sortie += QStringLiteral(".u") + QString::number(*utilisateur);
    return sortie;
}

std::optional<QString> emplacementActionSysteme(const QUrl &uri)
{
    if (uri.scheme() != kSchema || uri.host() != QLatin1String("action"))
        return std::nullopt;
    const QStringList segments = uri.path().split(u'/', Qt::SkipEmptyParts);
    const QString geste = segments.isEmpty() ? QString() : segments.first();
    if (!kGestesSysteme.contains(geste))
        return std::nullopt;
    QString location = QStringLiteral("/action/") + geste;
    const auto paires = pairesRequete(uri.query(QUrl::FullyEncoded));
    if (!paires.isEmpty())
        location += u'?' + requeteEncodee(paires);
    return location;
}

bool hoteValide(const QString &hote)
{
    static const QRegularExpression re(
        QStringLiteral("^[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+$"));
    return re.match(hote).hasMatch();
}

QUrl lienSystemeVersHttps(const QUrl &uri)
{
    if (uri.scheme() != kSchema || uri.host() != QLatin1String("admin"))
        return uri;
    auto paires = pairesRequete(uri.query(QUrl::FullyEncoded));
    QString instance;
    for (const auto &[nom, valeur] : paires)
        if (nom == QLatin1String("instance")) {
            instance = valeur.toLower();
            break;
        }
    if (!hoteValide(instance))
        return uri;
    paires.removeIf(
        [](const QPair<QString, QString> &p) { return p.first == QLatin1String("instance"); });
    const QString chemin = uri.path(QUrl::FullyEncoded);
    QString texte = QStringLiteral("https://") + instance + QStringLiteral("/admin")
                    + (chemin.isEmpty() ? QStringLiteral("/") : chemin);
    if (!paires.isEmpty())
        texte += u'?' + requeteEncodee(paires);
    return QUrl(texte);
}

bool estActionSysteme(const QString &location)
{
    return location.startsWith(QLatin1String("/action/"));
}

std::optional<ActionSysteme> ActionSysteme::lire(const QString &location)
{
    const QUrl url(location, QUrl::StrictMode);
    if (!estActionSysteme(location) || !url.isValid())
        return std::nullopt;
    const QString reste = location.mid(8);
    const qsizetype fin = reste.indexOf(QRegularExpression(QStringLiteral("[/?]")));
    const QString geste = fin < 0 ? reste : reste.left(fin);
    if (!kGestesSysteme.contains(geste))
        return std::nullopt;
    ActionSysteme a;
    a.geste = geste;
    a.parametres = lireRequeteFormulaire(url.query(QUrl::FullyEncoded));
    a.texte = a.parametres.value(QStringLiteral("texte")).trimmed();
    return a;
}

QString normaliserNom(const QString &texte)
{
    static const QString accents = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ");
    static const QString simples = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
    QString s = texte.toLower();
    for (QChar &c : s)
        if (const qsizetype i = accents.indexOf(c); i >= 0)
            c = simples[i];
    return s.simplified();
}

}  // namespace brivo
