#include "features/chat/composer/chat_composer.h"

#include "core/erreurs/launch.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_text_label.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/content.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::chat::composer {

namespace {

QString apercuDe(const MsgPtr &m)
{
    if (!m || !m->content)
        return {};
    return previewOfContent(*m->content).value_or(QString());
}

// The text a message gives to an edit: its text, or a media's caption.
QString texteEditable(const Msg &m)
{
    if (!m.content)
        return {};
    if (const auto *t = dynamic_cast<const TextContent *>(m.content.get()))
        return t->text;
    if (const auto *media = dynamic_cast<const MediaContent *>(m.content.get()))
        return media->caption.value_or(QString());
    if (const auto *album = dynamic_cast<const AlbumContent *>(m.content.get()))
        return album->caption.value_or(QString());
    return {};
}

}  // namespace

ChatComposer::ChatComposer(ConvKey key, std::function<QString(std::int64_t)> nomDe, QWidget *parent)
    : QWidget(parent), key_(key), nomDe_(std::move(nomDe))
{
    setObjectName(QStringLiteral("ChatComposer"));
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte texte(t);
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(8, 6, 8, 8);
    pile_ = new QStackedWidget;
    racine->addWidget(pile_);

    barre_ = new QWidget;
    auto *col = new QVBoxLayout(barre_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);

    bandeau_ = new QWidget;
    auto *bh = new QHBoxLayout(bandeau_);
    bh->setContentsMargins(8, 4, 4, 4);
    auto *trait = new QWidget;
    trait->setFixedSize(3, 36);
    brivoSuivreCouleur(trait, t.brand, [trait](const BrivoColor &c) {
        QPalette p = trait->palette();
        p.setColor(QPalette::Window, c.qcolor());
        trait->setPalette(p);
        trait->setAutoFillBackground(true);
    });
    bh->addWidget(trait);
    auto *bt = new QVBoxLayout;
    bt->setSpacing(0);
    bandeauTitre_ = new BrivoTextLabel(QString(), texte.subheadline().withColor(t.text));
    bandeauSousTitre_ = new BrivoTextLabel(QString(), texte.footnote().withColor(t.text2));
    bt->addWidget(bandeauTitre_);
    bt->addWidget(bandeauSousTitre_);
    bh->addLayout(bt, 1);
    bh->addWidget(new BrivoButton({.variant = BrivoButtonVariant::Ghost,
                                   .size = BrivoButtonSize::Sm,
                                   .icon = BrivoSymbole::Croix,
                                   .tooltip = textes::kAnnuler},
                                  [this] {
                                      if (edition_)
                                          setEdition(nullptr);
                                      else if (reponse_)
                                          setReponse(nullptr);
                                      else {
                                          proposition_.reset();
                                          majBandeau();
                                      }
                                  }));
    col->addWidget(bandeau_);

    suggestionsVue_ = new QListWidget;
    suggestionsVue_->setObjectName(QStringLiteral("suggestions-mentions"));
    suggestionsVue_->setMaximumHeight(230);
    connect(suggestionsVue_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choisirSuggestion(suggestionsVue_->row(item)); });
    col->addWidget(suggestionsVue_);

    auto *ligne = new QHBoxLayout;
    champ_ = new QPlainTextEdit;
    champ_->setPlaceholderText(textes::kMessage);
    champ_->setTabChangesFocus(true);
    champ_->installEventFilter(this);
    champ_->setMinimumHeight(38);
    champ_->setMaximumHeight(int(6 * champ_->fontMetrics().lineSpacing() + 16));
    connect(champ_, &QPlainTextEdit::textChanged, this, [this] { auChangement(); });
    ligne->addWidget(champ_, 1);
    envoyer_ = new BrivoButton({.label = textes::kEnvoyer, .size = BrivoButtonSize::Sm},
                               [this] { launch(this, envoyer()); });
    ligne->addWidget(envoyer_, 0, Qt::AlignBottom);
    col->addLayout(ligne);
    pile_->addWidget(barre_);

    notice_ = new QLabel;
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    pile_->addWidget(notice_);

    brouillon_ = new QTimer(this);
    brouillon_->setSingleShot(true);
    brouillon_->setInterval(kDelaiBrouillonMs);
    connect(brouillon_, &QTimer::timeout, this, [this] {
        if (!edition_)
            launch(this, enregistrerBrouillon());
    });

    if (const SummaryPtr s = ChatStore::instance().summaryIfAny(key_))
        connect(s.get(), &ConvSummary::changed, this, [this] { majBlocage(); });
    majBlocage();
    majBandeau();
    majSuggestions();
    majBoutons();

    // The stored draft goes into a field still empty: what was typed meanwhile wins.
    launch(this, [](QPointer<ChatComposer> self, ConvKey key) -> QCoro::Task<void> {
        const std::optional<QString> d = co_await ChatStore::instance().loadDraft(key);
        if (!self || !d || d->isEmpty() || !self->champ_->toPlainText().isEmpty() || self->edition_)
            co_return;
        self->champ_->setPlainText(versNoms(*d, self->nomDe_, self->noms_));
        self->champ_->moveCursor(QTextCursor::End);
    }(this, key_));
}

ChatComposer::~ChatComposer()
{
    brouillon_->stop();
    const QString t = edition_ ? avantEdition_.value_or(QString()) : champ_->toPlainText();
    // The draft outlives the bar: its save is owned by the engine.
    launch(&ChatStore::instance(), ChatStore::instance().saveDraft(key_, versJetons(t, noms_)));
    if (room_)
        room_->typing(QStringLiteral("stop"));
}

std::shared_ptr<ChatRoom> ChatComposer::salle()
{
    if (!room_)
        room_ = ChatStore::instance().room(key_);
    return room_;
}

void ChatComposer::focus() { champ_->setFocus(); }

QString ChatComposer::titreBandeau() const
{
    return bandeau_->isHidden() ? QString() : bandeauTitre_->text();
}

void ChatComposer::auChangement()
{
    const QString t = champ_->toPlainText();
    if (room_ || !t.trimmed().isEmpty())
        salle()->typing(t.trimmed().isEmpty() ? QStringLiteral("stop") : QStringLiteral("typing"));
    brouillon_->start();
    majSuggestions();
    majBandeau();
    majBoutons();
}

void ChatComposer::majSuggestions()
{
    std::vector<Member> nouvelles;
    const QTextCursor c = champ_->textCursor();
    if (!c.hasSelection()) {
        const QString avant = champ_->toPlainText().left(c.position());
        if (const auto q = mentionEnCours(avant))
            if (const SummaryPtr s = ChatStore::instance().summaryIfAny(key_))
                nouvelles = suggestions(*s, *q, ChatStore::instance().myId());
    }
    suggestions_ = std::move(nouvelles);
    suggestionsVue_->clear();
    for (const Member &m : suggestions_)
        suggestionsVue_->addItem(m.userId == kTous ? QStringLiteral("@tous") : m.name);
    suggestionsVue_->setVisible(!suggestions_.empty());
}

void ChatComposer::choisirSuggestion(int index)
{
    if (index < 0 || index >= int(suggestions_.size()))
        return;
    const Member m = suggestions_[std::size_t(index)];
    const Insertion ins =
        insererMention(champ_->toPlainText(), champ_->textCursor().position(), m.name);
    if (m.userId != kTous)
        noms_.insert(m.name, m.userId);
    suggestions_.clear();
    champ_->setPlainText(ins.texte);
    QTextCursor c = champ_->textCursor();
    c.setPosition(ins.curseur);
    champ_->setTextCursor(c);
    suggestions_.clear();
    suggestionsVue_->hide();
}

bool ChatComposer::mentionComplete()
{
    const QTextCursor c = champ_->textCursor();
    if (c.hasSelection())
        return true;
    const QString jeton =
        plier(mentionEnCours(champ_->toPlainText().left(c.position())).value_or(QString()));
    if (jeton.isEmpty()) {
        suggestions_.clear();
        suggestionsVue_->hide();
        return true;
    }
    for (const Member &m : suggestions_)
        if (plier(m.name) == jeton) {
            if (m.userId != kTous)
                noms_.insert(m.name, m.userId);
            suggestions_.clear();
            suggestionsVue_->hide();
            return true;
        }
    return false;
}

void ChatComposer::majBandeau()
{
    QString titre, sousTitre;
    if (edition_) {
        titre = textes::kModifier;
        sousTitre = apercuDe(edition_);
    } else if (reponse_) {
        titre = reponse_->senderId == ChatStore::instance().myId()
                    ? textes::kToiMeme
                    : textes::kReponseA + (nomDe_ ? nomDe_(reponse_->senderId) : QString());
        sousTitre = apercuDe(reponse_);
    } else if (proposition_ && champ_->toPlainText() == *proposition_) {
        titre = textes::kProposee
                + (auteurProposition_.value_or(QString()).isEmpty() ? textes::kBrivoIA
                                                                    : *auteurProposition_);
        sousTitre = textes::kRelis;
    }
    bandeauTitre_->setText(titre);
    bandeauSousTitre_->setText(sousTitre);
    bandeau_->setVisible(!titre.isEmpty());
}

void ChatComposer::majBlocage()
{
    const SummaryPtr s = ChatStore::instance().summaryIfAny(key_);
    const std::optional<QString> b = s ? blocage(*s, ChatStore::instance().myId()) : std::nullopt;
    if (b == blocage_ && pile_->currentWidget() == (b ? notice_ : barre_))
        return;
    blocage_ = b;
    notice_->setText(b.value_or(QString()));
    pile_->setCurrentWidget(b ? static_cast<QWidget *>(notice_) : barre_);
}

void ChatComposer::majBoutons()
{
    const bool texte = !champ_->toPlainText().trimmed().isEmpty();
    envoyer_->setVisible(texte || edition_);
    envoyer_->setState({.label = edition_ ? QString() : textes::kEnvoyer,
                        .size = BrivoButtonSize::Sm,
                        .icon = edition_ ? std::optional(BrivoSymbole::Check) : std::nullopt,
                        .tooltip = textes::kEnvoyer});
}

void ChatComposer::setReponse(MsgPtr message)
{
    reponse_ = std::move(message);
    majBandeau();
    if (reponse_)
        focus();
}

void ChatComposer::setEdition(MsgPtr message)
{
    edition_ = std::move(message);
    if (edition_) {
        brouillon_->stop();
        if (!avantEdition_)
            avantEdition_ = champ_->toPlainText();
        champ_->setPlainText(versNoms(texteEditable(*edition_), nomDe_, noms_));
        champ_->moveCursor(QTextCursor::End);
        focus();
    } else if (avantEdition_) {
        const QString avant = *std::exchange(avantEdition_, std::nullopt);
        champ_->setPlainText(avant);
        champ_->moveCursor(QTextCursor::End);
    }
    majBandeau();
    majBoutons();
}

void ChatComposer::inserer(const QString &texte, const QString &auteur)
{
    setEdition(nullptr);
    proposition_ = texte;
    auteurProposition_ = auteur;
    champ_->setPlainText(texte);
    champ_->moveCursor(QTextCursor::End);
    majBandeau();
    focus();
}

QCoro::Task<void> ChatComposer::enregistrerBrouillon()
{
    co_await ChatStore::instance().saveDraft(key_, versJetons(champ_->toPlainText(), noms_));
}

void ChatComposer::reinitialiser()
{
    champ_->clear();
    noms_.clear();
    brouillon_->stop();
    launch(this, ChatStore::instance().saveDraft(key_, QString()));
    salle()->typing(QStringLiteral("stop"));
}

QCoro::Task<void> ChatComposer::envoyer(bool silencieux)
{
    QPointer<ChatComposer> self(this);
    const QString brut = champ_->toPlainText().trimmed();
    if (brut.isEmpty())
        co_return;
    const QString texte = versJetons(brut, noms_);
    const std::shared_ptr<ChatRoom> room = salle();
    if (edition_) {
        co_await room->edit(edition_, texte);
        if (self)
            setEdition(nullptr);
        co_return;
    }
    const std::optional<std::int64_t> reponse =
        reponse_ ? std::optional(reponse_->id) : std::nullopt;
    // The field empties at once: a second Enter finds nothing to send.
    reinitialiser();
    setReponse(nullptr);
    co_await room->sendText(texte, mentionsAEnvoyer(texte, key_.isGroup()), std::nullopt, reponse,
                            silencieux);
    if (self && apresEnvoi)
        apresEnvoi();
}

void ChatComposer::insererSautDeLigne()
{
    QTextCursor c = champ_->textCursor();
    c.insertText(QStringLiteral("\n"));
    champ_->setTextCursor(c);
}

bool ChatComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == champ_ && event->type() == QEvent::InputMethod) {
        composition_ = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        return false;
    }
    if (watched == champ_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        const bool ouvertes = !suggestions_.empty();
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        switch (toucheEntree(mods, composition_, k->isAutoRepeat(), ouvertes,
                             ouvertes && !k->isAutoRepeat() ? mentionComplete() : true)) {
        case Entree::sautDeLigne: insererSautDeLigne(); return true;
        case Entree::laisserAuChamp: return false;
        case Entree::avaler: return true;
        case Entree::completerMention: choisirSuggestion(0); return true;
        case Entree::envoyer: launch(this, envoyer()); return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace brivo::chat::composer
