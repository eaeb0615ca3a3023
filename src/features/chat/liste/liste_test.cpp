#include "features/chat/liste/liste_regles.h"

#include <gtest/gtest.h>

namespace brivo::chat::liste {
namespace {

SummaryPtr conv(ConvKey key, QString titre, std::optional<std::int64_t> heureMs,
                std::function<void(ConvSummary &)> regler = {})
{
    auto s = std::make_shared<ConvSummary>(key, std::move(titre));
    if (heureMs)
        s->lastMessageTime = ChatTime::fromMs(*heureMs);
    if (regler)
        regler(*s);
    return s;
}

QStringList titres(const std::vector<SummaryPtr> &v)
{
    QStringList out;
    for (const auto &s : v)
        out << s->title;
    return out;
}

TEST(ListeRegles, ListTimeCountsCalendarDays)
{
    const QDateTime maintenant(QDate(2026, 12, 18), QTime(0, 30));
    struct Cas {
        const char *nom;
        QDateTime t;
        QString attendu;
    };
    const Cas cas[] = {
        {"today", QDateTime(QDate(2026, 12, 18), QTime(0, 5)), "00:05"},
        // Forty minutes ago but on the day before: a calendar day, not a 24-hour period.
        {"yesterday late", QDateTime(QDate(2026, 12, 17), QTime(23, 50)), "Hier"},
        {"two days", QDateTime(QDate(2026, 12, 16), QTime(8, 0)), "mercredi"},
        {"six days", QDateTime(QDate(2026, 12, 12), QTime(8, 0)), "samedi"},
        {"seven days", QDateTime(QDate(2026, 12, 11), QTime(8, 0)), "11/12/26"},
        {"future", QDateTime(QDate(2026, 12, 20), QTime(8, 0)), "dimanche"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(heureListe(c.t, maintenant), c.attendu) << c.nom;
}

TEST(ListeRegles, BadgeSubtitleAndLayoutSizes)
{
    EXPECT_EQ(texteBadge(99), "99");
    EXPECT_EQ(texteBadge(100), "99+");
    EXPECT_EQ(sousTitreNonLues(0), "");
    EXPECT_EQ(sousTitreNonLues(1), "1 non lue");
    EXPECT_EQ(sousTitreNonLues(2), "2 non lues");
    EXPECT_EQ(largeurColonne(1000), 380);
    EXPECT_EQ(largeurColonne(700), 320);
    EXPECT_EQ(largeurColonne(1500), 420);
    EXPECT_FALSE(estLarge(1200, 650, false));
    EXPECT_FALSE(estLarge(1000, 1000, false));
    EXPECT_TRUE(estLarge(1200, 1200, false));
    EXPECT_FALSE(estLarge(1400, 1400, true));
}

TEST(ListeRegles, RowsFollowPinsTimesFiltersAndSearch)
{
    const auto epinglee = conv(ConvKey::dm(1), "Ancienne épinglée", 1000,
                               [](ConvSummary &s) { s.pinnedAt = ChatTime::fromMs(5); });
    const auto recente = conv(ConvKey::dm(2), "Récente", 9000, [](ConvSummary &s) {
        s.unreadCount = 3;
        s.email = "recente@brivo.fr";
    });
    const auto groupe = conv(ConvKey::group(3), "Groupe sans message", std::nullopt,
                             [](ConvSummary &s) { s.favorite = true; });
    const auto muette = conv(ConvKey::dm(4), "Sans message", std::nullopt);
    const auto brouillon = conv(ConvKey::dm(5), "Brouillon seul", std::nullopt,
                                [](ConvSummary &s) { s.draft = QStringLiteral("salut"); });
    const auto marquee =
        conv(ConvKey::dm(6), "Marquée", 5000, [](ConvSummary &s) { s.markedUnread = true; });
    const auto archivee =
        conv(ConvKey::dm(7), "Archivée récente", 9500, [](ConvSummary &s) { s.archived = true; });
    const std::vector<SummaryPtr> courantes{epinglee, recente, groupe, muette, brouillon, marquee};
    const std::vector<SummaryPtr> archivees{archivee};

    struct Cas {
        const char *nom;
        Filtre filtre;
        QString recherche;
        QStringList attendu;
    };
    const Cas cas[] = {
        // Pinned first; then newest first, rows without a time last (epoch).
        {"all",
         Filtre::tous,
         "",
         {"Ancienne épinglée", "Récente", "Marquée", "Groupe sans message", "Brouillon seul"}},
        {"unread", Filtre::nonLus, "", {"Récente", "Marquée"}},
        {"favourites", Filtre::favoris, "", {"Groupe sans message"}},
        {"groups", Filtre::groupes, "", {"Groupe sans message"}},
        {"at work shows no conversation", Filtre::travail, "", {}},
        // A search reaches archived conversations and e-mails, whatever the filter.
        {"search", Filtre::groupes, "  RÉC ", {"Archivée récente", "Récente"}},
        {"search by e-mail", Filtre::tous, "recente@", {"Récente"}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(titres(lignesListe(courantes, archivees, c.filtre, c.recherche).lignes),
                  c.attendu)
            << c.nom;
}

TEST(ListeRegles, KeyboardStepSkipsConversationsWithoutKeyAndStopsAtEnds)
{
    const auto a = conv(ConvKey::dm(1), "A", 3);
    const auto sansCle = conv(ConvKey::dm(2), "B", 2, [](ConvSummary &s) { s.hasCrypto = false; });
    const auto g = conv(ConvKey::group(3), "C", 1);
    const std::vector<SummaryPtr> v{a, sansCle, g};
    EXPECT_EQ(pas(v, std::nullopt, 1), ConvKey::dm(1));
    EXPECT_EQ(pas(v, std::nullopt, -1), ConvKey::dm(1));
    EXPECT_EQ(pas(v, ConvKey::dm(1), 1), ConvKey::group(3));
    EXPECT_EQ(pas(v, ConvKey::group(3), 1), std::nullopt);
    EXPECT_EQ(pas(v, ConvKey::dm(1), -1), std::nullopt);
    EXPECT_EQ(pas({sansCle}, std::nullopt, 1), std::nullopt);
}

TEST(ListeRegles, PreviewCases)
{
    const auto noms = [](std::int64_t id) {
        return id == 7 ? QStringLiteral("Léa Martin") : QStringLiteral("Paul Durand");
    };
    auto message = [](std::int64_t expediteur, QString kind, bool supprime) {
        auto m = std::make_shared<Msg>(ConvKey::group(1), 10, expediteur, ChatTime::fromMs(1));
        m->kind = std::move(kind);
        if (supprime)
            m->deletedAt = ChatTime::fromMs(2);
        return m;
    };
    struct Cas {
        const char *nom;
        std::function<void(ConvSummary &)> regler;
        Apercu::Sorte sorte;
        QString debut;
        bool coches;
        bool italique;
    };
    const Cas cas[] = {
        {"typing beats draft",
         [](ConvSummary &s) {
             s.typing.insert(7, QStringLiteral("typing"));
             s.draft = QStringLiteral("x");
         },
         Apercu::Sorte::saisie, "Léa écrit…", false, false},
        {"two recording",
         [](ConvSummary &s) {
             s.typing.insert(7, QStringLiteral("recording"));
             s.typing.insert(8, QStringLiteral("recording"));
         },
         Apercu::Sorte::saisie, "2 personnes enregistrent…", false, false},
        {"draft over three lines on one",
         [](ConvSummary &s) { s.draft = QStringLiteral("un\ndeux\r\ntrois"); },
         Apercu::Sorte::brouillon, "un deux trois", false, false},
        {"blank draft hidden, group count",
         [](ConvSummary &s) {
             s.draft = QStringLiteral("   ");
             s.memberCount = 4;
         },
         Apercu::Sorte::vide, "4 membres", false, false},
        {"mine: ticks, no prefix",
         [&](ConvSummary &s) { s.lastMessage = message(1, "user", false); }, Apercu::Sorte::message,
         "", true, false},
        {"other in group: first name",
         [&](ConvSummary &s) { s.lastMessage = message(7, "user", false); }, Apercu::Sorte::message,
         "Léa : ", false, false},
        {"system: no prefix", [&](ConvSummary &s) { s.lastMessage = message(7, "system", false); },
         Apercu::Sorte::message, "", false, false},
        {"mine deleted: italic, no ticks",
         [&](ConvSummary &s) { s.lastMessage = message(1, "user", true); }, Apercu::Sorte::message,
         "", false, true},
    };
    for (const Cas &c : cas) {
        ConvSummary s(ConvKey::group(1), QStringLiteral("Équipe"));
        c.regler(s);
        const Apercu a = apercu(s, 1, noms);
        EXPECT_EQ(a.sorte, c.sorte) << c.nom;
        EXPECT_TRUE(a.texte.startsWith(c.debut)) << c.nom << " " << a.texte.toStdString();
        EXPECT_EQ(a.coches, c.coches) << c.nom;
        EXPECT_EQ(a.italique, c.italique) << c.nom;
    }
    ConvSummary direct(ConvKey::dm(2), QStringLiteral("Paul"));
    direct.hasCrypto = false;
    EXPECT_EQ(apercu(direct, 1, noms).texte, "Clé de chiffrement non configurée");
}

}  // namespace
}  // namespace brivo::chat::liste

namespace brivo::chat::liste {
namespace {

TEST(ListeRegles, RowActionsFollowTheConversationState)
{
    ConvSummary s(ConvKey::dm(1), QStringLiteral("Léa"));
    s.pinnedAt = ChatTime::fromMs(1);
    s.markedUnread = true;
    QStringList libelles;
    for (const ActionLigne &a : actionsLigne(s))
        libelles << a.libelle;
    EXPECT_EQ(libelles,
              (QStringList{"Désépingler", "Ajouter aux favoris", "Marquer comme lu", "Archiver"}));
    EXPECT_EQ(etatPour(s, "pin"), (Json{{"pinned", false}}));
    EXPECT_EQ(etatPour(s, "fav"), (Json{{"favorite", true}}));
    EXPECT_EQ(etatPour(s, "unread"), std::nullopt);  // unread: marked read instead
    s.markedUnread = false;
    EXPECT_EQ(etatPour(s, "unread"), (Json{{"marked_unread", true}}));
    EXPECT_EQ(etatPour(s, "archive"), (Json{{"archived", true}}));
}

}  // namespace
}  // namespace brivo::chat::liste
