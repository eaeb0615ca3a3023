#include "features/chat/conversation/message_menu.h"

#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace brivo::conversation {

namespace {

constexpr double kLigne = 40, kPanneau = 250, kEmoji = 40, kMarge = 12;

// The window's picture, blurred once: downscaled, then drawn back up smoothly.
QImage flou(QWidget *window)
{
    const QImage shot = window->grab().toImage();
    if (shot.isNull())
        return {};
    const QSize small = (shot.size() / 12).expandedTo(QSize(1, 1));
    return shot.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QFont police(double size, int weight = 400)
{
    BrivoTextStyle s = BrivoType(BrivoTheme::instance().tokens()).body(std::nullopt, 1.0, weight);
    QFont f = s.font();
    f.setPixelSize(int(size));
    return f;
}

QString plier(const QString &text)
{
    QString d = text.normalized(QString::NormalizationForm_D).toLower();
    d.replace(QStringLiteral("œ"), QStringLiteral("oe"))
        .replace(QStringLiteral("æ"), QStringLiteral("ae"));
    QString out;
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

}  // namespace

MenuMessage::MenuMessage(QWidget *window, MenuOptions options)
    : QWidget(window), o_(std::move(options))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    fond_ = flou(window);
    setGeometry(window->rect());
    placer();
    setAccessibleName(QStringLiteral("Actions du message"));
}

std::vector<int> MenuMessage::ordre() const
{
    std::vector<int> out;
    for (int i = 0; i < int(o_.actions.size()); ++i)
        if (!o_.actions[std::size_t(i)].destructive)
            out.push_back(i);
    for (int i = 0; i < int(o_.actions.size()); ++i)
        if (o_.actions[std::size_t(i)].destructive)
            out.push_back(i);
    return out;
}

void MenuMessage::placer()
{
    const QRectF area = QRectF(rect()).adjusted(kMarge, kMarge, -kMarge, -kMarge);
    const int n = int(o_.actions.size());
    const bool separe = std::any_of(o_.actions.begin(), o_.actions.end(),
                                    [](const MessageAction &a) { return a.destructive; })
                        && std::any_of(o_.actions.begin(), o_.actions.end(),
                                       [](const MessageAction &a) { return !a.destructive; });
    double hp = n * kLigne + 12 + (separe ? 9 : 0);
    for (const MessageAction &a : o_.actions)
        if (a.subtitle)
            hp += 14;
    const double wb = (o_.reactions.size() + 1) * kEmoji + 12;
    QRectF b = o_.bubbleRect ? QRectF(*o_.bubbleRect) : QRectF();
    if (b.isEmpty())
        b = QRectF(area.center().x() - 120, area.center().y() - 60, 240, 0);
    // Keep the lifted bubble and both panels inside the window: shift it when needed.
    const double maxBulle = std::max(0.0, area.height() - hp - 56 - 16);
    if (b.height() > maxBulle)
        b.setHeight(maxBulle);
    double top = b.top() - 56 - 8;
    if (top < area.top())
        b.moveTop(b.top() + (area.top() - top));
    if (b.bottom() + 8 + hp > area.bottom())
        b.moveTop(std::max(area.top() + 64.0, area.bottom() - hp - 8 - b.height()));
    bulle_ = b;
    auto cote = [&](double w) {
        const double x = o_.mine ? b.right() - w : b.left();
        return std::clamp(x, area.left(), area.right() - w);
    };
    barre_ = QRectF(cote(wb), b.top() - 56 - 8 + 8, wb, 52);
    if (barre_.top() < area.top())
        barre_.moveTop(area.top());
    panneau_ = QRectF(cote(kPanneau), b.bottom() + 8, kPanneau, hp);
    lignes_.assign(std::size_t(n), QRectF());
    double y = panneau_.top() + 6;
    bool premierDestructif = true;
    for (int i : ordre()) {
        const MessageAction &a = o_.actions[std::size_t(i)];
        if (a.destructive && premierDestructif && separe) {
            y += 9;
            premierDestructif = false;
        }
        const double h = kLigne + (a.subtitle ? 14 : 0);
        lignes_[std::size_t(i)] = QRectF(panneau_.left() + 6, y, kPanneau - 12, h);
        y += h;
    }
    reactions_.clear();
    for (int i = 0; i <= o_.reactions.size(); ++i)
        reactions_.emplace_back(barre_.left() + 6 + i * kEmoji, barre_.top() + 6, kEmoji, kEmoji);
}

QRectF MenuMessage::ligne(int index) const
{
    return index >= 0 && index < int(lignes_.size()) ? lignes_[std::size_t(index)] : QRectF();
}

QRectF MenuMessage::reaction(int index) const
{
    return index >= 0 && index < int(reactions_.size()) ? reactions_[std::size_t(index)] : QRectF();
}

void MenuMessage::fermer()
{
    if (fini_)
        return;
    fini_ = true;
    hide();
    emit closed();
}

void MenuMessage::choisir(int index)
{
    if (fini_ || index < 0 || index >= int(o_.actions.size()))
        return;
    auto run = o_.actions[std::size_t(index)].onTap;
    fermer();
    if (run)
        run();
}

void MenuMessage::reagir(const QString &emoji)
{
    if (fini_)
        return;
    auto react = o_.onReact;
    fermer();
    if (react)
        react(emoji);
}

QCoro::Task<void> MenuMessage::plusDeReactions()
{
    QPointer<MenuMessage> self(this);
    hide();
    const std::optional<QString> emoji = co_await choisirEmoji(parentWidget());
    if (!self)
        co_return;
    if (emoji)
        reagir(*emoji);
    else
        fermer();
}

void MenuMessage::resizeEvent(QResizeEvent *) { placer(); }

void MenuMessage::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!fond_.isNull())
        p.drawImage(rect(), fond_);
    QColor scrim = t.scrim;
    p.fillRect(rect(), scrim);
    if (!o_.snapshot.isNull())
        p.drawImage(bulle_.topLeft(), o_.snapshot,
                    QRectF(QPointF(0, 0), bulle_.size() * o_.snapshot.devicePixelRatio()));
    auto carte = [&](const QRectF &r, double radius) {
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(r, radius, radius);
    };
    // Reactions bar.
    carte(barre_, 26);
    const QFont emojiFont = police(26);
    for (int i = 0; i < int(reactions_.size()); ++i) {
        const QRectF r = reactions_[std::size_t(i)];
        const bool plus = i == o_.reactions.size();
        const bool mienne = !plus && o_.myReaction && *o_.myReaction == o_.reactions[i];
        if (mienne || hoverReaction_ == i) {
            p.setPen(Qt::NoPen);
            p.setBrush(mienne ? QColor(t.brandTint) : QColor(t.fill));
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        }
        if (plus) {
            dessinerGlyphe(p, r.adjusted(10, 10, -10, -10), Glyphe::plus, t.text2, 2);
        } else {
            p.setFont(emojiFont);
            p.setPen(QColor(t.text));
            p.drawText(r, Qt::AlignCenter, o_.reactions[i]);
        }
    }
    // Actions panel.
    if (!o_.actions.empty()) {
        carte(panneau_, 16);
        const QFont f = police(14, 500), sub = police(11.5);
        bool premierDestructif = true;
        for (int i : ordre()) {
            const MessageAction &a = o_.actions[std::size_t(i)];
            const QRectF r = lignes_[std::size_t(i)];
            if (a.destructive && premierDestructif && i != ordre().front()) {
                p.setPen(QPen(QColor(t.line), t.hairline()));
                p.drawLine(QPointF(panneau_.left() + 12, r.top() - 5),
                           QPointF(panneau_.right() - 12, r.top() - 5));
                premierDestructif = false;
            }
            if (i == current_) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(t.fill));
                p.drawRoundedRect(r, 10, 10);
            }
            const QColor ink = a.destructive ? QColor(t.danger) : QColor(t.text);
            dessinerGlyphe(p, QRectF(r.left() + 10, r.top() + 10, 20, 20), a.icon, ink);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRectF(r.left() + 42, r.top(), r.width() - 50, kLigne),
                       Qt::AlignVCenter | Qt::AlignLeft, a.label);
            if (a.subtitle) {
                p.setFont(sub);
                p.setPen(QColor(t.text2));
                p.drawText(QRectF(r.left() + 42, r.top() + kLigne - 10, r.width() - 50, 16),
                           Qt::AlignVCenter | Qt::AlignLeft, *a.subtitle);
            }
        }
    }
}

void MenuMessage::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (!barre_.contains(pos) && !panneau_.contains(pos) && !bulle_.contains(pos))
        fermer();
}

void MenuMessage::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    int cur = -1, hov = -1;
    for (int i = 0; i < int(lignes_.size()); ++i)
        if (lignes_[std::size_t(i)].contains(pos))
            cur = i;
    for (int i = 0; i < int(reactions_.size()); ++i)
        if (reactions_[std::size_t(i)].contains(pos))
            hov = i;
    if (cur != current_ || hov != hoverReaction_) {
        current_ = cur;
        hoverReaction_ = hov;
        update();
    }
}

void MenuMessage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    for (int i = 0; i < int(lignes_.size()); ++i)
        if (lignes_[std::size_t(i)].contains(pos)) {
            choisir(i);
            return;
        }
    for (int i = 0; i < int(reactions_.size()); ++i)
        if (reactions_[std::size_t(i)].contains(pos)) {
            if (i == o_.reactions.size())
                launch(this, plusDeReactions());
            else
                reagir(o_.reactions[i]);
            return;
        }
}

void MenuMessage::keyPressEvent(QKeyEvent *event)
{
    const std::vector<int> order = ordre();
    auto pos = std::find(order.begin(), order.end(), current_);
    switch (event->key()) {
    case Qt::Key_Escape: fermer(); return;
    case Qt::Key_Down:
        current_ = order.empty()                                  ? -1
                   : pos == order.end() || pos + 1 == order.end() ? order.front()
                                                                  : *(pos + 1);
        update();
        return;
    case Qt::Key_Up:
        current_ = order.empty()                                ? -1
                   : pos == order.end() || pos == order.begin() ? order.back()
                                                                : *(pos - 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: choisir(current_); return;
    default: QWidget::keyPressEvent(event);
    }
}

QCoro::Task<void> showMessageContextMenu(QWidget *context, MenuOptions options)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        co_return;
    QPointer<MenuMessage> menu = new MenuMessage(window, std::move(options));
    menu->show();
    menu->raise();
    menu->setFocus();
    co_await qCoro(menu.data(), &MenuMessage::closed);
    if (menu)
        menu->deleteLater();
}

// ---- emoji picker ----------------------------------------------------------------------------

const QStringList &famillesEmoji()
{
    static const QStringList f{
        QStringLiteral("Smileys et émotions"), QStringLiteral("Personnes et gestes"),
        QStringLiteral("Animaux et nature"),   QStringLiteral("Nourriture et boissons"),
        QStringLiteral("Activités et objets"), QStringLiteral("Symboles")};
    return f;
}

const std::vector<EmojiEntry> &emojiTable()
{
    static const std::vector<EmojiEntry> t{
        {"😀", "visage souriant", 0},
        {"😃", "visage souriant avec de grands yeux", 0},
        {"😄", "visage souriant avec yeux rieurs", 0},
        {"😁", "visage tout sourire", 0},
        {"😆", "visage souriant avec yeux plissés", 0},
        {"😅", "visage souriant avec une goutte de sueur", 0},
        {"🤣", "se rouler par terre de rire", 0},
        {"😂", "visage riant aux larmes", 0},
        {"🙂", "visage avec un léger sourire", 0},
        {"😉", "visage faisant un clin d’œil", 0},
        {"😊", "visage souriant avec yeux rieurs et joues roses", 0},
        {"😇", "visage souriant avec auréole", 0},
        {"🥰", "visage souriant avec cœurs", 0},
        {"😍", "visage souriant avec yeux en forme de cœur", 0},
        {"🤩", "visage avec étoiles à la place des yeux", 0},
        {"😘", "visage envoyant un bisou", 0},
        {"😋", "miam", 0},
        {"😜", "visage qui tire la langue et fait un clin d’œil", 0},
        {"🤔", "visage en pleine réflexion", 0},
        {"🤨", "visage avec un sourcil levé", 0},
        {"😐", "visage neutre", 0},
        {"😑", "visage sans expression", 0},
        {"🙄", "visage roulant des yeux", 0},
        {"😏", "visage avec un sourire malin", 0},
        {"😴", "visage endormi", 0},
        {"😎", "visage avec lunettes de soleil", 0},
        {"🤓", "visage de premier de la classe", 0},
        {"😕", "visage confus", 0},
        {"😟", "visage inquiet", 0},
        {"😮", "visage avec bouche ouverte", 0},
        {"😲", "visage stupéfait", 0},
        {"😳", "visage qui rougit", 0},
        {"🥺", "visage implorant", 0},
        {"😢", "visage qui pleure", 0},
        {"😭", "visage qui pleure à chaudes larmes", 0},
        {"😱", "visage qui hurle de peur", 0},
        {"😤", "visage avec fumée sortant des narines", 0},
        {"😡", "visage boudeur", 0},
        {"🤯", "tête qui explose", 0},
        {"🥳", "visage festif", 0},
        {"🤗", "visage qui fait un câlin", 0},
        {"🤫", "visage qui fait chut", 0},
        {"🙃", "visage à l’envers", 0},
        {"❤️", "cœur rouge", 0},
        {"🧡", "cœur orange", 0},
        {"💛", "cœur jaune", 0},
        {"💚", "cœur vert", 0},
        {"💙", "cœur bleu", 0},
        {"💜", "cœur violet", 0},
        {"💔", "cœur brisé", 0},
        {"💯", "cent points", 0},
        {"🔥", "feu", 0},
        {"✨", "étincelles", 0},
        {"👍", "pouce vers le haut", 1},
        {"👎", "pouce vers le bas", 1},
        {"👌", "ok", 1},
        {"✌️", "v de la victoire", 1},
        {"🤞", "doigts croisés", 1},
        {"👏", "applaudissements", 1},
        {"🙌", "mains levées", 1},
        {"🙏", "mains en prière merci", 1},
        {"🤝", "poignée de main", 1},
        {"💪", "biceps contracté", 1},
        {"👋", "signe de la main bonjour", 1},
        {"👀", "yeux", 1},
        {"🧠", "cerveau", 1},
        {"🤷", "personne qui hausse les épaules", 1},
        {"🙋", "personne qui lève la main", 1},
        {"🎉", "cotillons fête", 4},
        {"🎊", "confettis", 4},
        {"🎁", "cadeau", 4},
        {"🏆", "trophée", 4},
        {"⚽", "ballon de football", 4},
        {"💼", "porte-documents", 4},
        {"📎", "trombone", 4},
        {"📅", "calendrier", 4},
        {"📌", "punaise", 4},
        {"📞", "combiné téléphonique", 4},
        {"💡", "ampoule idée", 4},
        {"🔒", "cadenas fermé", 4},
        {"📈", "graphique en hausse", 4},
        {"💶", "billet en euros", 4},
        {"🚀", "fusée", 4},
        {"☕", "boisson chaude café", 3},
        {"🍕", "pizza", 3},
        {"🍰", "gâteau", 3},
        {"🍾", "bouteille de champagne", 3},
        {"🥐", "croissant", 3},
        {"🍷", "verre de vin", 3},
        {"🐶", "tête de chien", 2},
        {"🐱", "tête de chat", 2},
        {"🌞", "soleil avec visage", 2},
        {"🌧️", "nuage avec pluie", 2},
        {"🌈", "arc-en-ciel", 2},
        {"🌻", "tournesol", 2},
        {"✅", "bouton coché", 5},
        {"❌", "croix", 5},
        {"⚠️", "avertissement", 5},
        {"❓", "point d’interrogation rouge", 5},
        {"❗", "point d’exclamation rouge", 5},
        {"➡️", "flèche droite", 5},
    };
    return t;
}

std::vector<const EmojiEntry *> chercherEmoji(const QString &query)
{
    const QStringList words = plier(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<const EmojiEntry *> out;
    for (const EmojiEntry &e : emojiTable()) {
        const QString name = plier(QString::fromUtf8(e.nom));
        if (std::all_of(words.begin(), words.end(),
                        [&](const QString &w) { return name.contains(w); }))
            out.push_back(&e);
    }
    return out;
}

namespace {

// The picker's grid: painted, one cell per emoji, family headings between.
class GrilleEmoji final : public QWidget {
public:
    explicit GrilleEmoji(QWidget *parent) : QWidget(parent)
    {
        setMouseTracking(true);
        filtrer({});
    }
    std::function<void(QString)> onPick;

    void filtrer(const QString &q)
    {
        items_ = chercherEmoji(q);
        updateGeometry();
        update();
    }
    [[nodiscard]] const std::vector<const EmojiEntry *> &items() const { return items_; }

    QSize sizeHint() const override
    {
        const int cols = 8;
        return {cols * 40, int((items_.size() + cols - 1) / cols) * 40 + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = police(24);
        p.setFont(f);
        const int cols = std::max(1, width() / 40);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const QRectF r(double(int(i) % cols) * 40, double(int(i) / cols) * 40, 40, 40);
            if (int(i) == hover_) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(t.fill));
                p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 10, 10);
            }
            p.setPen(QColor(t.text));
            p.drawText(r, Qt::AlignCenter, QString::fromUtf8(items_[i]->emoji));
        }
        if (items_.empty()) {
            p.setFont(police(13));
            p.setPen(QColor(t.text2));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Aucun émoji"));
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int h = at(e->position());
        if (h != hover_) {
            hover_ = h;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const int i = at(e->position());
        if (i >= 0 && onPick)
            onPick(QString::fromUtf8(items_[std::size_t(i)]->emoji));
    }

private:
    int at(const QPointF &pos) const
    {
        const int cols = std::max(1, width() / 40);
        const int i = int(pos.y() / 40) * cols + int(pos.x() / 40);
        return pos.x() < cols * 40 && i >= 0 && i < int(items_.size()) ? i : -1;
    }
    std::vector<const EmojiEntry *> items_;
    int hover_ = -1;
};

// The picker's layer: a veil, and a card holding the search field and the grid.
class ChoixEmoji final : public QWidget {
    Q_OBJECT
public:
    explicit ChoixEmoji(QWidget *window) : QWidget(window)
    {
        setGeometry(window->rect());
        carte_ = new QWidget(this);
        auto *v = new QVBoxLayout(carte_);
        v->setContentsMargins(12, 12, 12, 12);
        champ_ = new QLineEdit(carte_);
        champ_->setPlaceholderText(QStringLiteral("Rechercher un émoji"));
        grille_ = new GrilleEmoji(carte_);
        v->addWidget(champ_);
        v->addWidget(grille_, 1);
        connect(champ_, &QLineEdit::textChanged, this,
                [this](const QString &q) { grille_->filtrer(q); });
        connect(champ_, &QLineEdit::returnPressed, this, [this]() {
            if (!grille_->items().empty())
                finir(QString::fromUtf8(grille_->items().front()->emoji));
        });
        grille_->onPick = [this](const QString &e) { finir(e); };
        const int w = std::min(360, window->width() - 24);
        carte_->setGeometry((width() - w) / 2, std::max(12, (height() - 420) / 2), w,
                            std::min(420, height() - 24));
        champ_->setFocus();
    }
    std::optional<QString> choix;
    void finir(std::optional<QString> e)
    {
        if (fini_)
            return;
        fini_ = true;
        choix = std::move(e);
        hide();
        emit closed();
    }
    QLineEdit *champ() const { return champ_; }
    GrilleEmoji *grille() const { return grille_; }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(t.scrim));
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(QRectF(carte_->geometry()), 18, 18);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!carte_->geometry().contains(e->position().toPoint()))
            finir(std::nullopt);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape)
            finir(std::nullopt);
        else
            QWidget::keyPressEvent(e);
    }

private:
    QWidget *carte_ = nullptr;
    QLineEdit *champ_ = nullptr;
    GrilleEmoji *grille_ = nullptr;
    bool fini_ = false;
};

}  // namespace

QCoro::Task<std::optional<QString>> choisirEmoji(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        co_return std::nullopt;
    QPointer<ChoixEmoji> layer = new ChoixEmoji(window);
    layer->show();
    layer->raise();
    layer->champ()->setFocus();
    co_await qCoro(layer.data(), &ChoixEmoji::closed);
    if (!layer)
        co_return std::nullopt;
    const std::optional<QString> out = layer->choix;
    layer->deleteLater();
    co_return out;
}

}  // namespace brivo::conversation

#include "message_menu.moc"
