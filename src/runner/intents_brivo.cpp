#include "runner/intents_brivo.h"

#include "runner/brivo_liens.h"

#include <QLocale>
#include <QMap>

namespace brivo::runner {

namespace {
QString dateRendezvous(const QDateTime &debut, const QDateTime &maintenant)
{
    const QLocale fr(QLocale::French, QLocale::France);
    const QDateTime l = debut.toLocalTime();
    if (l.date() == maintenant.toLocalTime().date())
        return QStringLiteral("aujourd’hui à ") + l.toString(QStringLiteral("HH'h'mm"));
    return fr.toString(l, QStringLiteral("dddd d MMMM 'à' HH'h'mm"));
}
}  // namespace

QString ReponsesBrivo::reponse(ElementAConsulter quoi, const std::optional<BrivoInstantane> &s,
                               const QDateTime &maintenant)
{
    if (!s)
        return QStringLiteral(
            "Ouvre Brivo DAV une première fois : je pourrai ensuite te répondre.");
    switch (quoi) {
    case ElementAConsulter::journee: {
        if (!s->journee)
            return QStringLiteral("Ouvre Ma journée dans Brivo DAV pour que je la connaisse.");
        if (s->journee->items.empty())
            return QStringLiteral("Rien d’urgent aujourd’hui.");
        QStringList titres;
        for (std::size_t i = 0; i < s->journee->items.size() && i < 3; ++i)
            titres << s->journee->items[i].titre;
        const QString l = titres.join(QStringLiteral(" ; "));
        if (s->journee->total < 2)
            return QStringLiteral("Une chose à faire : ") + l + QLatin1Char('.');
        return QString::number(s->journee->total) + QStringLiteral(" choses à faire. D’abord : ")
               + l + QLatin1Char('.');
    }
    case ElementAConsulter::rendezvous: {
        const std::vector<BrivoInstantane::Rendezvous> r =
            s->agenda ? s->prochains(maintenant) : std::vector<BrivoInstantane::Rendezvous>{};
        if (r.empty())
            return QStringLiteral("Rien de prévu pour l’instant.");
        const BrivoInstantane::Rendezvous &p = r.front();
        if (p.enCours.value_or(false))
            return QStringLiteral("« ") + p.titre + QStringLiteral(" » est en cours.");
        const QString debut = p.debut ? [&] {
            const std::optional<QDateTime> d = BrivoInstantane::lireDate(*p.debut);
            return d ? dateRendezvous(*d, maintenant) : QString();
        }()
                                      : QString();
        return QStringLiteral("Ton prochain rendez-vous : « ") + p.titre + QStringLiteral(" », ")
               + (!debut.isEmpty() ? debut : p.jour.value_or(QStringLiteral("bientôt")))
               + QLatin1Char('.');
    }
    case ElementAConsulter::impayees: {
        if (!s->gerant)
            return QStringLiteral("Les chiffres de l’entreprise sont réservés au responsable.");
        if (s->chiffres)
            for (const BrivoInstantane::Chiffre &c : *s->chiffres)
                if (c.cle == QLatin1String("factures_echues"))
                    return (QStringLiteral("Factures en retard : ") + c.valeur
                            + QStringLiteral(". ") + c.contexte.value_or(QString()))
                        .trimmed();
        return QStringLiteral(
            "Je n’ai pas les factures en retard : ouvre Ma journée dans Brivo DAV.");
    }
    case ElementAConsulter::stock: break;
    }
    return QStringLiteral("Pour le stock, dis « Ouvrir le stock d’un produit dans Brivo DAV ».");
}

std::optional<IntentsBrivo::Demande> IntentsBrivo::lire(const QStringList &a)
{
    const auto valeur = [&a](const char *option) -> std::optional<QString> {
        const qsizetype i = a.indexOf(QString::fromLatin1(option));
        if (i < 0)
            return std::nullopt;
        return (i + 1 < a.size() && !a[i + 1].startsWith(QLatin1String("--"))) ? a[i + 1]
                                                                               : QString();
    };
    const QString texte = valeur("--texte").value_or(QString());
    Demande d;
    if (const std::optional<QString> quoi = valeur("--creer")) {
        if (!kACreer.contains(*quoi))
            return Demande{{}, {}, true};
        d.lien = BrivoLiens::action(QStringLiteral("creer"), {{"quoi", *quoi}, {"texte", texte}});
    } else if (const std::optional<QString> question = valeur("--sivane")) {
        d.lien = BrivoLiens::action(QStringLiteral("sivane"), {{"question", *question}});
    } else if (const std::optional<QString> a_ = valeur("--message")) {
        d.lien = BrivoLiens::action(QStringLiteral("message"), {{"a", *a_}, {"texte", texte}});
    } else if (const std::optional<QString> quoi = valeur("--ouvrir")) {
        if (!kAConsulter.contains(*quoi))
            return Demande{{}, {}, true};
        d.lien = BrivoLiens::action(
            QStringLiteral("consulter"),
            {{"quoi", *quoi}, {"texte", valeur("--produit").value_or(QString())}});
    } else if (const std::optional<QString> quoi = valeur("--consulter")) {
        const qsizetype i = kAConsulter.indexOf(*quoi);
        if (i < 0)
            return Demande{{}, {}, true};
        d.consulter = ElementAConsulter(i);
    } else {
        return std::nullopt;
    }
    return d;
}

}  // namespace brivo::runner
