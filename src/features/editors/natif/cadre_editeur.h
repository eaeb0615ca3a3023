#pragma once

// The one screen that hosts every collaborative document: it opens the document's key,
// creates the document and its collaboration session, shows the title with the live state,
// the people present, undo and redo and a menu, and plugs in the kind's editor.

#include "core/json/brivo_json.h"
#include "features/editors/editors_models.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QStackedWidget;
class QHBoxLayout;

namespace brivo {
class YDoc;
class BrivoTextLabel;
class BrivoBoutonBarre;
class BrivoPage;
}  // namespace brivo

namespace brivo::editors {

class SessionCollab;
struct Collaborateur;

namespace textes_cadre {
inline const QString kCleNeSOuvrePas =
    QStringLiteral("La clé de ce document ne s’ouvre pas avec ta clé actuelle.");
inline const QString kVerrouille = QStringLiteral(
    "Pour les ouvrir, tape ton mot de passe de chiffrement : celui que tu as choisi pour "
    "protéger tes fichiers, différent de ton mot de passe de connexion.");
inline const QString kPlusAcces = QStringLiteral("Tu n’as plus accès à ce document.");
inline const QString kNExistePlus =
    QStringLiteral("Ce document n’existe plus, ou il ne t’est plus partagé.");
inline const QString kTropNombreux =
    QStringLiteral("Trop de personnes travaillent déjà sur ce document. Réessaie dans un moment.");
inline const QString kHorsLigne =
    QStringLiteral("Hors ligne — tes modifications partiront à la reconnexion");
inline const QString kBientot = QStringLiteral("Bientôt dans l’app");
}  // namespace textes_cadre

// What an editor receives from the frame, once per opening.
class ContexteEditeur final : public QObject {
    Q_OBJECT
public:
    ContexteEditeur(YDoc *doc, EditorItem item, SessionCollab *session, bool peutEcrire,
                    Json utilisateur, QObject *parent = nullptr);

    YDoc *const doc;
    EditorItem item;
    SessionCollab *const session;
    const bool peutEcrire;
    const Json utilisateur;
    [[nodiscard]] int revision() const { return revision_; }
    void avancerRevision();

signals:
    void revisionChange(int revision);

private:
    int revision_ = 0;
};

struct ActionEditeur {
    QString libelle;
    QString icone;  // glyph path data
    std::function<void()> action;
};

// The interface of every editor hosted by the frame.
class EditeurNatif {
public:
    virtual ~EditeurNatif() = default;
    [[nodiscard]] virtual QWidget *construire(QWidget *contexte, ContexteEditeur &ctx) = 0;
    [[nodiscard]] virtual std::vector<QWidget *> barre(QWidget *, ContexteEditeur &) { return {}; }
    [[nodiscard]] virtual std::vector<ActionEditeur> actions(QWidget *, ContexteEditeur &)
    {
        return {};
    }
    virtual void synchronise(ContexteEditeur &) {}
    [[nodiscard]] virtual std::optional<Json> presence(ContexteEditeur &) { return std::nullopt; }
    virtual void liberer() {}
};

// The local user's presence map {"id", "name", "email", "color"}.
[[nodiscard]] Json utilisateurPresence();
// The undo roots of a kind ("xml:default", "map:meta", …).
[[nodiscard]] QStringList racinesAnnulation(EditorKind kind);
// The state line of the title.
[[nodiscard]] QString texteEtat(int etat, bool lectureSeule);
// Collaborators grouped by e-mail (else name), the last of each group kept, in key order.
[[nodiscard]] std::vector<Collaborateur> presents(
    const std::map<QString, Collaborateur> &collaborateurs);

class CadreEditeur final : public QWidget {
    Q_OBJECT
public:
    CadreEditeur(EditorItem item, std::unique_ptr<EditeurNatif> editeur, QWidget *parent = nullptr);
    ~CadreEditeur() override;

    [[nodiscard]] const EditorItem &item() const { return item_; }
    [[nodiscard]] ContexteEditeur *contexte() const { return contexte_; }
    [[nodiscard]] SessionCollab *session() const;
    [[nodiscard]] bool verrouille() const { return verrouille_; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    // What the title bar shows: the title and the state line.
    [[nodiscard]] QString titreAffiche() const;
    [[nodiscard]] QString ligneEtat() const;
    // The accessibility label of the avatars ("Aussi dans le document : …"), empty when none.
    [[nodiscard]] QString libellePresents() const;
    [[nodiscard]] int nbAvatars() const;
    [[nodiscard]] QWidget *corps() const;

    void annuler();
    void retablir();
    // Runs the opening again (after an unlock, "Réessayer").
    void ouvrirDeNouveau();

signals:
    // The document was deleted from the frame's menu.
    void supprime();

private:
    QCoro::Task<void> ouvrir();
    QCoro::Task<void> relireTitre();
    void setupLayout();
    void majCorps();
    void majTitre();
    void majPresents();
    void majAnnulation();
    void menu();
    void relayoutBarre();

    EditorItem item_;
    std::unique_ptr<EditeurNatif> editeur_;
    QPointer<ContexteEditeur> contexte_;
    YDoc *doc_ = nullptr;
    SessionCollab *session_ = nullptr;
    std::optional<QString> erreur_;
    bool verrouille_ = false;
    int generation_ = 0;

    BrivoPage *page_ = nullptr;
    QStackedWidget *pile_ = nullptr;
    QWidget *vueEditeur_ = nullptr;
    BrivoTextLabel *titre_ = nullptr;
    BrivoTextLabel *etat_ = nullptr;
    QWidget *avatars_ = nullptr;
    QHBoxLayout *avatarsLayout_ = nullptr;
    BrivoBoutonBarre *undo_ = nullptr;
    BrivoBoutonBarre *redo_ = nullptr;
    BrivoBoutonBarre *plus_ = nullptr;
    QWidget *barreEditeur_ = nullptr;
};

// The placeholder editor of the kinds whose editor is not in the app yet: it joins the
// session (people see each other) and shows "Bientôt dans l’app".
class EditeurBientot final : public EditeurNatif {
public:
    QWidget *construire(QWidget *contexte, ContexteEditeur &ctx) override;
    std::optional<Json> presence(ContexteEditeur &ctx) override;
};

}  // namespace brivo::editors
