#pragma once

// The messaging tab's conversation list: header, search, filter tabs, the archived row and
// the painted rows; on a wide window the list sits in a column beside a pane holding the open
// conversation, and the arrow keys step through the list.

#include "features/chat/core/conv_key.h"
#include "features/chat/liste/liste_regles.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace brivo {
class BrivoPaintedList;
class BrivoRecherche;
class BrivoSegmentedTabs;
class BrivoTextLabel;
class BrivoButton;
class BrivoEmptyState;
}  // namespace brivo

namespace brivo::chat::liste {

class LignesDiscussions;

namespace textes {
inline const QString kMessagerie = QStringLiteral("Messagerie");
inline const QString kArchivees = QStringLiteral("Archivées");
inline const QString kRechercher = QStringLiteral("Rechercher des personnes et des messages…");
inline const QString kNouveauMessage = QStringLiteral("Nouveau message");
inline const QString kPlusOptions = QStringLiteral("Plus d’options");
inline const QString kAucuneDiscussion = QStringLiteral("Aucune discussion");
inline const QString kAucuneDiscussionTexte =
    QStringLiteral("Écris à un collègue ou crée un groupe : tout est chiffré de bout en bout.");
inline const QString kRienIci = QStringLiteral("Rien ici");
inline const QString kRienIciTexte = QStringLiteral("Aucune discussion ne correspond à ce filtre.");
inline const QString kVoletVide = QStringLiteral("Aucune discussion ouverte");
inline const QString kVoletVideTexte = QStringLiteral(
    "Choisis une discussion dans la liste : elle s’ouvrira ici, chiffrée de bout en bout.");
inline const QString kCleIntrouvable = QStringLiteral("Clé introuvable");
inline const QString kCleManquante = QStringLiteral(
    " n’a pas encore créé sa clé de chiffrement. La conversation s’ouvrira dès que cette "
    "personne l’aura créée, à sa prochaine connexion.");
}  // namespace textes

class ChatListScreen final : public QWidget {
    Q_OBJECT
public:
    // The conversation screen shown in the wide layout's pane; a placeholder without it.
    using FabriqueSalle = std::function<QWidget *(ConvKey, std::optional<std::int64_t> message)>;
    static FabriqueSalle &fabriqueSalle();

    struct Options {
        QString titre = textes::kMessagerie;
        bool pagePropre = false;
        bool archivees = false;
    };
    explicit ChatListScreen(Options options, QWidget *parent = nullptr);
    ~ChatListScreen() override;

    [[nodiscard]] bool large() const { return large_; }
    [[nodiscard]] std::optional<ConvKey> voletConversation() const { return voletConv_; }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] Filtre filtre() const { return filtre_; }
    [[nodiscard]] BrivoPaintedList *liste() const { return liste_; }
    [[nodiscard]] LignesDiscussions *modele() const { return modele_; }
    [[nodiscard]] BrivoRecherche *recherche() const { return recherche_; }
    [[nodiscard]] QWidget *volet() const;
    [[nodiscard]] QString sousTitre() const;

    void setFiltre(Filtre filtre);
    // Rebuilds the rows from the engine (also run on every list revision).
    void reconstruire();
    void ouvrir(ConvKey key, std::optional<std::int64_t> message = std::nullopt);
    // Steps the pane's conversation through the list (wide layout only).
    void pasClavier(int sens);
    // Sets the layout for a window width (normally taken from the window at each resize).
    void disposer(int largeurFenetre);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void construire();
    void majEntete();
    void majVolet();
    void majOnglets();
    void cleManquante(const ConvSummary &s);
    void optionsMenu();
    void nouveauMessage();
    void menuLigne(const SummaryPtr &s, QPoint ou);

public:
    // Runs a row action: "pin", "fav", "unread" or "archive".
    void choisir(const SummaryPtr &s, const QString &code);

    Options o_;
    bool large_ = false;
    Filtre filtre_ = Filtre::tous;
    std::optional<ConvKey> voletConv_;
    std::optional<std::int64_t> voletMessage_;
    int generation_ = 0;
    std::vector<SummaryPtr> visibles_;
    bool avecTravail_ = false;
    bool demarre_ = false;

    QWidget *colonne_ = nullptr;
    QWidget *separateur_ = nullptr;
    QStackedWidget *voletPile_ = nullptr;
    QWidget *voletVide_ = nullptr;
    QPointer<QWidget> voletSalle_;
    BrivoTextLabel *titre_ = nullptr;
    BrivoTextLabel *sousTitre_ = nullptr;
    BrivoRecherche *recherche_ = nullptr;
    BrivoSegmentedTabs *onglets_ = nullptr;
    BrivoButton *archivees_ = nullptr;
    BrivoPaintedList *liste_ = nullptr;
    LignesDiscussions *modele_ = nullptr;
    QStackedWidget *corps_ = nullptr;
    BrivoEmptyState *vide_ = nullptr;
    BrivoEmptyState *videFiltre_ = nullptr;
};

}  // namespace brivo::chat::liste
