#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brivo::runner {

// The application's own index of searchable items: an SQLite database with a full-text table
// in a private folder; items replaced by identifier, deleted by domain (with its sub-domains)
// and expiring.
class IndexRecherche final {
public:
    struct Element {
        QString identifiant;  // link, "#", domain
        QString domaine;
        QString titre;
        std::optional<QString> sousTitre;
        std::optional<QStringList> motsCles;
        QString lien;
        QDateTime expire;
    };

    // fichier empty: the index is unavailable and every operation does nothing.
    explicit IndexRecherche(QString fichier);
    // The process-wide index, in the private folder "recherche".
    static IndexRecherche &partage();
    // Moves the process-wide index to another file (tests running side by side).
    static void deplacerPartage(const QString &fichier);

    [[nodiscard]] bool disponible() const { return !fichier_.isEmpty(); }
    void indexer(const std::vector<Element> &elements);
    // Deletes the items of these domains and of their sub-domains.
    void supprimerDomaines(const QStringList &domaines);
    void toutSupprimer();
    // Items not yet expired, in order of indexing.
    [[nodiscard]] std::vector<Element> elements() const;
    // Items not yet expired whose title, subtitle or keywords hold words beginning with each
    // word of texte (case and accents ignored), in order of indexing.
    [[nodiscard]] std::vector<Element> chercher(const QString &texte) const;

private:
    class Base;
    [[nodiscard]] std::vector<Element> lire(const QString &requete, const QString &recherche) const;

    QString fichier_;
};

}  // namespace brivo::runner
