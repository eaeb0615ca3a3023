#include "runner/index_recherche.h"

#include "core/json/brivo_json.h"
#include "core/services/clock.h"
#include "runner/dossier_prive.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcIndex, "brivo.runner.recherche")

const char *const kSchema = R"(
CREATE TABLE IF NOT EXISTS elements(
  identifiant TEXT PRIMARY KEY NOT NULL,
  domaine TEXT NOT NULL,
  titre TEXT NOT NULL,
  sous_titre TEXT,
  mots_cles TEXT,
  lien TEXT NOT NULL,
  expire INTEGER NOT NULL);
CREATE VIRTUAL TABLE IF NOT EXISTS recherche USING fts5(
  titre, sous_titre, mots_cles, tokenize = 'unicode61 remove_diacritics 2');
)";

QByteArray utf8(const QString &s) { return s.toUtf8(); }
}  // namespace

// One connection and its statements; every failure is logged and leaves the index unchanged.
class IndexRecherche::Base final {
public:
    explicit Base(const QString &fichier)
    {
        if (fichier.isEmpty())
            return;
        if (sqlite3_open_v2(fichier.toUtf8().constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            qCWarning(lcIndex) << "index inaccessible :" << (db_ ? sqlite3_errmsg(db_) : "");
            fermer();
            return;
        }
        QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3_busy_timeout(db_, 2000);
        if (!executer(kSchema))
            fermer();
    }
    ~Base() { fermer(); }
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;

    [[nodiscard]] bool ouverte() const { return db_ != nullptr; }

    bool executer(const char *sql)
    {
        char *erreur = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &erreur) == SQLITE_OK)
            return true;
        qCWarning(lcIndex) << "index :" << erreur;
        sqlite3_free(erreur);
        return false;
    }

    // A prepared statement, finalised with the object.
    class Requete final {
    public:
        Requete(sqlite3 *db, const char *sql)
        {
            if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
                qCWarning(lcIndex) << "index :" << sqlite3_errmsg(db);
        }
        ~Requete() { sqlite3_finalize(stmt_); }
        Requete(const Requete &) = delete;
        Requete &operator=(const Requete &) = delete;

        Requete &lier(int i, const std::optional<QString> &texte)
        {
            if (!texte) {
                sqlite3_bind_null(stmt_, i);
            } else {
                const QByteArray b = utf8(*texte);
                sqlite3_bind_text(stmt_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            return *this;
        }
        Requete &lier(int i, qint64 v)
        {
            sqlite3_bind_int64(stmt_, i, v);
            return *this;
        }
        // SQLITE_ROW or SQLITE_DONE; anything else is an error.
        int pas() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
        bool executer() { return pas() == SQLITE_DONE; }
        [[nodiscard]] std::optional<QString> texte(int c) const
        {
            if (sqlite3_column_type(stmt_, c) == SQLITE_NULL)
                return std::nullopt;
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, c)),
                                     sqlite3_column_bytes(stmt_, c));
        }
        [[nodiscard]] qint64 entier(int c) const { return sqlite3_column_int64(stmt_, c); }

    private:
        sqlite3_stmt *stmt_ = nullptr;
    };

    Requete requete(const char *sql) { return Requete(db_, sql); }

    // Runs fn inside one transaction, rolled back when it fails.
    template <typename Fn>
    void transaction(Fn fn)
    {
        if (!executer("BEGIN IMMEDIATE"))
            return;
        if (fn())
            executer("COMMIT");
        else
            executer("ROLLBACK");
    }

private:
    void fermer()
    {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3 *db_ = nullptr;
};

IndexRecherche::IndexRecherche(QString fichier) : fichier_(std::move(fichier)) {}

IndexRecherche &IndexRecherche::partage()
{
    static IndexRecherche index([] {
        const QString dossier = dossierPrive(QStringLiteral("recherche"));
        return dossier.isEmpty() ? QString()
                                 : QDir(dossier).filePath(QStringLiteral("index.sqlite"));
    }());
    return index;
}

void IndexRecherche::deplacerPartage(const QString &fichier) { partage().fichier_ = fichier; }

void IndexRecherche::indexer(const std::vector<Element> &nouveaux)
{
    if (!disponible() || nouveaux.empty())
        return;
    Base base(fichier_);
    if (!base.ouverte())
        return;
    base.transaction([&base, &nouveaux]() {
        for (const Element &el : nouveaux) {
            {
                auto ancien = base.requete(
                    "DELETE FROM recherche WHERE rowid IN (SELECT rowid FROM elements WHERE "
                    "identifiant = ?1)");
                if (!ancien.lier(1, el.identifiant).executer())
                    return false;
                auto efface = base.requete("DELETE FROM elements WHERE identifiant = ?1");
                if (!efface.lier(1, el.identifiant).executer())
                    return false;
            }
            std::optional<QString> mots;
            if (el.motsCles)
                mots = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*el.motsCles))
                                             .toJson(QJsonDocument::Compact));
            auto ajout = base.requete(
                "INSERT INTO elements(identifiant, domaine, titre, sous_titre, mots_cles, lien, "
                "expire) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            ajout.lier(1, el.identifiant)
                .lier(2, el.domaine)
                .lier(3, el.titre)
                .lier(4, el.sousTitre)
                .lier(5, mots);
            ajout.lier(6, el.lien).lier(7, el.expire.toMSecsSinceEpoch());
            if (!ajout.executer())
                return false;
            auto texte = base.requete(
                "INSERT INTO recherche(rowid, titre, sous_titre, mots_cles) "
                "SELECT rowid, titre, sous_titre, ?2 FROM elements WHERE identifiant = ?1");
            if (!texte.lier(1, el.identifiant)
                     .lier(2, el.motsCles ? std::optional(el.motsCles->join(u' ')) : std::nullopt)
                     .executer())
                return false;
        }
        return true;
    });
}

void IndexRecherche::supprimerDomaines(const QStringList &domaines)
{
    if (!disponible())
        return;
    Base base(fichier_);
    if (!base.ouverte())
        return;
    base.transaction([&base, &domaines]() {
        for (const QString &d : domaines) {
            // The domain itself and every "domain." sub-domain; no LIKE, whose "_" would match
            // anything.
            const char *filtre = "domaine = ?1 OR substr(domaine, 1, length(?1) + 1) = ?1 || '.'";
            auto texte = base.requete(
                QByteArray(
                    "DELETE FROM recherche WHERE rowid IN (SELECT rowid FROM elements WHERE ")
                + filtre + ")");
            auto lignes = base.requete(QByteArray("DELETE FROM elements WHERE ") + filtre);
            if (!texte.lier(1, d).executer() || !lignes.lier(1, d).executer())
                return false;
        }
        return true;
    });
}

void IndexRecherche::toutSupprimer()
{
    if (!disponible())
        return;
    Base base(fichier_);
    if (base.ouverte())
        base.transaction(
            [&base]() { return base.executer("DELETE FROM recherche; DELETE FROM elements;"); });
}

std::vector<IndexRecherche::Element> IndexRecherche::lire(const QString &filtre,
                                                          const QString &recherche) const
{
    std::vector<Element> sortie;
    if (!disponible())
        return sortie;
    Base base(fichier_);
    if (!base.ouverte())
        return sortie;
    const QByteArray sql =
        "SELECT e.identifiant, e.domaine, e.titre, e.sous_titre, e.mots_cles, e.lien, e.expire "
        "FROM elements e "
        + filtre.toUtf8() + " ORDER BY e.rowid";
    auto r = base.requete(sql.constData());
    r.lier(1, Clock::instance().now().toMSecsSinceEpoch());
    if (!recherche.isEmpty())
        r.lier(2, recherche);
    int etat = SQLITE_ROW;
    while ((etat = r.pas()) == SQLITE_ROW) {
        Element el;
        el.identifiant = r.texte(0).value_or(QString());
        el.domaine = r.texte(1).value_or(QString());
        el.titre = r.texte(2).value_or(QString());
        el.sousTitre = r.texte(3);
        if (const auto mots = r.texte(4)) {
            QStringList liste;
            const Json tableau = parseJson(mots->toUtf8()).value_or(Json());
            if (tableau.is_array())
                for (const Json &m : tableau)
                    liste << (m.is_string() ? qs(m.get<std::string>()) : QString());
            el.motsCles = liste;
        }
        el.lien = r.texte(5).value_or(QString());
        el.expire = QDateTime::fromMSecsSinceEpoch(r.entier(6), Qt::UTC);
        sortie.push_back(std::move(el));
    }
    if (etat != SQLITE_DONE)
        qCWarning(lcIndex) << "lecture de l’index interrompue";
    return sortie;
}

std::vector<IndexRecherche::Element> IndexRecherche::elements() const
{
    return lire(QStringLiteral("WHERE e.expire > ?1"), QString());
}

std::vector<IndexRecherche::Element> IndexRecherche::chercher(const QString &texte) const
{
    // Each word becomes a quoted prefix term: the user's text is never read as query syntax.
    QStringList termes;
    static const QRegularExpression mots(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto it = mots.globalMatch(texte); it.hasNext();)
        termes << u'"' + it.next().captured(0) + QStringLiteral("\"*");
    if (termes.isEmpty())
        return {};
    return lire(
        QStringLiteral(
            "JOIN recherche r ON r.rowid = e.rowid WHERE e.expire > ?1 AND recherche MATCH ?2"),
        termes.join(u' '));
}

}  // namespace brivo::runner
