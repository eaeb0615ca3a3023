#include "app/applications_societe.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace brivo {

namespace {
// A member "as text": a text unchanged, any other value written out; "" when absent.
QString texte(const Json &o, const char *cle)
{
    const Json *v = member(o, cle);
    return v && !v->is_null() ? asText(*v) : QString();
}

QString nomOuCle(const Json &o)
{
    const Json *nom = member(o, "nom");
    return nom && !nom->is_null() ? asText(*nom) : texte(o, "cle");
}
}  // namespace

ApplicationSociete ApplicationSociete::fromJson(const Json &json)
{
    const Json *ouverte = member(json, "ouverte");
    return {texte(json, "cle"), nomOuCle(json), texte(json, "accroche"), texte(json, "prerequis"),
            ouverte && ouverte->is_boolean() && ouverte->get<bool>()};
}

MetierSociete MetierSociete::fromJson(const Json &json)
{
    MetierSociete m{texte(json, "cle"), nomOuCle(json), texte(json, "description"), {}};
    if (const Json *apps = member(json, "applications"); apps && apps->is_array())
        for (const Json &a : *apps)
            m.applications << asText(a);
    return m;
}

ApplicationsSociete ApplicationsSociete::fromJson(const Json &json)
{
    ApplicationsSociete c;
    c.societe = texte(json, "societe");
    const auto objets = [&json](const char *cle) {
        std::vector<const Json *> sortie;
        if (const Json *l = member(json, cle); l && l->is_array())
            for (const Json &e : *l)
                if (e.is_object())
                    sortie.push_back(&e);
        return sortie;
    };
    for (const Json *a : objets("applications"))
        c.applications.push_back(ApplicationSociete::fromJson(*a));
    for (const Json *s : objets("socle"))
        c.socle.push_back({texte(*s, "cle"), nomOuCle(*s), texte(*s, "accroche")});
    for (const Json *m : objets("metiers"))
        c.metiers.push_back(MetierSociete::fromJson(*m));
    return c;
}

QStringList ApplicationsSociete::ouvertes() const
{
    QStringList cles;
    for (const auto &a : applications)
        if (a.ouverte && !cles.contains(a.cle))
            cles << a.cle;
    return cles;
}

QString ApplicationsSociete::phraseSocle() const
{
    if (socle.empty())
        return {};
    QStringList noms;
    for (const auto &s : socle)
        noms << s.nom;
    return QStringLiteral("Toujours inclus : ") + noms.join(QStringLiteral(", ")) + u'.';
}

QStringList ApplicationsSociete::selonMetier(const MetierSociete &metier) const
{
    QSet<QString> connues;
    for (const auto &a : applications)
        connues.insert(a.cle);
    QStringList cles;
    for (const QString &c : metier.applications)
        if (connues.contains(c) && !cles.contains(c))
            cles << c;
    return cles;
}

std::optional<MetierSociete> ApplicationsSociete::metierDe(const QStringList &cles) const
{
    const QSet<QString> voulues(cles.begin(), cles.end());
    for (const auto &m : metiers) {
        const QStringList selon = selonMetier(m);
        if (QSet<QString>(selon.begin(), selon.end()) == voulues && selon.size() == voulues.size())
            return m;
    }
    return std::nullopt;
}

std::optional<QString> moduleDuChemin(const std::optional<QString> &chemin)
{
    if (!chemin)
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("(?:^|/)m/([^/?#]+)"));
    const auto m = re.match(*chemin);
    if (!m.hasMatch())
        return std::nullopt;
    const QString brut = m.captured(1);
    const QByteArray octets = QByteArray::fromPercentEncoding(brut.toUtf8());
    const QString decode = QString::fromUtf8(octets);
    // A decoding that does not give valid UTF-8 keeps the text as it came.
    return decode.contains(QChar::ReplacementCharacter) ? brut : decode;
}

}  // namespace brivo
