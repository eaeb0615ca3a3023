#include "features/contrat/chemin_admin.h"

#include <QUrl>

namespace brivo {

std::optional<std::int64_t> entierChemin(const QString &texte)
{
    if (texte.isEmpty())
        return std::nullopt;
    int debut = (texte[0] == u'+' || texte[0] == u'-') ? 1 : 0;
    if (debut == texte.size())
        return std::nullopt;
    for (int i = debut; i < texte.size(); ++i)
        if (texte[i] < u'0' || texte[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qlonglong v = texte.mid(texte[0] == u'+' ? 1 : 0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

QList<QPair<QString, QString>> pairesRequete(const QString &requeteEncodee)
{
    QList<QPair<QString, QString>> sortie;
    for (const QString &paire : requeteEncodee.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype egal = paire.indexOf(u'=');
        QString nom = egal < 0 ? paire : paire.left(egal);
        QString valeur = egal < 0 ? QString() : paire.mid(egal + 1);
        nom.replace(u'+', u' ');
        valeur.replace(u'+', u' ');
        nom = QUrl::fromPercentEncoding(nom.toUtf8());
        valeur = QUrl::fromPercentEncoding(valeur.toUtf8());
        sortie.append({nom, valeur});
    }
    return sortie;
}

QMap<QString, QString> lireRequeteFormulaire(const QString &requeteEncodee)
{
    QMap<QString, QString> sortie;
    for (const auto &[nom, valeur] : pairesRequete(requeteEncodee))
        if (!sortie.contains(nom))
            sortie.insert(nom, valeur);
    return sortie;
}

std::optional<CheminAdmin> CheminAdmin::lire(const QString &texte)
{
    const QUrl url(texte.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QStringList segments;
    for (const QString &brut : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts)) {
        const QString segment = QUrl::fromPercentEncoding(brut.toUtf8());
        if (!segment.isEmpty())
            segments << segment;
    }
    if (segments.isEmpty() || segments.first() != QLatin1String("admin"))
        return std::nullopt;
    CheminAdmin chemin;
    chemin.segments = segments.mid(1);
    if (url.hasQuery())
        chemin.requete = lireRequeteFormulaire(url.query(QUrl::FullyEncoded));
    chemin.fragment = url.fragment(QUrl::FullyDecoded);
    return chemin;
}

std::optional<std::int64_t> CheminAdmin::n(int index) const
{
    if (index < 0 || index >= segments.size())
        return std::nullopt;
    return entierChemin(segments[index]);
}

std::optional<QString> CheminAdmin::q(const QString &nom) const
{
    const auto it = requete.constFind(nom);
    if (it == requete.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<std::int64_t> CheminAdmin::qEntier(const QString &nom) const
{
    const auto v = q(nom);
    return v ? entierChemin(*v) : std::nullopt;
}

std::optional<QString> CheminAdmin::fragmentOuRien() const
{
    if (fragment.isEmpty())
        return std::nullopt;
    return fragment;
}

}  // namespace brivo
