#include "design/components/brivo_confirm.h"

#include "core/channels/method_channel.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/overlay_sheet.h"
#include "design/theme/brivo_type.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo {

namespace {

std::optional<bool> &silenceOverride()
{
    static std::optional<bool> value;
    return value;
}

bool silencieux()
{
    if (silenceOverride())
        return *silenceOverride();
    // The test harness runs on the offscreen platform.
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

// Keys of a drawn dialog: Escape (and Ctrl+. for lists) and Return answer for it.
class DialogKeys final : public QObject {
public:
    DialogKeys(OverlaySheet *sheet, std::function<void(QKeyEvent *)> onKey)
        : QObject(sheet), onKey_(std::move(onKey))
    {
        sheet->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        onKey_(key);
        return key->isAccepted();
    }

private:
    std::function<void(QKeyEvent *)> onKey_;
};

// One full-width row of the drawn action list.
class LigneAction final : public QWidget {
public:
    LigneAction(const QString &label, const BrivoTextStyle &style, std::function<void()> onPress)
        : onPress_(std::move(onPress))
    {
        setMinimumHeight(56);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(label);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        auto *text = new BrivoTextLabel(label, style, 2);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (rect().contains(e->position().toPoint())) {
            const std::function<void()> fn = onPress_;
            fn();
        }
    }

private:
    std::function<void()> onPress_;
};

// A one-pixel rule in a colour of the tokens, taken at paint time.
class Filet final : public QWidget {
public:
    using Couleur = BrivoColor (*)(const BrivoTokens &);
    explicit Filet(Couleur colour) : colour_(colour) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), colour_(BrivoTokens::of(this)).qcolor());
    }

private:
    Couleur colour_;
};

BrivoGlass *card(double radius)
{
    auto *glass = new BrivoGlass;
    glass->setRadius(radius);
    glass->setDense(true);
    glass->setOmbre(true);
    return glass;
}

}  // namespace

void AlerteMac::setSilencieux(std::optional<bool> value) { silenceOverride() = value; }

QCoro::Task<std::optional<int>> AlerteMac::montrer(QString titre, QString message,
                                                   QStringList boutons, int annuler,
                                                   std::optional<int> destructif)
{
    BinaryMessenger *messenger = BrivoPlateforme::messenger();
    if (silencieux() || !messenger)
        co_return std::nullopt;
    ChannelList labels;
    for (const QString &b : boutons)
        labels.push_back(b);
    ChannelMap args;
    args.insert(QStringLiteral("titre"), titre);
    args.insert(QStringLiteral("message"), message);
    args.insert(QStringLiteral("boutons"), labels);
    args.insert(QStringLiteral("annuler"), annuler);
    args.insert(QStringLiteral("destructif"),
                destructif ? ChannelValue(*destructif) : ChannelValue());
    args.insert(QStringLiteral("critique"), false);
    try {
        const MethodChannel channel(QStringLiteral("brivo/mac"), messenger);
        QCoro::Task<ChannelValue> call = channel.invokeMethod(QStringLiteral("alerte"), args);
        const ChannelValue answer = co_await std::move(call);
        if (!answer.isInt())
            co_return std::nullopt;
        const qint64 index = answer.toInt();
        if (index < 0 || index >= boutons.size())
            co_return std::nullopt;
        co_return int(index);
    } catch (const ChannelException &) {
        co_return std::nullopt;
    }
}

bool boutonsEmpiles(const QString &confirm, const QString &cancel, bool grandeTaille)
{
    return grandeTaille || confirm.size() + cancel.size() >= 27;
}

QCoro::Task<std::optional<bool>> alerteDessinee(QWidget *context, QString confirmLabel,
                                                QString cancelLabel, bool destructive,
                                                QString message, QString title)
{
    QPointer<QWidget> guard(context);
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return std::nullopt;
    const BrivoTokens t = BrivoTokens::of(context);
    const BrivoTexte texte(t);

    BrivoGlass *glass = card(22);
    const QMargins shadow = glass->shadowMargins();
    auto *column = new QVBoxLayout(glass);
    column->setContentsMargins(shadow.left() + 20, shadow.top() + 20, shadow.right() + 20,
                               shadow.bottom() + 16);
    column->setSpacing(0);
    BrivoTextStyle titleStyle = texte.headline();
    auto *titleLabel = new BrivoTextLabel(title, titleStyle, 4);
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);
    if (!message.isEmpty()) {
        column->addSpacing(6);
        auto *text = new BrivoTextLabel(message, texte.footnote().withColor(t.text2), 12);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
    }
    column->addSpacing(18);
    glass->setAccessibleName(title);

    OverlaySheet::Options options;
    options.maxWidth = 300 + shadow.left() + shadow.right();
    options.centred = true;
    options.veilDismisses = false;
    options.transitionMs = 220;
    options.from = TransitionStart{QPointF(0, 0), 1.08};
    auto sheet = std::make_shared<QPointer<OverlaySheet>>();
    options.onDismissRequest = [sheet]() {
        if (*sheet)
            (*sheet)->close(false);
    };

    auto closeWith = [sheet](bool value) {
        return [sheet, value]() {
            if (*sheet)
                (*sheet)->close(value);
        };
    };
    auto *cancel = new BrivoButton({cancelLabel, BrivoButtonVariant::Secondary}, closeWith(false));
    auto *confirm = new BrivoButton(
        {confirmLabel, destructive ? BrivoButtonVariant::Danger : BrivoButtonVariant::Primary},
        closeWith(true));
    for (BrivoButton *b : {cancel, confirm}) {
        BrivoButton::State s = b->state();
        s.expand = true;
        b->setState(s);
    }
    if (boutonsEmpiles(confirmLabel, cancelLabel)) {
        column->addWidget(confirm);
        column->addSpacing(8);
        column->addWidget(cancel);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
    }

    *sheet = OverlaySheet::open(host, glass, options);
    new DialogKeys(*sheet, [sheet, destructive](QKeyEvent *key) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            key->accept();
            if (*sheet)
                (*sheet)->close(!destructive);
        } else {
            key->ignore();
        }
    });
    QAccessibleEvent announce(glass, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    const QVariant answer = co_await (*sheet)->result();
    if (!guard || !answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<bool> brivoConfirm(QWidget *context, QString message, BrivoConfirmOptions options)
{
    QPointer<QWidget> guard(context);
    const BrivoNature nature =
        options.nature.value_or(options.danger ? BrivoNature::Destructive : BrivoNature::Choix);
    const bool destructive = nature == BrivoNature::Destructive;
    if (destructive)
        BrivoHaptique::alerte();
    QStringList boutons;
    boutons << options.confirmLabel << options.cancelLabel;
    std::optional<int> destructif;
    if (destructive)
        destructif = 0;
    QCoro::Task<std::optional<int>> ask =
        AlerteMac::montrer(options.title, message, boutons, 1, destructif);
    const std::optional<int> native = co_await std::move(ask);
    if (native)
        co_return *native == 0;
    if (!guard)
        co_return false;
    QCoro::Task<std::optional<bool>> drawing = alerteDessinee(
        guard, options.confirmLabel, options.cancelLabel, destructive, message, options.title);
    const std::optional<bool> drawn = co_await std::move(drawing);
    co_return drawn.value_or(false);
}

QCoro::Task<QVariant> brivoFeuilleActions(QWidget *context, std::vector<BrivoChoixAction> choix,
                                          QString title, QString annuler, QString message)
{
    QPointer<QWidget> guard(context);
    if (choix.size() <= 3) {
        QStringList boutons;
        std::optional<int> destructif;
        for (std::size_t i = 0; i < choix.size(); ++i) {
            boutons << choix[i].label;
            if (choix[i].destructive && !destructif)
                destructif = int(i);
        }
        boutons << annuler;
        QCoro::Task<std::optional<int>> ask =
            AlerteMac::montrer(title, message, boutons, int(choix.size()), destructif);
        const std::optional<int> native = co_await std::move(ask);
        if (native)
            co_return *native < int(choix.size()) ? choix[std::size_t(*native)].value : QVariant();
        if (!guard)
            co_return QVariant();
    }
    OverlayHost *host = OverlayHost::of(guard);
    if (!host)
        co_return QVariant();

    const BrivoTokens t = BrivoTokens::of(guard);
    const BrivoTexte texte(t);
    const BrivoType type(t);
    BrivoGlass *glass = card(28);
    const QMargins shadow = glass->shadowMargins();
    auto *column = new QVBoxLayout(glass);
    column->setContentsMargins(shadow);
    column->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 16, 20, 14);
    header->setSpacing(4);
    BrivoTextStyle titleStyle = texte.footnote().withColor(t.text2);
    titleStyle.weight = BrivoType(t).poids(600);
    auto *titleLabel = new BrivoTextLabel(title, titleStyle, 3);
    titleLabel->setAlignment(Qt::AlignHCenter);
    header->addWidget(titleLabel);
    if (!message.isEmpty()) {
        auto *text = new BrivoTextLabel(message, texte.footnote().withColor(t.text3), 6);
        text->setAlignment(Qt::AlignHCenter);
        header->addWidget(text);
    }
    column->addLayout(header);

    auto sheet = std::make_shared<QPointer<OverlaySheet>>();
    const Filet::Couleur divider = [](const BrivoTokens &k) {
        return k.text.withAlpha(k.dark() ? 0.09 : 0.07);
    };
    for (const BrivoChoixAction &c : choix) {
        column->addWidget(new Filet(divider));
        const QVariant value = c.value;
        column->addWidget(new LigneAction(
            c.label, type.body(c.destructive ? t.danger : t.brandText, 1.0, 500), [sheet, value]() {
                if (*sheet)
                    (*sheet)->close(value);
            }));
    }
    column->addWidget(new Filet([](const BrivoTokens &k) { return BrivoGlass::filet(k); }));
    column->addWidget(new LigneAction(annuler, type.body(t.brandText, 1.0, 700), [sheet]() {
        if (*sheet)
            (*sheet)->close();
    }));

    OverlaySheet::Options options;
    options.maxWidth = 340 + shadow.left() + shadow.right();
    options.centred = true;
    options.from = TransitionStart{QPointF(0, 0), 1.06};
    *sheet = OverlaySheet::open(host, glass, options);
    new DialogKeys(*sheet, [sheet](QKeyEvent *key) {
        if (key->key() == Qt::Key_Period && key->modifiers() == Qt::ControlModifier) {
            key->accept();
            if (*sheet)
                (*sheet)->dismiss();
        } else {
            key->ignore();
        }
    });
    co_return co_await (*sheet)->result();
}

QSize contraintesBulle(int width, const QSize &area, int topInset, int bottomInset)
{
    return {std::min(width, area.width() - 32),
            std::max(120, area.height() - topInset - bottomInset - 24)};
}

QRect placerBulle(const QRect &anchor, const QSize &area, int topInset, int bottomInset,
                  const QSize &child)
{
    // QRect's bottom() is inclusive; anchors are measured as top + height.
    const int anchorBottom = anchor.top() + anchor.height();
    int y = anchorBottom + 8;
    if (y + child.height() > area.height() - bottomInset - 12)
        y = std::max(topInset + 12, anchor.top() - 8 - child.height());
    const int centre = anchor.left() + anchor.width() / 2;
    const int x =
        std::clamp(centre - child.width() / 2, 16, std::max(16, area.width() - child.width() - 16));
    return QRect(QPoint(x, y), child);
}

}  // namespace brivo
