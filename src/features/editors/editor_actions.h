#pragma once

// The sheets and the screen through which a user creates, renames, shares, moves and deletes
// a collaborative document.

#include "features/editors/editors_models.h"

#include <QSet>
#include <QWidget>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace brivo {
class BrivoButton;
class BrivoField;
}  // namespace brivo

namespace brivo::editors {

namespace textes_actions {
inline const QString kChiffrementEchoue =
    QStringLiteral("Le chiffrement a échoué : ouvre à nouveau ta clé de chiffrement.");
inline const QString kTitreVide = QStringLiteral("Le titre ne peut pas être vide.");
}  // namespace textes_actions

struct EditorActionResult {
    std::optional<EditorItem> item;
    bool supprime = false;
    bool recharger = false;
};

// A user is signed in and is a superuser or has the staff permission "drive".
[[nodiscard]] bool peutRangerDansLeDrive();

// The action sheet's subtitle ("Document · à toi", "Document · partagé par Julien (lecture
// seule)") and its rows, in order.
[[nodiscard]] QString sousTitreActions(const EditorItem &item);
struct LigneAction {
    QString code;  // "ouvrir", "renommer", "partager", "deplacer", "supprimer"
    QString libelle;
    QString aide;
    bool danger = false;
};
[[nodiscard]] std::vector<LigneAction> lignesActions(const EditorItem &item);

QCoro::Task<std::optional<EditorActionResult>> showEditorActions(QWidget *context, EditorItem item);
QCoro::Task<std::optional<EditorItem>> showCreateEditorSheet(
    QWidget *context, std::optional<EditorKind> preselection, std::vector<EditorKind> offerts,
    std::optional<QString> dossier = std::nullopt);
QCoro::Task<std::optional<EditorItem>> showRenameEditorSheet(QWidget *context, EditorItem item);
QCoro::Task<bool> deplacerEditorItem(QWidget *context, EditorItem item);
// Deletes with an "Annuler" toast that restores; true when deleted.
QCoro::Task<bool> supprimerEditorItem(QWidget *context, EditorItem item);

// The create and rename forms, as their sheets show them.
class FormulaireTitre final : public QWidget {
    Q_OBJECT
public:
    // Create form when item is none (kinds offered), else rename form.
    FormulaireTitre(std::optional<EditorItem> item, std::vector<EditorKind> offerts,
                    std::optional<EditorKind> preselection, std::optional<QString> dossier,
                    QWidget *parent = nullptr);
    void setTitre(const QString &titre);
    void choisir(EditorKind kind);
    [[nodiscard]] EditorKind choisi() const { return choisi_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    // Creates or renames; the result is announced by termine().
    void valider();

signals:
    void termine(const brivo::editors::EditorItem &item);

private:
    QCoro::Task<void> executer(QString titre);
    void maj();

    std::optional<EditorItem> item_;
    std::vector<EditorKind> offerts_;
    std::optional<QString> dossier_;
    EditorKind choisi_ = EditorKind::docs;
    QString titre_;
    bool occupe_ = false;
    std::optional<QString> erreur_;
    QVBoxLayout *layout_ = nullptr;
    QWidget *tuiles_ = nullptr;
    QWidget *alerte_ = nullptr;
    BrivoButton *bouton_ = nullptr;
    BrivoField *champ_ = nullptr;
};

// The access screen of a document: current shares, colleagues to add.
class EditorShareScreen final : public QWidget {
    Q_OBJECT
public:
    explicit EditorShareScreen(EditorItem item, QWidget *parent = nullptr);
    void charger();
    void setRecherche(const QString &texte);
    // The candidates shown for the current search (not already sharing).
    [[nodiscard]] std::vector<Json> candidatsVisibles() const;
    [[nodiscard]] bool chargement() const { return chargement_; }
    [[nodiscard]] QString texteVide() const;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> ajouter(Json candidat);
    QCoro::Task<void> retirer(Json partage, QWidget *ancre);
    void maj();
    void majCandidats();

    EditorItem item_;
    Json partages_ = Json::array();
    Json candidats_ = Json::array();
    bool chargement_ = true;
    std::optional<QString> erreur_;
    QString recherche_;
    QSet<std::int64_t> enAjout_;
    QVBoxLayout *contenu_ = nullptr;
    QVBoxLayout *listeCandidats_ = nullptr;
};

}  // namespace brivo::editors
