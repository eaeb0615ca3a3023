#pragma once

// The open conversation: header (or selection header), pinned bar, search bar, the painted
// message list, the jump-to-bottom button, the typing line, the reply or edit banner and a
// minimal composer; and every action on a message (menu, reactions, reply, edit, copy,
// forward, pin, star, select, delete, media, voice, retry).

#include "core/services/clock.h"
#include "features/chat/conversation/bulle.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/conv_key.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <unordered_map>

class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace brivo {
class BrivoPaintedList;
class BrivoButton;
}  // namespace brivo

namespace brivo::conversation {

class MessageListModel;
class EnTeteSalle;
class BandeauEpingles;
class BoutonBas;
class BandeauReponse;
class EtatVide;

namespace textes {
inline const QString kDemarre = QStringLiteral("Démarre la conversation");
inline const QString kChiffreGroupe =
    QStringLiteral("Les messages de ce groupe sont chiffrés de bout en bout.");
inline const QString kIndisponible = QStringLiteral("Ce message n’est plus disponible.");
inline const QString kCopie = QStringLiteral("Copié");
inline const QString kTransfere = QStringLiteral("Transféré");
inline const QString kRienATransferer = QStringLiteral("Rien à transférer");
inline const QString kRechercher = QStringLiteral("Rechercher dans la conversation");
inline const QString kAucunResultat = QStringLiteral("Aucun résultat");
inline const QString kEcrire = QStringLiteral("Message");
}  // namespace textes

class RoomScreen final : public QWidget {
    Q_OBJECT
public:
    explicit RoomScreen(chat::ConvKey key, bool focusComposer = false,
                        std::optional<std::int64_t> jumpTo = std::nullopt,
                        QWidget *parent = nullptr);
    ~RoomScreen() override;

    [[nodiscard]] chat::ConvKey key() const { return key_; }
    [[nodiscard]] BrivoPaintedList *list() const { return list_; }
    [[nodiscard]] MessageListModel *model() const { return model_; }
    [[nodiscard]] const std::shared_ptr<chat::ChatRoom> &room() const { return room_; }
    [[nodiscard]] const QSet<const chat::Msg *> &selection() const { return selection_; }
    [[nodiscard]] chat::MsgPtr reponse() const { return reponse_; }
    [[nodiscard]] chat::MsgPtr edition() const { return edition_; }
    [[nodiscard]] bool enBas() const { return enBas_; }
    [[nodiscard]] int nouveaux() const { return nouveaux_; }
    [[nodiscard]] std::optional<std::int64_t> surligne() const { return surligne_; }

    // The entries again from the room (start, room changes).
    void reconstruire();
    QCoro::Task<void> sauter(std::int64_t id);
    void versLeBas();
    [[nodiscard]] int indexDe(std::int64_t id) const;

    // Message actions (menu entries, selection header, gestures).
    struct Action {
        QString label;
        int glyph = 0;
        std::function<void()> run;
        bool destructive = false;
    };
    [[nodiscard]] std::vector<Action> actions(const chat::MsgPtr &m);
    QCoro::Task<void> menu(chat::MsgPtr m);
    QCoro::Task<void> menuContextuel(chat::MsgPtr m);
    void repondre(const chat::MsgPtr &m);
    void reagir(const chat::MsgPtr &m, const QString &emoji);
    QCoro::Task<void> supprimer(std::vector<chat::MsgPtr> messages);
    QCoro::Task<void> transferer(std::vector<chat::MsgPtr> messages);
    QCoro::Task<void> envoyer();
    void basculerSelection(const chat::MsgPtr &m);
    void viderSelection();
    void rechercher(bool on);
    QCoro::Task<void> ouvrirRecherche();

    // What the click on a row landed on (tests and the list's events).
    void cliquer(int row, const QPointF &rowPos, Qt::MouseButton button, bool doubleClick);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupLayout();
    QCoro::Task<void> demarrer();
    void auChangement();
    void auDefilement();
    void majEnTete();
    void majSelection();
    void majComposer();
    void placerBouton();
    void sauterVersNonLus();
    QCoro::Task<void> ouvrirMedia(chat::MsgPtr m, int index);
    QCoro::Task<void> cleIndisponible();
    QCoro::Task<void> ouvrirZone(chat::MsgPtr m, Zone zone);
    [[nodiscard]] chat::MsgPtr msgPtr(const chat::Msg *m) const;
    [[nodiscard]] bool confirme(const chat::Msg &m) const;
    [[nodiscard]] QString nom(std::int64_t id) const;
    void ctxChanged();
    const QImage *imageDe(const chat::MediaItem &item);
    QCoro::Task<void> chargerImage(chat::MediaItem item);

    chat::ConvKey key_;
    bool focusComposer_ = false;
    std::optional<std::int64_t> jumpTo_;
    std::shared_ptr<chat::ChatRoom> room_;
    std::shared_ptr<chat::ConvSummary> summary_;

    EnTeteSalle *entete_ = nullptr;
    BandeauEpingles *epingles_ = nullptr;
    BrivoPaintedList *list_ = nullptr;
    MessageListModel *model_ = nullptr;
    EtatVide *etatVide_ = nullptr;
    BoutonBas *bouton_ = nullptr;
    QLabel *saisie_ = nullptr;
    BandeauReponse *bandeau_ = nullptr;
    QPlainTextEdit *champ_ = nullptr;
    QWidget *envoyer_ = nullptr;

    QSet<const chat::Msg *> selection_;
    chat::MsgPtr reponse_;
    chat::MsgPtr edition_;
    std::optional<std::int64_t> surligne_;
    bool enBas_ = true;
    int nouveaux_ = 0;
    int epingle_ = 0;  // the pinned message the bar shows
    std::size_t nbMessages_ = 0;
    chat::MsgPtr dernierAMoi_;
    Timer purge_;
    Timer surligneTimer_;
    Timer appui_;
    int appuiRow_ = -1;
    bool appuiLong_ = false;
    const chat::Msg *menuMsg_ = nullptr;
    bool ouvert_ = false;
    std::unordered_map<QString, QImage> images_;
};

}  // namespace brivo::conversation
