#pragma once

// The writing bar of an open conversation: the text field with mentions, the reply, edit or
// proposal banner, the member suggestions, the send button, the per-conversation draft and
// the typing state; a one-line notice instead when the user may not write here.

#include "features/chat/composer/composer_regles.h"
#include "features/chat/core/conv_key.h"
#include "features/chat/core/msg.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;

namespace brivo {
class BrivoButton;
class BrivoTextLabel;
}  // namespace brivo

namespace brivo::chat {
class ChatRoom;
}

namespace brivo::chat::composer {

namespace textes {
inline const QString kMessage = QStringLiteral("Message…");
inline const QString kEnvoyer = QStringLiteral("Envoyer");
inline const QString kModifier = QStringLiteral("Modifier le message");
inline const QString kAnnuler = QStringLiteral("Annuler");
inline const QString kToiMeme = QStringLiteral("Tu te réponds à toi-même");
inline const QString kReponseA = QStringLiteral("Réponse à ");
inline const QString kProposee = QStringLiteral("Réponse proposée par ");
inline const QString kBrivoIA = QStringLiteral("Brivo IA");
inline const QString kRelis = QStringLiteral("Relis puis envoie");
}  // namespace textes

class ChatComposer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDelaiBrouillonMs = 600;

    ChatComposer(ConvKey key, std::function<QString(std::int64_t)> nomDe,
                 QWidget *parent = nullptr);
    ~ChatComposer() override;

    void focus();
    // The message answered or edited (nullptr clears it).
    void setReponse(MsgPtr message);
    void setEdition(MsgPtr message);
    [[nodiscard]] MsgPtr reponse() const { return reponse_; }
    [[nodiscard]] MsgPtr edition() const { return edition_; }
    // An AI-proposed reply put in the field.
    void inserer(const QString &texte, const QString &auteur);

    [[nodiscard]] QPlainTextEdit *champ() const { return champ_; }
    [[nodiscard]] QListWidget *suggestionsVue() const { return suggestionsVue_; }
    [[nodiscard]] QString titreBandeau() const;
    [[nodiscard]] std::optional<QString> texteBlocage() const { return blocage_; }
    [[nodiscard]] const Noms &noms() const { return noms_; }
    // Saves the draft now (the timer's work).
    QCoro::Task<void> enregistrerBrouillon();
    QCoro::Task<void> envoyer(bool silencieux = false);

    // Called after a message was sent (the room screen scrolls to the bottom).
    std::function<void()> apresEnvoi;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void auChangement();
    void majSuggestions();
    void choisirSuggestion(int index);
    bool mentionComplete();
    void majBandeau();
    void majBlocage();
    void majBoutons();
    void reinitialiser();
    void insererSautDeLigne();
    [[nodiscard]] std::shared_ptr<ChatRoom> salle();

    ConvKey key_;
    std::function<QString(std::int64_t)> nomDe_;
    std::shared_ptr<ChatRoom> room_;
    Noms noms_;
    MsgPtr reponse_, edition_;
    std::optional<QString> avantEdition_;
    std::optional<QString> proposition_, auteurProposition_;
    std::optional<QString> blocage_;
    std::vector<Member> suggestions_;
    bool composition_ = false;

    QStackedWidget *pile_ = nullptr;
    QWidget *barre_ = nullptr;
    QLabel *notice_ = nullptr;
    QWidget *bandeau_ = nullptr;
    BrivoTextLabel *bandeauTitre_ = nullptr;
    BrivoTextLabel *bandeauSousTitre_ = nullptr;
    QListWidget *suggestionsVue_ = nullptr;
    QPlainTextEdit *champ_ = nullptr;
    BrivoButton *envoyer_ = nullptr;
    QTimer *brouillon_ = nullptr;
};

}  // namespace brivo::chat::composer
