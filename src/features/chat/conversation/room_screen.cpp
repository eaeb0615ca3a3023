#include "features/chat/conversation/room_screen.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/notifications/notification_focus.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_menu.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "features/chat/conversation/agents_messagerie.h"
#include "features/chat/conversation/media_viewer.h"
#include "features/chat/conversation/message_list_model.h"
#include "features/chat/conversation/message_menu.h"
#include "features/chat/conversation/recherche_salle.h"
#include "features/chat/conversation/room_parts.h"
#include "features/chat/conversation/transfert.h"
#include "features/chat/conversation/voice_player.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_prefs.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/conv_summary.h"
#include "features/contrat/navigation_app.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace brivo::conversation {

using namespace chat;

namespace {

constexpr std::int64_t kPurgeMs = 20000;
constexpr std::int64_t kSurligneMs = 1400;
constexpr std::int64_t kAppuiLongMs = 500;
constexpr int kEnBas = 120;
constexpr int kPlusAnciens = 900;
constexpr std::size_t kImagesGardees = 300;

QString apercuDe(const Msg &m, const MentionName &names)
{
    if (!m.content)
        return {};
    if (const auto *t = m.content->as<TextContent>())
        return plainPreview(t->text, names);
    return previewOfContent(*m.content).value_or(QString());
}

QString texteDe(const Msg &m)
{
    if (!m.content)
        return {};
    if (const auto *t = m.content->as<TextContent>())
        return t->text;
    if (const auto *mc = m.content->as<MediaContent>())
        return mc->caption.value_or(QString());
    if (const auto *ac = m.content->as<AlbumContent>())
        return ac->caption.value_or(QString());
    return {};
}

// The text with each mention token written "@" + the name.
QString avecMentions(const QString &text, const MentionName &names)
{
    QString out;
    int cursor = 0;
    for (auto it = jeton().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(cursor, m.capturedStart() - cursor);
        const auto n = names ? names(m.captured(1).toLongLong()) : std::nullopt;
        out += QLatin1Char('@') + n.value_or(QString());
        cursor = int(m.capturedEnd());
    }
    return out + text.mid(cursor);
}

// A sheet of rows (label, key); completes with the chosen key or an empty text.
QCoro::Task<QString> feuilleChoix(QWidget *context, QString titre,
                                  std::vector<std::pair<QString, QString>> lignes,
                                  std::set<QString> danger)
{
    BrivoSheetOptions options;
    options.title = titre;
    options.bare = true;
    const QVariant v = co_await showBrivoSheet(
        context,
        [lignes, danger](BrivoSheet &sheet) -> QWidget * {
            auto *w = new QWidget;
            auto *col = new QVBoxLayout(w);
            col->setContentsMargins(16, 8, 16, 16);
            col->setSpacing(8);
            QPointer<BrivoSheet> feuille(&sheet);
            for (const auto &[label, key] : lignes) {
                BrivoButton::State s;
                s.label = label;
                s.expand = true;
                s.variant =
                    danger.count(key) ? BrivoButtonVariant::Danger : BrivoButtonVariant::Secondary;
                const QString k = key;
                col->addWidget(new BrivoButton(
                    s,
                    [feuille, k]() {
                        if (feuille)
                            feuille->close(k);
                    },
                    w));
            }
            BrivoButton::State annuler;
            annuler.label = QStringLiteral("Annuler");
            annuler.expand = true;
            annuler.variant = BrivoButtonVariant::Ghost;
            col->addWidget(new BrivoButton(
                annuler,
                [feuille]() {
                    if (feuille)
                        feuille->close();
                },
                w));
            return w;
        },
        options);
    co_return v.isValid() ? v.toString() : QString();
}

}  // namespace

RoomScreen::RoomScreen(ConvKey key, bool focusComposer, std::optional<std::int64_t> jumpTo,
                       QWidget *parent)
    : QWidget(parent), key_(key), focusComposer_(focusComposer), jumpTo_(jumpTo)
{
    ChatStore &store = ChatStore::instance();
    room_ = store.room(key_);
    summary_ = room_->summary();
    setupLayout();

    connect(room_.get(), &ChatRoom::revisionChanged, this, [this]() { auChangement(); });
    connect(room_.get(), &ChatRoom::loadingChanged, this, [this]() { reconstruire(); });
    connect(room_.get(), &ChatRoom::pinnedChanged, this, [this]() { majEnTete(); });
    connect(summary_.get(), &ConvSummary::changed, this, [this]() { majEnTete(); });
    // The list's refresh may hand the conversation a new summary: follow it.
    connect(&store, &ChatStore::listVersionChanged, this, [this]() {
        const auto now = room_->summary();
        if (now == summary_)
            return;
        disconnect(summary_.get(), nullptr, this, nullptr);
        summary_ = now;
        connect(summary_.get(), &ConvSummary::changed, this, [this]() { majEnTete(); });
        majEnTete();
    });
    connect(&store, &ChatStore::onlineChanged, this, [this]() { majEnTete(); });
    connect(&store, &ChatStore::errors, this,
            [this](const QString &text) { BrivoToast::error(this, text); });
    connect(&ChatPrefs::instance(), &ChatPrefs::changed, this, [this]() { ctxChanged(); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        model_->clearCache();
        list_->viewport()->update();
        update();
    });
    connect(&AgentsMessagerie::instance(), &AgentsMessagerie::agentsChanged, this,
            [this]() { ctxChanged(); });
    connect(&VoicePlayer::instance(), &VoicePlayer::changed, this,
            [this]() { list_->viewport()->update(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                room_->visible = state == Qt::ApplicationActive;
                if (room_->visible) {
                    room_->markRead();
                    launch(this, room_->rattraper());
                }
            });
    room_->visible = true;
    NotificationFocus::ouvrir(key_.genre(), key_.id);
    purge_.startPeriodic(kPurgeMs, [this]() { room_->purgeExpired(); });
    ctxChanged();
    reconstruire();
    majEnTete();
    launch(this, demarrer());
}

RoomScreen::~RoomScreen()
{
    room_->visible = false;
    NotificationFocus::sortir(key_.genre(), key_.id);
    ChatStore::instance().releaseRoom();
    BlobStore &blobs = BlobStore::instance();
    launch(&blobs, blobs.purgeTemp());
}

void RoomScreen::setupLayout()
{
    setFocusPolicy(Qt::StrongFocus);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    entete_ = new EnTeteSalle(this);
    entete_->onBack = []() { NavigationApp::pop(); };
    entete_->onCancel = [this]() { viderSelection(); };
    col->addWidget(entete_);

    epingles_ = new BandeauEpingles(this);
    epingles_->hide();
    col->addWidget(epingles_);

    list_ = new BrivoPaintedList(this);
    model_ = new MessageListModel(this);
    list_->setModel(model_);
    list_->setStickToEnd(true);
    list_->setMargins(QMargins(0, 8, 0, 8));
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    list_->viewport()->setMouseTracking(true);
    connect(list_, &BrivoPaintedList::scrolled, this, [this]() { auDefilement(); });
    col->addWidget(list_, 1);

    etatVide_ = new EtatVide(list_);
    bouton_ = new BoutonBas(this);
    bouton_->onTap = [this]() { versLeBas(); };
    bouton_->hide();

    saisie_ = new QLabel(this);
    saisie_->setContentsMargins(16, 2, 16, 2);
    saisie_->hide();
    col->addWidget(saisie_);

    bandeau_ = new BandeauReponse(this);
    bandeau_->onClose = [this]() {
        reponse_.reset();
        edition_.reset();
        champ_->clear();
        majComposer();
    };
    bandeau_->hide();
    col->addWidget(bandeau_);

    auto *composer = new QWidget(this);
    auto *row = new QHBoxLayout(composer);
    row->setContentsMargins(12, 8, 12, 10);
    row->setSpacing(8);
    champ_ = new QPlainTextEdit(composer);
    champ_->setPlaceholderText(textes::kEcrire);
    champ_->setTabChangesFocus(true);
    champ_->setFixedHeight(40);
    // One line high: the view follows the caret, a scroll bar would only cover the text.
    champ_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    champ_->installEventFilter(this);
    connect(champ_, &QPlainTextEdit::textChanged, this, [this]() {
        // The engine throttles the typing frames.
        room_->typing(champ_->toPlainText().isEmpty() ? QStringLiteral("stop")
                                                      : QStringLiteral("typing"));
    });
    BrivoButton::State envoi;
    envoi.label = QStringLiteral("Envoyer");
    envoyer_ = new BrivoButton(
        envoi, [this]() { launch(this, envoyer()); }, composer);
    row->addWidget(champ_, 1);
    row->addWidget(envoyer_, 0, Qt::AlignBottom);
    col->addWidget(composer);
}

void RoomScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(BrivoTokens::of(this).bg));
}

void RoomScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    etatVide_->setGeometry(list_->viewport()->geometry());
    placerBouton();
}

void RoomScreen::placerBouton()
{
    const QRect lg = list_->geometry();
    bouton_->move(lg.right() - bouton_->width() - 12, lg.bottom() - bouton_->height() - 10);
    bouton_->raise();
}

QString RoomScreen::nom(std::int64_t id) const
{
    return ChatStore::instance().displayName(id, summary_.get());
}

void RoomScreen::ctxChanged()
{
    TileCtx c;
    c.monId = ChatStore::instance().myId();
    c.estGroupe = key_.isGroup();
    c.nomPourId = [this](std::int64_t id) { return nom(id); };
    c.nomMention = [this](std::int64_t id) -> std::optional<QString> {
        if (id == ChatStore::instance().myId()) {
            const QString n = nom(id);
            return n.isEmpty() ? chat_texts::kToi : n;
        }
        const QString n = nom(id);
        return n.isEmpty() ? std::nullopt : std::optional<QString>(n);
    };
    c.dernierMien = dernierAMoi_.get();
    const ChatPrefs &prefs = ChatPrefs::instance();
    if (prefs.bubble)
        c.bubblePref = std::uint32_t(*prefs.bubble);
    c.scale = prefs.scale;
    c.contenuDe = [this](std::int64_t id) -> ContentPtr {
        const MsgPtr m = room_->byId(id);
        return m ? m->content : nullptr;
    };
    c.agents = [](const QString &word) -> std::optional<QString> {
        const AgentLigne *a = AgentsMessagerie::instance().agentDuMot(word);
        return a ? std::optional<QString>(a->cle) : std::nullopt;
    };
    c.selectionMode = !selection_.isEmpty();
    model_->setCtx(std::move(c));
    model_->paintCtx.selected = [this](const Msg &m) { return selection_.contains(&m); };
    model_->paintCtx.surligne = surligne_;
    model_->paintCtx.voix = [](const Msg &m) { return VoicePlayer::instance().etat(m); };
    model_->paintCtx.image = [this](const MediaItem &item) -> const QImage * {
        return imageDe(item);
    };
}

const QImage *RoomScreen::imageDe(const MediaItem &item)
{
    const QString k = item.cacheKey();
    auto it = images_.find(k);
    if (it != images_.end())
        return it->second.isNull() ? nullptr : &it->second;
    if (images_.size() > kImagesGardees)
        images_.clear();  // the pictures in view load again from the blob cache
    QImage thumb;
    if (item.thumb)
        thumb = QImage::fromData(*item.thumb);
    images_[k] = thumb;
    launch(this, chargerImage(item));
    return thumb.isNull() ? nullptr : &images_[k];
}

QCoro::Task<void> RoomScreen::chargerImage(MediaItem item)
{
    ScreenGuard guard(this);
    BlobStore &blobs = BlobStore::instance();
    std::optional<QByteArray> bytes = blobs.memoryHit(item);
    if (!bytes) {
        const bool local = co_await guard(blobs.isLocal(item));
        const bool auto_ = local || co_await guard(blobs.shouldAutoDownload(item));
        if (!auto_ && !item.inlineBytes)
            co_return;
        bytes = item.inlineBytes ? item.inlineBytes : co_await guard(blobs.bytes(item));
    }
    if (!bytes || item.kind == MediaKind::video || item.kind == MediaKind::vnote)
        co_return;
    QImage img = QImage::fromData(*bytes);
    if (img.isNull())
        co_return;
    if (img.width() > 900 || img.height() > 900)
        img = img.scaled(900, 900, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    images_[item.cacheKey()] = std::move(img);
    list_->viewport()->update();
}

// ---- entries --------------------------------------------------------------------------------

void RoomScreen::reconstruire()
{
    nbMessages_ = room_->messages.size();
    const MsgPtr dernier = dernierAMoi(room_->messages, ChatStore::instance().myId());
    if (dernier != dernierAMoi_) {
        const Msg *old = dernierAMoi_.get();
        dernierAMoi_ = dernier;
        TileCtx c = model_->ctx();
        c.dernierMien = dernier.get();
        model_->setCtxQuiet(std::move(c));
        model_->forget(old);
        model_->forget(dernier.get());
    }
    model_->setEntrees(
        construireEntrees(room_->messages, room_->unreadSeparatorId, room_->unreadAtOpen));
    if (dernier)
        if (const int row = model_->indexOf(dernier.get()); row >= 0)
            emit model_->rowsChanged(row, 1);
    const bool vide = model_->entrees().empty();
    etatVide_->setVisible(vide);
    if (vide) {
        EtatVide::State s;
        s.loading = room_->loading;
        s.title = textes::kDemarre;
        s.text = key_.isGroup() ? textes::kChiffreGroupe
                                : QStringLiteral("Tes messages avec ") + summary_->title
                                      + QStringLiteral(" sont chiffrés de bout en bout.");
        etatVide_->setState(s);
        etatVide_->setGeometry(list_->viewport()->geometry());
        etatVide_->raise();
    }
}

void RoomScreen::auChangement()
{
    const std::size_t avant = nbMessages_;
    reconstruire();
    const auto &m = room_->messages;
    const bool autre = !m.empty() && m.back()->senderId != ChatStore::instance().myId();
    if (!enBas_ && m.size() > avant && autre) {
        nouveaux_ += int(m.size() - avant);
        bouton_->setCount(nouveaux_);
    }
    if (enBas_ && autre)
        room_->markRead();
    if (!selection_.isEmpty()) {
        // Messages gone from the room leave the selection.
        QSet<const Msg *> reste;
        for (const MsgPtr &x : m)
            if (selection_.contains(x.get()))
                reste.insert(x.get());
        if (reste != selection_) {
            selection_ = reste;
            majSelection();
        }
    }
}

void RoomScreen::auDefilement()
{
    const int max = list_->verticalScrollBar()->maximum();
    const bool bas = max - list_->scrollY() < kEnBas;
    if (bas != enBas_) {
        enBas_ = bas;
        bouton_->setVisible(!bas);
        placerBouton();
        if (bas) {
            nouveaux_ = 0;
            bouton_->setCount(0);
            room_->markRead();
        }
    }
    if (list_->scrollY() < kPlusAnciens && !room_->loadingOlder && ouvert_
        && (room_->hasMoreLocal || room_->hasMoreRemote))
        launch(this, room_->loadOlder());
}

QCoro::Task<void> RoomScreen::demarrer()
{
    ScreenGuard guard(this);
    co_await guard(ChatStore::instance().start());
    AgentsMessagerie &agents = AgentsMessagerie::instance();
    launch(&agents, agents.demarrer());
    co_await guard(room_->open());
    ouvert_ = true;
    reconstruire();
    majEnTete();
    if (focusComposer_)
        champ_->setFocus();
    if (jumpTo_)
        co_await guard(sauter(*jumpTo_));
    else
        sauterVersNonLus();
}

void RoomScreen::sauterVersNonLus()
{
    const auto &e = model_->entrees();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].kind == Entree::nonLus) {
            list_->scrollToRow(int(i));
            return;
        }
    list_->scrollToRow(model_->count() - 1);
}

int RoomScreen::indexDe(std::int64_t id) const
{
    const MsgPtr m = room_->byId(id);
    return m ? model_->indexOf(m.get()) : -1;
}

QCoro::Task<void> RoomScreen::sauter(std::int64_t id)
{
    ScreenGuard guard(this);
    int index = indexDe(id);
    if (index < 0) {
        const bool found = co_await guard(room_->ensureLoaded(id));
        reconstruire();
        if (!found) {
            BrivoToast::show(this, textes::kIndisponible);
            co_return;
        }
    }
    co_await guard(QCoro::sleepFor(std::chrono::milliseconds(50)));
    index = indexDe(id);
    if (index < 0)
        co_return;
    list_->scrollToRow(index);
    surligne_ = id;
    model_->paintCtx.surligne = id;
    list_->viewport()->update();
    surligneTimer_.start(kSurligneMs, [this, id]() {
        if (surligne_ == id) {
            surligne_.reset();
            model_->paintCtx.surligne.reset();
            list_->viewport()->update();
        }
    });
}

void RoomScreen::versLeBas()
{
    list_->scrollToRow(model_->count() - 1);
    list_->scrollBy(1 << 20);
    nouveaux_ = 0;
    bouton_->setCount(0);
}

// ---- header ---------------------------------------------------------------------------------

void RoomScreen::majEnTete()
{
    ChatStore &store = ChatStore::instance();
    EnTeteSalle::State s;
    s.title = summary_->title;
    s.subtitle = presenceLine(*summary_, store, QDateTime::currentDateTime());
    s.subtitleBrand = !summary_->typing.isEmpty() || s.subtitle == QLatin1String("en ligne");
    s.muted = summary_->muted();
    s.ephemeral = summary_->ephemeralSeconds > 0;
    s.group = key_.isGroup();
    s.selection = int(selection_.size());
    entete_->setState(s);
    if (selection_.isEmpty()) {
        entete_->setBoutons({
            {Glyphe::loupe, QStringLiteral("Rechercher"), [this]() { rechercher(true); }},
        });
    }
    // Typing line (groups only).
    const bool typing = key_.isGroup() && !summary_->typing.isEmpty();
    saisie_->setVisible(typing);
    if (typing) {
        saisie_->setText(presenceLine(*summary_, store, QDateTime::currentDateTime()));
        QPalette pal = saisie_->palette();
        pal.setColor(QPalette::WindowText, BrivoTokens::of(this).brandText);
        saisie_->setPalette(pal);
    }
    // Pinned bar.
    const auto &pinned = room_->pinned;
    epingles_->setVisible(!pinned.empty());
    if (!pinned.empty()) {
        const int i = epingle_ % int(pinned.size());
        const MsgPtr m = pinned[std::size_t(i)];
        epingles_->setState({apercuDe(*m, model_->ctx().nomMention), i + 1, int(pinned.size())});
        epingles_->onTap = [this, m]() {
            // Each tap jumps to this pinned message and moves on to the next one.
            ++epingle_;
            launch(this, sauter(m->id));
            majEnTete();
        };
    }
}

void RoomScreen::majSelection()
{
    TileCtx c = model_->ctx();
    c.selectionMode = !selection_.isEmpty();
    if (c.selectionMode != model_->ctx().selectionMode)
        model_->setCtx(std::move(c));
    list_->viewport()->update();
    if (selection_.isEmpty()) {
        majEnTete();
        return;
    }
    std::vector<MsgPtr> sel;
    for (const MsgPtr &m : room_->messages)
        if (selection_.contains(m.get()))
            sel.push_back(m);
    const bool tousFavoris =
        std::all_of(sel.begin(), sel.end(), [](const MsgPtr &m) { return m->starred; });
    QStringList textes;
    for (const MsgPtr &m : sel)
        if (const auto *t = m->content ? m->content->as<TextContent>() : nullptr)
            textes << t->text;
    std::vector<BoutonBarre> b;
    if (sel.size() == 1 && sel.front()->id >= 0 && sel.front()->local == LocalState::none) {
        const MsgPtr m = sel.front();
        b.push_back({Glyphe::repondre, QStringLiteral("Répondre"), [this, m]() {
                         viderSelection();
                         repondre(m);
                     }});
    }
    b.push_back(
        {Glyphe::etoile,
         tousFavoris ? QStringLiteral("Retirer des favoris") : QStringLiteral("Mettre en favori"),
         [this, sel, tousFavoris]() {
             launch(this, room_->toggleStar(sel, !tousFavoris));
             viderSelection();
         }});
    if (!textes.isEmpty())
        b.push_back({Glyphe::copier, QStringLiteral("Copier"), [this, textes]() {
                         QGuiApplication::clipboard()->setText(textes.join(QLatin1Char('\n')));
                         viderSelection();
                         BrivoToast::success(this, textes::kCopie);
                     }});
    std::vector<MsgPtr> transferables;
    for (const MsgPtr &m : sel)
        if (confirme(*m) && !m->deletedAt && m->kind == QLatin1String("user"))
            transferables.push_back(m);
    b.push_back({Glyphe::transferer, QStringLiteral("Transférer"),
                 [this, transferables]() { launch(this, transferer(transferables)); }});
    b.push_back({Glyphe::corbeille, QStringLiteral("Supprimer"),
                 [this, sel]() { launch(this, supprimer(sel)); }, true});
    EnTeteSalle::State s = entete_->state();
    s.selection = int(selection_.size());
    entete_->setState(s);
    entete_->setBoutons(std::move(b));
}

void RoomScreen::majComposer()
{
    if (edition_ || reponse_) {
        const MsgPtr m = edition_ ? edition_ : reponse_;
        bandeau_->setState(
            {bool(edition_),
             m->senderId == ChatStore::instance().myId() ? chat_texts::kToi : nom(m->senderId),
             apercuDe(*m, model_->ctx().nomMention)});
        bandeau_->show();
    } else {
        bandeau_->hide();
    }
}

// ---- actions ---------------------------------------------------------------------------------

bool RoomScreen::confirme(const Msg &m) const { return m.id >= 0 && m.local == LocalState::none; }

MsgPtr RoomScreen::msgPtr(const Msg *m) const
{
    const int row = model_->indexOf(m);
    return row >= 0 ? model_->entrees()[std::size_t(row)].msg : nullptr;
}

std::vector<RoomScreen::Action> RoomScreen::actions(const MsgPtr &m)
{
    std::vector<Action> out;
    const bool ok = confirme(*m);
    const bool deleted = m->deletedAt.has_value();
    const bool user = m->kind == QLatin1String("user");
    const bool mine = m->senderId == ChatStore::instance().myId();
    const ContentType type = m->content ? m->content->type() : ContentType::error;
    if (ok && !deleted)
        out.push_back(
            {QStringLiteral("Répondre"), int(Glyphe::repondre), [this, m]() { repondre(m); }});
    const QString texte = texteDe(*m);
    if (!texte.isEmpty())
        out.push_back({QStringLiteral("Copier"), int(Glyphe::copier), [this, texte]() {
                           QGuiApplication::clipboard()->setText(
                               avecMentions(texte, model_->ctx().nomMention));
                           BrivoToast::success(this, textes::kCopie);
                       }});
    const MediaContent *media = m->content ? m->content->as<MediaContent>() : nullptr;
    if (mine && ok && !deleted && user
        && (type == ContentType::text || type == ContentType::album
            || (media && media->item.kind != MediaKind::voice)))
        out.push_back({QStringLiteral("Modifier"), int(Glyphe::modifier), [this, m]() {
                           reponse_.reset();
                           edition_ = m;
                           champ_->setPlainText(texteDe(*m));
                           champ_->setFocus();
                           majComposer();
                       }});
    if (ok && !deleted && user) {
        out.push_back({QStringLiteral("Transférer"), int(Glyphe::transferer),
                       [this, m]() { launch(this, transferer({m})); }});
        out.push_back({m->pinned ? QStringLiteral("Désépingler") : QStringLiteral("Épingler"),
                       int(Glyphe::epingle), [this, m]() { launch(this, room_->togglePin(m)); }});
    }
    if (ok && !deleted)
        out.push_back({m->starred ? QStringLiteral("Retirer des favoris")
                                  : QStringLiteral("Ajouter aux favoris"),
                       int(Glyphe::etoile), [this, m]() { launch(this, room_->toggleStar({m})); }});
    out.push_back({QStringLiteral("Sélectionner"), int(Glyphe::selection), [this, m]() {
                       selection_ = {m.get()};
                       majSelection();
                   }});
    out.push_back({QStringLiteral("Supprimer"), int(Glyphe::corbeille),
                   [this, m]() { launch(this, supprimer({m})); }, true});
    return out;
}

QCoro::Task<void> RoomScreen::menu(MsgPtr m)
{
    if (m->deletedAt && !confirme(*m))
        co_return;
    ScreenGuard guard(this);
    std::optional<QString> mienne;
    for (const Reaction &r : m->reactions)
        if (r.me) {
            mienne = r.emoji;
            break;
        }
    MenuOptions o;
    for (Action &a : actions(m))
        o.actions.push_back({Glyphe(a.glyph), a.label, a.run, a.destructive});
    o.mine = m->senderId == ChatStore::instance().myId() && !agentDe(*m);
    o.reactions = ChatPrefs::instance().reactions;
    o.myReaction = mienne;
    const bool peutReagir = confirme(*m) && !m->deletedAt;
    o.onReact = [this, m, peutReagir](const QString &emoji) {
        if (peutReagir)
            reagir(m, emoji);
    };
    // The bubble's rectangle and snapshot, taken from the list as painted.
    const int row = model_->indexOf(m.get());
    const QRect rowRect = list_->rowRect(row);
    if (!rowRect.isEmpty()) {
        const auto b = model_->bulle(row, rowRect.width());
        const QRect br = b->bulleRect.toAlignedRect().translated(rowRect.topLeft());
        const QRect inWindow(list_->viewport()->mapTo(window(), br.topLeft()), br.size());
        if (!br.isEmpty()) {
            o.bubbleRect = inWindow;
            const qreal dpr = devicePixelRatioF();
            QImage shot(br.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(dpr);
            shot.fill(Qt::transparent);
            QPainter p(&shot);
            PaintCtx pc = model_->paintCtx;
            pc.selected = {};
            pc.surligne.reset();
            b->paint(p, QPointF(0, 0) - b->bulleRect.topLeft(), pc, BrivoTokens::of(this));
            p.end();
            o.snapshot = shot;
        }
    }
    menuMsg_ = m.get();
    model_->paintCtx.masque = !o.snapshot.isNull();
    model_->paintCtx.masqueMsg = m.get();
    list_->viewport()->update();
    co_await guard(showMessageContextMenu(this, std::move(o)));
    menuMsg_ = nullptr;
    model_->paintCtx.masque = false;
    model_->paintCtx.masqueMsg = nullptr;
    list_->viewport()->update();
}

QCoro::Task<void> RoomScreen::menuContextuel(MsgPtr m)
{
    std::vector<BrivoMenuAction> items;
    for (Action &a : actions(m)) {
        BrivoMenuAction item;
        item.label = a.label;
        item.onTap = a.run;
        item.destructive = a.destructive;
        items.push_back(std::move(item));
    }
    co_await ouvrirMenuContextuel(std::move(items), this);
}

void RoomScreen::repondre(const MsgPtr &m)
{
    edition_.reset();
    reponse_ = m;
    majComposer();
    champ_->setFocus();
}

void RoomScreen::reagir(const MsgPtr &m, const QString &emoji)
{
    launch(this, room_->react(m, emoji));
}

QCoro::Task<void> RoomScreen::supprimer(std::vector<MsgPtr> messages)
{
    if (messages.empty())
        co_return;
    ScreenGuard guard(this);
    const std::int64_t me = ChatStore::instance().myId();
    const Member *moi = summary_->member(me);
    const bool admin = key_.isGroup() && moi && moi->isAdmin();
    const bool pourTous = std::all_of(messages.begin(), messages.end(), [&](const MsgPtr &m) {
        return !m->deletedAt && m->kind == QLatin1String("user") && (m->senderId == me || admin);
    });
    std::vector<std::pair<QString, QString>> lignes;
    if (pourTous)
        lignes.emplace_back(QStringLiteral("Supprimer pour tout le monde"), QStringLiteral("tous"));
    lignes.emplace_back(QStringLiteral("Supprimer pour moi"), QStringLiteral("moi"));
    const QString titre = messages.size() == 1
                              ? QStringLiteral("Supprimer le message ?")
                              : QStringLiteral("Supprimer ") + QString::number(messages.size())
                                    + QStringLiteral(" messages ?");
    std::set<QString> danger;
    danger.insert(QStringLiteral("tous"));
    const QString choix = co_await guard(feuilleChoix(this, titre, lignes, danger));
    if (choix.isEmpty())
        co_return;
    viderSelection();
    std::optional<QString> erreur;
    if (choix == QLatin1String("tous")) {
        for (const MsgPtr &m : messages)
            if (auto e = co_await guard(room_->deleteForAll(m)))
                erreur = e;
    } else {
        erreur = co_await guard(room_->deleteForMe(messages));
    }
    if (erreur)
        BrivoToast::error(this, *erreur);
}

QCoro::Task<void> RoomScreen::transferer(std::vector<MsgPtr> messages)
{
    ScreenGuard guard(this);
    const auto targets = co_await guard(pickForwardTargets(this));
    if (!targets || targets->empty())
        co_return;
    const int n = co_await guard(forwardMessages(messages, *targets));
    viderSelection();
    if (n < 1)
        BrivoToast::success(this, textes::kRienATransferer);
    else
        BrivoToast::success(this, textes::kTransfere, true);
}

QCoro::Task<void> RoomScreen::envoyer()
{
    ScreenGuard guard(this);
    const QString text = champ_->toPlainText().trimmed();
    if (text.isEmpty())
        co_return;
    champ_->clear();
    const MsgPtr reponse = reponse_;
    const MsgPtr edition = edition_;
    reponse_.reset();
    edition_.reset();
    majComposer();
    if (edition) {
        co_await guard(room_->edit(edition, text));
        co_return;
    }
    std::vector<Json> mentions;
    for (const auto &v : mentionsAEnvoyer(text, key_.isGroup())) {
        if (std::holds_alternative<std::int64_t>(v))
            mentions.emplace_back(std::get<std::int64_t>(v));
        else
            mentions.emplace_back(std::get<QString>(v).toStdString());
    }
    std::optional<std::int64_t> replyTo;
    if (reponse)
        replyTo = reponse->id;
    versLeBas();
    const MsgPtr sent = co_await guard(room_->sendText(text, mentions, std::nullopt, replyTo));
    if (!sent) {
        // Refused (no key, no right): the text comes back to the field, nothing is lost.
        if (champ_->toPlainText().isEmpty())
            champ_->setPlainText(text);
        reponse_ = reponse;
        majComposer();
        co_return;
    }
    versLeBas();
    if (const auto toast = co_await guard(AgentsMessagerie::instance().surEnvoi(room_, text)))
        BrivoToast::show(this, *toast);
}

void RoomScreen::basculerSelection(const MsgPtr &m)
{
    if (selection_.contains(m.get()))
        selection_.remove(m.get());
    else
        selection_.insert(m.get());
    majSelection();
}

void RoomScreen::viderSelection()
{
    if (selection_.isEmpty())
        return;
    selection_.clear();
    majSelection();
}

void RoomScreen::rechercher(bool on)
{
    if (on)
        launch(this, ouvrirRecherche());
}

QCoro::Task<void> RoomScreen::ouvrirRecherche()
{
    ScreenGuard guard(this);
    const std::optional<std::int64_t> id = co_await guard(searchInConversation(this, room_));
    if (id)
        co_await guard(sauter(*id));
}

// ---- clicks ----------------------------------------------------------------------------------

void RoomScreen::cliquer(int row, const QPointF &pos, Qt::MouseButton button, bool doubleClick)
{
    const Msg *raw = model_->messageAt(row);
    const MsgPtr m = msgPtr(raw);
    if (!m || m->kind == QLatin1String("system"))
        return;
    if (!selection_.isEmpty()) {
        basculerSelection(m);
        return;
    }
    const QRect rr = list_->rowRect(row);
    const auto b = model_->bulle(row, rr.isEmpty() ? list_->viewport()->width() : rr.width());
    const Zone *z = b ? b->zoneAt(pos) : nullptr;
    const bool ok = confirme(*m) && !m->deletedAt;
    if (button == Qt::RightButton) {
        // A secondary click opens the ordinary context menu, for confirmed messages.
        if (ok)
            launch(this, menuContextuel(m));
        return;
    }
    if (doubleClick) {
        if (ok && z && z->kind == Zone::bulle) {
            const QStringList quick = ChatPrefs::instance().reactions;
            reagir(m, quick.size() > 1 ? quick[1] : QStringLiteral("❤️"));
        }
        return;
    }
    if (z)
        launch(this, ouvrirZone(m, *z));
}

QCoro::Task<void> RoomScreen::ouvrirZone(MsgPtr m, Zone z)
{
    ScreenGuard guard(this);
    switch (z.kind) {
    case Zone::reaction:
        if (confirme(*m) && !m->deletedAt)
            reagir(m, z.target);
        break;
    case Zone::citation: co_await guard(sauter(z.id)); break;
    case Zone::lien:
        if (const auto url = lienSur(z.segKind, z.target))
            QDesktopServices::openUrl(QUrl(*url));
        break;
    case Zone::media: co_await guard(ouvrirMedia(m, z.index)); break;
    case Zone::voix:
        if (const auto *mc = m->content ? m->content->as<MediaContent>() : nullptr)
            co_await guard(VoicePlayer::instance().basculer(
                m, mc->item,
                m->senderId == ChatStore::instance().myId() ? chat_texts::kToi : nom(m->senderId)));
        break;
    case Zone::vitesse: VoicePlayer::instance().vitesseSuivante(); break;
    case Zone::vote:
        if (const auto *poll = m->content ? m->content->as<PollContent>() : nullptr) {
            std::vector<int> choix;
            const std::int64_t me = ChatStore::instance().myId();
            for (const PollVote &v : m->pollVotes)
                if (v.userId == me && v.choices)
                    choix = *v.choices;
            auto it = std::find(choix.begin(), choix.end(), z.index);
            if (it != choix.end())
                choix.erase(it);
            else if (poll->multi)
                choix.push_back(z.index);
            else
                choix = {z.index};
            co_await guard(room_->vote(m, choix));
        }
        break;
    case Zone::reessayer: co_await guard(room_->retry(m)); break;
    case Zone::ecrire:
        if (z.id > 0)
            co_await guard(
                NavigationApp::push(QStringLiteral("/discussion/") + QString::number(z.id)));
        break;
    case Zone::appeler:
        if (const auto url = lienSur(SegKind::phone, z.target))
            QDesktopServices::openUrl(QUrl(*url));
        break;
    case Zone::email:
        if (const auto url = lienSur(SegKind::email, z.target))
            QDesktopServices::openUrl(QUrl(*url));
        break;
    case Zone::copierContact:
        QGuiApplication::clipboard()->setText(z.target);
        BrivoToast::success(this, textes::kCopie);
        break;
    case Zone::carte: {
        // Peer-given card addresses open only as relative admin paths or http(s).
        const QString u = z.target;
        if (u.startsWith(QLatin1Char('/')) && !u.startsWith(QLatin1String("//")))
            co_await guard(NavigationApp::openAdminUrl(u));
        else if (const auto safe = lienSur(SegKind::url, u);
                 safe && u.startsWith(QLatin1String("http")))
            QDesktopServices::openUrl(QUrl(*safe));
        break;
    }
    case Zone::drive:
        co_await guard(NavigationApp::openAdminUrl(QStringLiteral("/admin/drive/?fichier=")
                                                   + QString::number(z.id)));
        break;
    case Zone::mention:
    case Zone::avatar:
    case Zone::nom:
        if (z.id > 0 && z.id != ChatStore::instance().myId())
            co_await guard(
                NavigationApp::push(QStringLiteral("/discussion/") + QString::number(z.id)));
        break;
    case Zone::cle: co_await guard(cleIndisponible()); break;
    case Zone::bulle:
    case Zone::appel: break;
    }
}

QCoro::Task<void> RoomScreen::cleIndisponible()
{
    if (!E2eeKeyService::isUnlocked()) {
        // The key is not open on this device: nothing here can explain more.
        BrivoToast::error(this, chat_texts::kCleChiffrement);
        co_return;
    }
    const QString texte =
        key_.isGroup()
            ? QStringLiteral(
                "Ta clé de chiffrement est bien ouverte, mais la clé de CETTE version du groupe "
                "n’est pas sur cet appareil. C’est le cas si tu as rejoint le groupe après ce "
                "message, ou si la clé du groupe a changé depuis (un membre est parti).\n\nUn "
                "administrateur du groupe peut te la transmettre de nouveau ; les messages "
                "envoyés depuis ton arrivée restent lisibles.")
            : QStringLiteral(
                "Ta clé de chiffrement est bien ouverte, mais elle n’ouvre pas ce message : il "
                "a sans doute été chiffré pour une clé plus ancienne, avant que tu ne recrées "
                "la tienne.\n\nLe serveur ne garde que du texte chiffré : personne, pas même "
                "l’administrateur, ne peut le rouvrir.");
    BrivoSheetOptions options;
    options.title = QStringLiteral("Message illisible sur cet appareil");
    options.bare = true;
    co_await showBrivoSheet(
        this,
        [texte](BrivoSheet &sheet) -> QWidget * {
            auto *w = new QWidget;
            auto *col = new QVBoxLayout(w);
            col->setContentsMargins(16, 8, 16, 16);
            col->setSpacing(16);
            auto *label = new QLabel(texte, w);
            label->setWordWrap(true);
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, BrivoTokens::of(w).text2);
            label->setPalette(pal);
            col->addWidget(label);
            QPointer<BrivoSheet> feuille(&sheet);
            BrivoButton::State compris;
            compris.label = QStringLiteral("Compris");
            compris.variant = BrivoButtonVariant::Secondary;
            compris.expand = true;
            col->addWidget(new BrivoButton(
                compris,
                [feuille]() {
                    if (feuille)
                        feuille->close();
                },
                w));
            return w;
        },
        options);
}

QCoro::Task<void> RoomScreen::ouvrirMedia(MsgPtr m, int index)
{
    ScreenGuard guard(this);
    // Every image and video of the conversation, in order, opened at this one.
    std::vector<ViewerEntry> entries;
    int first = 0;
    for (const MsgPtr &x : room_->messages) {
        if (!x->content || x->deletedAt)
            continue;
        const QString sender =
            x->senderId == ChatStore::instance().myId() ? chat_texts::kToi : nom(x->senderId);
        auto visuel = [](const MediaItem &it) {
            return !it.viewOnce
                   && (it.kind == MediaKind::image || it.kind == MediaKind::video
                       || it.kind == MediaKind::vnote);
        };
        if (const auto *mc = x->content->as<MediaContent>()) {
            if (!visuel(mc->item)) {
                if (x == m && mc->item.kind == MediaKind::file) {
                    // A file opens with the desktop from the engine's private copy.
                    const auto path = co_await guard(BlobStore::instance().tempFile(mc->item));
                    if (path)
                        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
                    co_return;
                }
                continue;
            }
            if (x == m)
                first = int(entries.size());
            entries.push_back({x, mc->item, mc->caption.value_or(QString()), sender});
        } else if (const auto *ac = x->content->as<AlbumContent>()) {
            for (std::size_t i = 0; i < ac->items.size(); ++i) {
                if (!visuel(ac->items[i]))
                    continue;
                if (x == m && int(i) == index)
                    first = int(entries.size());
                entries.push_back({x, ac->items[i], ac->caption.value_or(QString()), sender});
            }
        }
    }
    ViewerActions a;
    a.onReply = [this](MsgPtr x) { repondre(x); };
    a.onForward = [this](MsgPtr x) { launch(this, transferer({x})); };
    a.onShowInChat = [this](MsgPtr x) { launch(this, sauter(x->id)); };
    co_await guard(ouvrirVisionneuse(this, std::move(entries), first, std::move(a)));
}

bool RoomScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == champ_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & Qt::ShiftModifier)) {
            launch(this, envoyer());
            return true;
        }
        if (k->key() == Qt::Key_Escape && (reponse_ || edition_)) {
            bandeau_->onClose();
            return true;
        }
        return false;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // The menu key (or Shift+F10) opens the message menu of the row under the cursor.
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Menu
            || (k->key() == Qt::Key_F10 && (k->modifiers() & Qt::ShiftModifier))) {
            if (const MsgPtr m = msgPtr(model_->messageAt(list_->currentRow())))
                launch(this, menu(m));
            return true;
        }
        return false;
    }
    if (watched != list_->viewport())
        return false;
    auto rowAt = [this](const QPoint &pos, QPointF &local) {
        const int row = list_->rowAt(pos);
        if (row >= 0)
            local = QPointF(pos - list_->rowRect(row).topLeft());
        return row;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        QPointF local;
        appuiRow_ = rowAt(e->position().toPoint(), local);
        appuiLong_ = false;
        if (e->button() == Qt::LeftButton && appuiRow_ >= 0 && selection_.isEmpty()) {
            const int row = appuiRow_;
            appui_.start(kAppuiLongMs, [this, row]() {
                appuiLong_ = true;
                if (const MsgPtr m = msgPtr(model_->messageAt(row)))
                    launch(this, menu(m));
            });
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        appui_.stop();
        if (appuiLong_) {
            appuiLong_ = false;
            return true;
        }
        QPointF local;
        const int row = rowAt(e->position().toPoint(), local);
        if (row >= 0 && row == appuiRow_)
            cliquer(row, local, e->button(), false);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        QPointF local;
        const int row = rowAt(e->position().toPoint(), local);
        if (row >= 0)
            cliquer(row, local, e->button(), true);
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        QPointF local;
        const int row = rowAt(e->position().toPoint(), local);
        const auto b = row >= 0 ? model_->bulle(row, list_->rowRect(row).width()) : nullptr;
        const Zone *z = b ? b->zoneAt(local) : nullptr;
        list_->viewport()->setCursor(z && z->kind != Zone::bulle ? Qt::PointingHandCursor
                                                                 : Qt::ArrowCursor);
        break;
    }
    default: break;
    }
    return false;
}

void RoomScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!selection_.isEmpty()) {
            viderSelection();
            return;
        }
    }
    if (event->matches(QKeySequence::Find)) {
        rechercher(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace brivo::conversation
