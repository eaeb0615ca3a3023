#include "features/chat/liste/chat_list_screen.h"

#include "core/erreurs/launch.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_menu.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/liste/ligne_discussion.h"
#include "features/chat/liste/reglages_messagerie.h"
#include "features/contrat/navigation_app.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brivo::chat::liste {

namespace {

// The hairline between the column and the pane, in the theme's line colour.
// A 30-point square column button with a 17-point glyph; accented or transparent.
class BoutonColonne final : public QWidget {
public:
    BoutonColonne(QString glyphe, const QString &libelle, bool accent, std::function<void()> action)
        : glyphe_(std::move(glyphe)), accent_(accent), action_(std::move(action))
    {
        setFixedSize(30, 30);
        setToolTip(libelle);
        setAccessibleName(libelle);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dessus = underMouse();
        QColor fond = Qt::transparent;
        if (accent_)
            fond = (dessus ? t.brand.withAlpha(0.22) : t.brandTint).qcolor();
        else if (dessus)
            fond = t.text.withAlpha(0.07).qcolor();
        p.setPen(Qt::NoPen);
        p.setBrush(fond);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        const QRectF g(QRectF(rect()).center() - QPointF(8.5, 8.5), QSizeF(17, 17));
        paintGlyph(p, g, GlyphePath{glyphe_}, accent_ ? t.brandText : t.text);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (rect().contains(e->position().toPoint()) && action_)
            action_();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && action_)
            action_();
        else
            QWidget::keyPressEvent(e);
    }

private:
    QString glyphe_;
    bool accent_;
    std::function<void()> action_;
};

class Filet final : public QWidget {
public:
    Filet() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), BrivoTokens::of(this).line.qcolor());
    }
};

}  // namespace

ChatListScreen::FabriqueSalle &ChatListScreen::fabriqueSalle()
{
    static FabriqueSalle fabrique;
    return fabrique;
}

ChatListScreen::ChatListScreen(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    setObjectName(QStringLiteral("ChatListScreen"));
    construire();
    ChatStore &store = ChatStore::instance();
    connect(&store, &ChatStore::listVersionChanged, this, [this] { reconstruire(); });
    connect(&store, &ChatStore::onlineChanged, this, [this] {
        modele_->setEnLigne(ChatStore::instance().onlineIds());
        liste_->viewport()->update();
    });
    reconstruire();
}

ChatListScreen::~ChatListScreen()
{
    if (voletSalle_)
        disconnect(voletSalle_, nullptr, this, nullptr);
}

void ChatListScreen::construire()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte texte(t);
    auto *racine = new QHBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);

    colonne_ = new QWidget;
    auto *col = new QVBoxLayout(colonne_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    auto *entete = new QWidget;
    auto *eh = new QHBoxLayout(entete);
    eh->setContentsMargins(16, 10, 8, 4);
    auto *blocTitre = new QVBoxLayout;
    blocTitre->setSpacing(0);
    titre_ = new BrivoTextLabel(o_.archivees ? textes::kArchivees : o_.titre, texte.title2());
    sousTitre_ = new BrivoTextLabel(QString(), texte.subheadline().withColor(t.text2));
    blocTitre->addWidget(titre_);
    blocTitre->addWidget(sousTitre_);
    eh->addLayout(blocTitre, 1);
    if (!o_.archivees) {
        auto *options = new BoutonColonne(glyphe::ellipse(), textes::kPlusOptions, false,
                                          [this] { optionsMenu(); });
        auto *nouveau = new BoutonColonne(glyphe::plus(), textes::kNouveauMessage, true,
                                          [this] { nouveauMessage(); });
        eh->addWidget(options);
        eh->addWidget(nouveau);
    }
    col->addWidget(entete);

    recherche_ =
        new BrivoRecherche(textes::kRechercher, [this](const QString &) { reconstruire(); });
    recherche_->champ()->setObjectName(QStringLiteral("recherche-discussions"));
    auto *rl = new QHBoxLayout;
    rl->setContentsMargins(16, 0, 16, 0);
    rl->addWidget(recherche_);
    col->addLayout(rl);

    onglets_ = new BrivoSegmentedTabs({.onChanged = [this](int i) {
        const auto onglets = ongletsFiltres(avecTravail_ || filtre_ == Filtre::travail);
        if (i >= 0 && i < int(onglets.size()))
            setFiltre(onglets[std::size_t(i)].filtre);
    }});
    auto *ol = new QHBoxLayout;
    ol->setContentsMargins(16, 0, 16, 0);
    ol->addWidget(onglets_);
    col->addLayout(ol);
    majOnglets();

    archivees_ = new BrivoButton(
        {.label = textes::kArchivees,
         .variant = BrivoButtonVariant::Ghost,
         .size = BrivoButtonSize::Sm},
        [this] {
            auto *page = new ChatListScreen(
                {.titre = textes::kMessagerie, .pagePropre = true, .archivees = true});
            page->setAttribute(Qt::WA_DeleteOnClose);
            page->resize(420, 640);
            page->show();
        });
    auto *al = new QHBoxLayout;
    al->setContentsMargins(12, 0, 16, 0);
    al->addWidget(archivees_);
    al->addStretch();
    col->addLayout(al);

    corps_ = new QStackedWidget;
    modele_ = new LignesDiscussions(this);
    modele_->setMoi(ChatStore::instance().myId());
    modele_->setNomDe([](std::int64_t id, const ConvSummary *s) {
        return ChatStore::instance().displayName(id, s);
    });
    modele_->setEnLigne(ChatStore::instance().onlineIds());
    liste_ = new BrivoPaintedList;
    liste_->setObjectName(QStringLiteral("liste-discussions"));
    liste_->setModel(modele_);
    liste_->setMargins(QMargins(0, 0, 0, 24));
    liste_->installEventFilter(this);
    liste_->viewport()->installEventFilter(this);
    connect(liste_, &BrivoPaintedList::activated, this, [this](int row) {
        if (const SummaryPtr s = modele_->ligne(row))
            ouvrir(s->key);
    });
    vide_ = new BrivoEmptyState({.title = textes::kAucuneDiscussion,
                                 .message = textes::kAucuneDiscussionTexte,
                                 .actionLabel = textes::kNouveauMessage,
                                 .onAction = [this] { nouveauMessage(); }});
    videFiltre_ =
        new BrivoEmptyState({.title = textes::kRienIci, .message = textes::kRienIciTexte});
    corps_->addWidget(liste_);
    corps_->addWidget(vide_);
    corps_->addWidget(videFiltre_);
    col->addWidget(corps_, 1);

    racine->addWidget(colonne_, 1);
    separateur_ = new Filet;
    racine->addWidget(separateur_);
    voletPile_ = new QStackedWidget;
    voletVide_ =
        new BrivoEmptyState({.title = textes::kVoletVide, .message = textes::kVoletVideTexte});
    voletPile_->addWidget(voletVide_);
    racine->addWidget(voletPile_, 1);
    separateur_->hide();
    voletPile_->hide();
}

QWidget *ChatListScreen::volet() const { return voletSalle_ ? voletSalle_.data() : voletVide_; }

QString ChatListScreen::sousTitre() const { return sousTitre_->text(); }

void ChatListScreen::majOnglets()
{
    const auto onglets = ongletsFiltres(avecTravail_ || filtre_ == Filtre::travail);
    std::vector<BrivoTab> tabs;
    int choisi = 0;
    for (std::size_t i = 0; i < onglets.size(); ++i) {
        tabs.push_back({onglets[i].libelle});
        if (onglets[i].filtre == filtre_)
            choisi = int(i);
    }
    onglets_->setTabs(std::move(tabs), choisi);
}

void ChatListScreen::setFiltre(Filtre filtre)
{
    if (filtre_ == filtre)
        return;
    filtre_ = filtre;
    majOnglets();
    reconstruire();
}

void ChatListScreen::reconstruire()
{
    ChatStore &store = ChatStore::instance();
    const QString q = recherche_->text();
    const bool cherche = !q.trimmed().isEmpty();
    const std::vector<SummaryPtr> courantes = store.ordered(o_.archivees);
    const std::vector<SummaryPtr> archivees =
        o_.archivees ? std::vector<SummaryPtr>{} : store.ordered(true);
    Lignes l = lignesListe(courantes, archivees, filtre_, q);
    visibles_ = std::move(l.visibles);
    modele_->setMoi(store.myId());
    modele_->setSelection(large_ ? voletConv_ : std::nullopt);
    modele_->setLignes(std::move(l.lignes));

    onglets_->setVisible(!cherche && !o_.archivees);
    int archNonLues = 0, arch = 0;
    for (const SummaryPtr &s : archivees)
        if (!s->isGeneral()) {
            ++arch;
            archNonLues += nonLu(*s) ? 1 : 0;
        }
    archivees_->setVisible(!cherche && !o_.archivees && arch > 0);
    archivees_->setState({.label = textes::kArchivees + QStringLiteral(" · ")
                                   + QString::number(archNonLues > 0 ? archNonLues : arch),
                          .variant = BrivoButtonVariant::Ghost,
                          .size = BrivoButtonSize::Sm});
    if (modele_->count() > 0 || cherche || !store.started())
        corps_->setCurrentWidget(liste_);
    else
        corps_->setCurrentWidget(filtre_ == Filtre::tous ? vide_ : videFiltre_);
    majEntete();
    if (large_ && voletConv_)
        if (const int i = modele_->indexDe(*voletConv_); i >= 0)
            liste_->setSelectedRow(i);
}

void ChatListScreen::majEntete()
{
    const QString st =
        large_ ? sousTitreNonLues(nonLuesHorsArchives(ChatStore::instance().conversations()))
               : QString();
    sousTitre_->setText(st);
    sousTitre_->setVisible(!st.isEmpty());
}

void ChatListScreen::disposer(int largeurFenetre)
{
    const bool large = estLarge(largeurFenetre, width(), o_.archivees);
    if (large) {
        layout()->setContentsMargins(0, 0, 0, 0);
        colonne_->setFixedWidth(largeurColonne(width()));
    } else {
        colonne_->setMinimumWidth(0);
        // The narrow page keeps its content at most 720 points wide, centred.
        colonne_->setMaximumWidth(kLargeurPageMax);
        const int marge = std::max(0, (width() - kLargeurPageMax) / 2);
        layout()->setContentsMargins(marge, 0, marge, 0);
    }
    if (large == large_)
        return;
    large_ = large;
    separateur_->setVisible(large_);
    voletPile_->setVisible(large_);
    reconstruire();
    majVolet();
}

void ChatListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (demarre_)
        return;
    demarre_ = true;
    // Starting does nothing when the engine already runs for this user and server; then the
    // drafts, and the conversations created elsewhere meanwhile.
    launch(this, [](QPointer<ChatListScreen> self) -> QCoro::Task<void> {
        ChatStore &store = ChatStore::instance();
        co_await store.start();
        if (!self || !store.started())
            co_return;
        co_await store.loadAllDrafts();
        if (self)
            self->reconstruire();
        if (self)
            co_await store.refreshList();
    }(this));
}

void ChatListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    disposer(window() ? window()->width() : width());
}

void ChatListScreen::cleManquante(const ConvSummary &s)
{
    BrivoToast::warning(
        this, textes::kCleIntrouvable + QStringLiteral(" : ") + s.title + textes::kCleManquante);
}

void ChatListScreen::ouvrir(ConvKey key, std::optional<std::int64_t> message)
{
    ChatStore &store = ChatStore::instance();
    if (const SummaryPtr s = store.summaryIfAny(key); s && !key.isGroup() && !s->hasCrypto) {
        cleManquante(*s);
        return;
    }
    if (large_) {
        liste_->setFocus();
        voletConv_ = key;
        voletMessage_ = message;
        ++generation_;
        modele_->setSelection(key);
        if (const int i = modele_->indexDe(key); i >= 0)
            liste_->setSelectedRow(i);
        liste_->viewport()->update();
        majVolet();
        return;
    }
    QString chemin = (key.isGroup() ? QStringLiteral("/groupe/") : QStringLiteral("/discussion/"))
                     + QString::number(key.id);
    if (message)
        chemin += QStringLiteral("?message=") + QString::number(*message);
    launch(this, [](QString c) -> QCoro::Task<void> { co_await NavigationApp::push(c); }(chemin));
}

void ChatListScreen::majVolet()
{
    if (voletSalle_) {
        disconnect(voletSalle_, nullptr, this, nullptr);
        voletPile_->removeWidget(voletSalle_);
        voletSalle_->deleteLater();
        voletSalle_.clear();
    }
    if (!large_ || !voletConv_ || !ChatStore::instance().summaryIfAny(*voletConv_)) {
        voletPile_->setCurrentWidget(voletVide_);
        return;
    }
    QWidget *salle = nullptr;
    if (auto &f = fabriqueSalle())
        salle = f(*voletConv_, voletMessage_);
    if (!salle) {
        const SummaryPtr s = ChatStore::instance().summaryIfAny(*voletConv_);
        salle = new BrivoEmptyState(
            {.title = s->title, .message = QStringLiteral("La conversation s’affiche ici.")});
    }
    salle->setObjectName(QStringLiteral("volet-") + voletConv_->tag() + QLatin1Char('-')
                         + QString::number(generation_));
    voletSalle_ = salle;
    voletPile_->addWidget(salle);
    voletPile_->setCurrentWidget(salle);
    // The screen closing itself empties the pane.
    connect(salle, &QObject::destroyed, this, [this, cle = *voletConv_, g = generation_] {
        if (voletConv_ == cle && generation_ == g) {
            voletConv_.reset();
            modele_->setSelection(std::nullopt);
            liste_->viewport()->update();
            voletPile_->setCurrentWidget(voletVide_);
        }
    });
}

void ChatListScreen::pasClavier(int sens)
{
    if (!large_)
        return;
    if (const std::optional<ConvKey> k = pas(visibles_, voletConv_, sens)) {
        ouvrir(*k);
        if (const int i = modele_->indexDe(*k); i >= 0)
            liste_->scrollToRow(i);
    }
}

void ChatListScreen::menuLigne(const SummaryPtr &s, QPoint ou)
{
    std::vector<BrivoMenuAction> actions;
    for (const ActionLigne &a : actionsLigne(*s))
        actions.push_back({.label = a.libelle,
                           .onTap = [this, s, code = a.code] { choisir(s, code); },
                           .startsGroup = a.code == QLatin1String("archive")});
    launch(this, ouvrirMenuContextuel(std::move(actions), this, ou));
}

void ChatListScreen::choisir(const SummaryPtr &s, const QString &code)
{
    launch(this,
           [](QPointer<ChatListScreen> self, SummaryPtr s, QString code) -> QCoro::Task<void> {
               ChatStore &store = ChatStore::instance();
               if (code == QLatin1String("unread") && nonLu(*s)) {
                   co_await store.markConversationRead(s->key);
                   co_return;
               }
               const std::optional<Json> etat = etatPour(*s, code);
               if (!etat)
                   co_return;
               const std::optional<QString> erreur = co_await store.setState(s->key, *etat);
               if (erreur && self)
                   BrivoToast::error(self, *erreur);
           }(this, s, code));
}

bool ChatListScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == liste_->viewport() && event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        if (const SummaryPtr s = modele_->ligne(liste_->rowAt(e->pos()))) {
            menuLigne(s, e->globalPos());
            return true;
        }
    }
    if (watched == liste_ && large_ && event->type() == QEvent::KeyPress) {
        const int cle = static_cast<QKeyEvent *>(event)->key();
        if (cle == Qt::Key_Down || cle == Qt::Key_Up) {
            pasClavier(cle == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatListScreen::nouveauMessage()
{
    // The colleagues, by name: choosing one opens (or starts) the direct conversation.
    std::vector<SummaryPtr> collegues;
    for (const SummaryPtr &s : ChatStore::instance().conversations())
        if (!s->key.isGroup() && !s->title.isEmpty())
            collegues.push_back(s);
    std::sort(collegues.begin(), collegues.end(), [](const SummaryPtr &a, const SummaryPtr &b) {
        return QString::localeAwareCompare(a->title, b->title) < 0;
    });
    std::vector<BrivoMenuAction> actions;
    for (const SummaryPtr &s : collegues)
        actions.push_back({.label = s->title, .onTap = [this, key = s->key] { ouvrir(key); }});
    if (collegues.empty())
        actions.push_back({.label = QStringLiteral("Aucun collègue pour le moment")});
    launch(this, ouvrirMenuContextuel(std::move(actions), this));
}

void ChatListScreen::optionsMenu()
{
    std::vector<BrivoMenuAction> actions;
    actions.push_back({.label = QStringLiteral("Tout marquer comme lu"), .onTap = [this] {
                           launch(this, []() -> QCoro::Task<void> {
                               ChatStore &store = ChatStore::instance();
                               std::vector<ConvKey> cles;
                               for (const SummaryPtr &s : store.conversations())
                                   if (nonLu(*s))
                                       cles.push_back(s->key);
                               for (const ConvKey &k : cles)
                                   co_await store.markConversationRead(k);
                           }());
                       }});
    actions.push_back({.label = QStringLiteral("Réglages de la messagerie…"),
                       .onTap =
                           [] {
                               auto *reglages = new ChatSettingsScreen;
                               reglages->setAttribute(Qt::WA_DeleteOnClose);
                               reglages->setWindowTitle(textes_reglages::kTitre);
                               reglages->resize(520, 720);
                               reglages->show();
                           },
                       .startsGroup = true});
    launch(this, ouvrirMenuContextuel(std::move(actions), this));
}

}  // namespace brivo::chat::liste
