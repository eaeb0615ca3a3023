#include "features/chat/liste/liste_regles.h"

#include "features/chat/core/content.h"

#include <QLocale>

#include <algorithm>

namespace brivo::chat::liste {

std::vector<OngletFiltre> ongletsFiltres(bool avecTravail)
{
    std::vector<OngletFiltre> out{{Filtre::tous, QStringLiteral("Toutes")},
                                  {Filtre::nonLus, QStringLiteral("Non lues")},
                                  {Filtre::favoris, QStringLiteral("Favoris")},
                                  {Filtre::groupes, QStringLiteral("Groupes")}};
    if (avecTravail)
        out.push_back({Filtre::travail, QStringLiteral("Au travail")});
    return out;
}

bool nonLu(const ConvSummary &s) { return s.unreadCount >= 1 || s.markedUnread; }

namespace {

bool garde(const ConvSummary &s, Filtre f)
{
    switch (f) {
    case Filtre::tous: return true;
    case Filtre::nonLus: return nonLu(s);
    case Filtre::favoris: return s.favorite;
    case Filtre::groupes: return s.key.isGroup();
    case Filtre::travail: return false;
    }
    return false;
}

bool correspond(const ConvSummary &s, const QString &q)
{
    return s.title.toLower().contains(q) || s.email.toLower().contains(q);
}

bool aBrouillon(const ConvSummary &s) { return s.draft && !s.draft->trimmed().isEmpty(); }

// The time of a row in the rest part; a missing time counts as the epoch.
std::int64_t tempsRang(const ConvSummary &s)
{
    return s.lastMessageTime ? s.lastMessageTime->us : 0;
}

}  // namespace

Lignes lignesListe(const std::vector<SummaryPtr> &courantes,
                   const std::vector<SummaryPtr> &archivees, Filtre filtre,
                   const QString &recherche)
{
    const QString q = recherche.trimmed().toLower();
    Lignes out;
    auto ajouter = [&](const std::vector<SummaryPtr> &source, bool cherche) {
        for (const SummaryPtr &s : source) {
            if (!s || s->isGeneral())
                continue;
            if (cherche) {
                if (correspond(*s, q))
                    out.visibles.push_back(s);
            } else if ((s->key.isGroup() || s->lastMessageTime || aBrouillon(*s))
                       && garde(*s, filtre)) {
                out.visibles.push_back(s);
            }
        }
    };
    const bool cherche = !q.isEmpty();
    ajouter(courantes, cherche);
    if (cherche)
        ajouter(archivees, true);

    if (filtre == Filtre::travail && !cherche)
        return out;
    std::vector<SummaryPtr> reste;
    for (const SummaryPtr &s : out.visibles)
        (s->pinnedAt ? out.lignes : reste).push_back(s);
    std::stable_sort(reste.begin(), reste.end(), [](const SummaryPtr &a, const SummaryPtr &b) {
        return tempsRang(*a) > tempsRang(*b);
    });
    out.lignes.insert(out.lignes.end(), reste.begin(), reste.end());
    return out;
}

QString heureListe(const QDateTime &t, const QDateTime &maintenant)
{
    const QLocale fr(QLocale::French, QLocale::France);
    const qint64 d = t.date().daysTo(maintenant.date());
    if (d == 0)
        return fr.toString(t.time(), QStringLiteral("HH:mm"));
    if (d == 1)
        return QStringLiteral("Hier");
    if (d < 7)
        return fr.toString(t.date(), QStringLiteral("dddd"));
    return fr.toString(t.date(), QStringLiteral("dd/MM/yy"));
}

QString texteBadge(std::int64_t nonLus)
{
    return nonLus >= 100 ? QStringLiteral("99+") : QString::number(nonLus);
}

QString sousTitreNonLues(int n)
{
    if (n <= 0)
        return {};
    return QString::number(n) + QStringLiteral(" non lue") + (n >= 2 ? QStringLiteral("s") : "");
}

int nonLuesHorsArchives(const std::vector<SummaryPtr> &conversations)
{
    return int(std::count_if(conversations.begin(), conversations.end(),
                             [](const SummaryPtr &s) { return s && !s->archived && nonLu(*s); }));
}

bool estLarge(int largeurFenetre, int largeurVue, bool archivees)
{
    return !archivees && largeurFenetre > kLargeurFenetreLarge && largeurVue >= kLargeurVueLarge;
}

int largeurColonne(int largeurVue) { return std::clamp(int(largeurVue * 0.38), 320, 420); }

std::optional<ConvKey> pas(const std::vector<SummaryPtr> &visibles, std::optional<ConvKey> courante,
                           int sens)
{
    std::vector<ConvKey> cles;
    for (const SummaryPtr &s : visibles)
        if (s->key.isGroup() || s->hasCrypto)
            cles.push_back(s->key);
    if (cles.empty())
        return std::nullopt;
    int index = -1;
    if (courante) {
        auto it = std::find(cles.begin(), cles.end(), *courante);
        if (it != cles.end())
            index = int(it - cles.begin());
    }
    const int nouveau = std::clamp(index + sens, 0, int(cles.size()) - 1);
    if (nouveau == index)
        return std::nullopt;
    return cles[std::size_t(nouveau)];
}

namespace {

QString premierMot(const QString &nom)
{
    return nom.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0, nom);
}

QString ligneSaisie(const ConvSummary &s, const std::function<QString(std::int64_t)> &nomDe)
{
    const bool vocal = std::all_of(s.typing.begin(), s.typing.end(), [](const QString &a) {
        return a == QLatin1String("recording");
    });
    if (!s.key.isGroup())
        return vocal ? QStringLiteral("enregistre un vocal…") : QStringLiteral("écrit…");
    if (s.typing.size() == 1) {
        const QString nom = nomDe ? premierMot(nomDe(s.typing.firstKey())) : QString();
        return nom + (vocal ? QStringLiteral(" enregistre un vocal…") : QStringLiteral(" écrit…"));
    }
    return QString::number(s.typing.size()) + QStringLiteral(" personnes ")
           + (vocal ? QStringLiteral("enregistrent…") : QStringLiteral("écrivent…"));
}

}  // namespace

Apercu apercu(const ConvSummary &s, std::int64_t moi,
              const std::function<QString(std::int64_t)> &nomDe)
{
    if (!s.typing.isEmpty())
        return {Apercu::Sorte::saisie, ligneSaisie(s, nomDe)};
    if (aBrouillon(s)) {
        QString d = *s.draft;
        d.replace(QLatin1String("\r\n"), QLatin1String(" "));
        d.replace(QLatin1Char('\n'), QLatin1Char(' '));
        d.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return {Apercu::Sorte::brouillon, d};
    }
    if (!s.lastMessage) {
        if (s.key.isGroup())
            return {Apercu::Sorte::vide,
                    QString::number(s.memberCount) + QStringLiteral(" membres")};
        return {Apercu::Sorte::vide,
                s.hasCrypto ? s.email : QStringLiteral("Clé de chiffrement non configurée")};
    }
    const Msg &m = *s.lastMessage;
    const bool mien = m.senderId == moi;
    const bool utilisateur = m.kind == QLatin1String("user");
    QString prefixe;
    if (!mien && s.key.isGroup() && utilisateur && nomDe)
        prefixe = premierMot(nomDe(m.senderId)) + QStringLiteral(" : ");
    QString texte = m.content ? previewOfContent(*m.content).value_or(QString()) : QString();
    texte.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Apercu a{Apercu::Sorte::message, prefixe + texte};
    a.coches = mien && utilisateur && !m.deletedAt;
    a.italique = m.deletedAt.has_value();
    return a;
}

std::vector<ActionLigne> actionsLigne(const ConvSummary &s)
{
    return {{QStringLiteral("pin"),
             s.pinnedAt ? QStringLiteral("Désépingler") : QStringLiteral("Épingler")},
            {QStringLiteral("fav"), s.favorite ? QStringLiteral("Retirer des favoris")
                                               : QStringLiteral("Ajouter aux favoris")},
            {QStringLiteral("unread"), nonLu(s) ? QStringLiteral("Marquer comme lu")
                                                : QStringLiteral("Marquer comme non lu")},
            {QStringLiteral("archive"),
             s.archived ? QStringLiteral("Désarchiver") : QStringLiteral("Archiver")}};
}

std::optional<Json> etatPour(const ConvSummary &s, const QString &code)
{
    if (code == QLatin1String("pin"))
        return Json{{"pinned", !s.pinnedAt.has_value()}};
    if (code == QLatin1String("fav"))
        return Json{{"favorite", !s.favorite}};
    if (code == QLatin1String("unread") && !nonLu(s))
        return Json{{"marked_unread", true}};
    if (code == QLatin1String("archive"))
        return Json{{"archived", !s.archived}};
    return std::nullopt;
}

}  // namespace brivo::chat::liste
