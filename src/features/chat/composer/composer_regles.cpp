#include "features/chat/composer/composer_regles.h"

#include "features/chat/core/chat_store.h"

#include <QRegularExpression>

#include <algorithm>

namespace brivo::chat::composer {

QString versJetons(const QString &texte, const Noms &noms)
{
    QStringList cles = noms.keys();
    std::sort(cles.begin(), cles.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = texte;
    for (const QString &nom : cles)
        out.replace(QLatin1Char('@') + nom,
                    QStringLiteral("@[") + QString::number(noms.value(nom)) + QLatin1Char(']'));
    return out;
}

QString versNoms(const QString &texte, const std::function<QString(std::int64_t)> &nomDe,
                 Noms &noms)
{
    static const QRegularExpression jeton(QStringLiteral("@\\[(\\d+)\\]"));
    QString out;
    qsizetype fin = 0;
    for (auto it = jeton.globalMatch(texte); it.hasNext();) {
        const auto m = it.next();
        bool ok = false;
        const std::int64_t id = m.captured(1).toLongLong(&ok);
        out += texte.mid(fin, m.capturedStart() - fin);
        fin = m.capturedEnd();
        const QString nom = ok && nomDe ? nomDe(id) : QString();
        if (nom.isEmpty()) {
            out += m.captured(0);
            continue;
        }
        noms.insert(nom, id);
        out += QLatin1Char('@') + nom;
    }
    return out + texte.mid(fin);
}

std::optional<QString> mentionEnCours(const QString &avantCurseur)
{
    static const QRegularExpression motif(QStringLiteral("(?:^|\\s)@([^\\s@]{0,30})$"));
    const auto m = motif.match(avantCurseur);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

QString plier(const QString &texte)
{
    static const std::pair<const char16_t *, char16_t> table[] = {
        {u"àâäáãå", u'a'}, {u"ç", u'c'},     {u"éèêë", u'e'}, {u"íìîï", u'i'},
        {u"ñ", u'n'},      {u"óòôöõ", u'o'}, {u"úùûü", u'u'}, {u"ýÿ", u'y'}};
    QString out;
    for (const QChar c : texte.toLower()) {
        if (c == u'œ') {
            out += QLatin1Char('o');
            continue;
        }
        if (c == u'æ') {
            out += QLatin1Char('a');
            continue;
        }
        QChar r = c;
        for (const auto &[depuis, vers] : table)
            if (QStringView(depuis).contains(c))
                r = QChar(vers);
        out += r;
    }
    return out;
}

std::vector<Member> suggestions(const ConvSummary &s, const QString &requete, std::int64_t moi)
{
    std::vector<Member> out;
    if (!s.key.isGroup())
        return out;
    const QString q = requete.toLower();
    if (QStringLiteral("tous").startsWith(q)) {
        Member tous;
        tous.userId = kTous;
        tous.name = QStringLiteral("tous");
        out.push_back(tous);
    }
    int n = 0;
    for (const Member &m : s.members) {
        if (n == 5)
            break;
        if (m.userId == moi || !m.name.toLower().contains(q))
            continue;
        out.push_back(m);
        ++n;
    }
    return out;
}

Insertion insererMention(const QString &texte, int curseur, const QString &nom)
{
    const QString avant = texte.left(curseur);
    const QString apres = texte.mid(curseur);
    const int i = int(avant.lastIndexOf(QLatin1Char('@')));
    if (i < 0)
        return {texte, curseur};
    return {avant.left(i) + QLatin1Char('@') + nom + QLatin1Char(' ') + apres,
            i + int(nom.size()) + 2};
}

std::vector<Json> mentionsAEnvoyer(const QString &texte, bool groupe)
{
    static const QRegularExpression jeton(QStringLiteral("@\\[(\\d+)\\]"));
    static const QRegularExpression tous(QStringLiteral("(?:^|\\s)@tous(?![\\w-])"));
    std::vector<Json> out;
    std::vector<std::int64_t> vus;
    for (auto it = jeton.globalMatch(texte); it.hasNext();) {
        bool ok = false;
        const std::int64_t id = it.next().captured(1).toLongLong(&ok);
        if (ok && std::find(vus.begin(), vus.end(), id) == vus.end()) {
            vus.push_back(id);
            out.push_back(id);
        }
    }
    if (groupe && tous.match(texte).hasMatch())
        out.push_back("tous");
    return out;
}

std::optional<QString> blocage(const ConvSummary &s, std::int64_t moi)
{
    if (s.isGeneral() && s.waitingForKey)
        return chat_texts::kAttenteCle;
    if (s.key.isGroup() && s.onlyAdminsSend) {
        const Member *m = s.member(moi);
        if (!m || !m->isAdmin())
            return s.isGeneral()
                       ? QStringLiteral("Seuls les modérateurs peuvent écrire dans le Général")
                       : QStringLiteral("Seuls les admins peuvent envoyer des messages");
    }
    return std::nullopt;
}

Entree toucheEntree(Qt::KeyboardModifiers mods, bool composition, bool repetition,
                    bool suggestionsOuvertes, bool mentionComplete)
{
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && !composition)
        return Entree::sautDeLigne;
    if ((mods & (Qt::ShiftModifier | Qt::AltModifier)) || composition)
        return Entree::laisserAuChamp;
    if (repetition)
        return Entree::avaler;
    if (suggestionsOuvertes && !mentionComplete)
        return Entree::completerMention;
    return Entree::envoyer;
}

}  // namespace brivo::chat::composer
