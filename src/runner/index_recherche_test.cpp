#include "runner/index_recherche.h"

#include "core/services/clock.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

QStringList titres(const std::vector<IndexRecherche::Element> &elements)
{
    QStringList t;
    for (const auto &e : elements)
        t << e.titre;
    return t;
}

TEST(IndexRecherche, FullTextQueriesPrefixesDomainsAndExpiry)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("index.sqlite"));
    IndexRecherche index(fichier);
    const QDateTime expire = horloge.now().addDays(30);
    const auto el = [&expire](const char *id, const char *domaine, const char *titre,
                              QStringList mots) {
        return IndexRecherche::Element{QString::fromUtf8(id),
                                       QString::fromUtf8(domaine),
                                       QString::fromUtf8(titre),
                                       QStringLiteral("Devis · Brun SARL"),
                                       std::move(mots),
                                       QString::fromUtf8(id),
                                       expire};
    };
    index.indexer({el("a#brivo.x_fr.u1", "brivo.x_fr.u1", "Devis D-12 cuisine", {"devis"}),
                   el("b#brivo.x_fr.u2", "brivo.x_fr.u2", "Relancer Léa", {"tâche", "kanban"}),
                   el("c#brivo.xyfr", "brivo.xyfr", "Facture \"spéciale\" OR NEAR", {"facture"})});

    EXPECT_EQ(titres(index.chercher(QStringLiteral("lea"))), QStringList{"Relancer Léa"});
    EXPECT_EQ(titres(index.chercher(QStringLiteral("TACH"))), QStringList{"Relancer Léa"});
    EXPECT_EQ(titres(index.chercher(QStringLiteral("brun cuis"))),
              (QStringList{"Devis D-12 cuisine"}));
    // The user's text is never query syntax.
    EXPECT_EQ(titres(index.chercher(QStringLiteral("\"spéciale\" OR"))),
              QStringList{"Facture \"spéciale\" OR NEAR"});
    EXPECT_TRUE(index.chercher(QStringLiteral("NEAR(")).size() == 1u);
    EXPECT_TRUE(index.chercher(QStringLiteral("*")).empty());

    // Reindexing an identifier replaces it and moves it last.
    index.indexer({el("a#brivo.x_fr.u1", "brivo.x_fr.u1", "Devis D-12 salle de bain", {"devis"})});
    EXPECT_EQ(titres(index.elements()).last(), QStringLiteral("Devis D-12 salle de bain"));
    EXPECT_TRUE(index.chercher(QStringLiteral("cuisine")).empty());

    // The file is a real SQLite full-text database.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {fichier, QStringLiteral(
                               "SELECT count(*) FROM recherche WHERE recherche MATCH 'relancer'")});
    ASSERT_TRUE(sqlite.waitForFinished(30000)) << "sqlite3 is missing";
    EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), QByteArray("1"));

    // "_" of a domain is no wildcard: brivo.xyfr stays when brivo.x_fr goes.
    index.supprimerDomaines({QStringLiteral("brivo.x_fr")});
    EXPECT_EQ(titres(index.elements()), QStringList{"Facture \"spéciale\" OR NEAR"});
    horloge.advance(qint64(30) * 24 * 3600 * 1000);
    EXPECT_TRUE(index.chercher(QStringLiteral("facture")).empty());
    Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace brivo::runner
