#include "design/components/brivo_sheet.h"

#include "core/services/clock.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_interpolation.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

const QString kAnnuler = QStringLiteral("Annuler");
constexpr int kRadius = 28;
constexpr int kMaxWidth = 560;
constexpr int kMaxWidthFull = 760;
constexpr int kFreeAfterMs = 1000;
constexpr int kSubtitleLines = 3;

bool principal(BrivoButtonVariant v)
{
    return v == BrivoButtonVariant::Primary || v == BrivoButtonVariant::Success
           || v == BrivoButtonVariant::Danger;
}

// A hairline across the sheet.
class Filet final : public QWidget {
public:
    Filet() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), BrivoGlass::filet(BrivoTokens::of(this)).qcolor());
    }
};

// The brand tile holding the header's glyph.
class TuileMarque final : public QWidget {
public:
    explicit TuileMarque(QString icon)
        : icon_(std::move(icon)), anim_(new BrivoInterpolation([this]() { update(); }, this))
    {
        setFixedSize(36, 36);
        couleur_ = BrivoTokens::of(this).brand;
        // A new brand colour (theme or server) blends into the tile.
        connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { changer(icon_); });
    }
    void changer(QString icon)
    {
        depuis_ = actuelle();
        icon_ = std::move(icon);
        couleur_ = BrivoTokens::of(this).brand;
        anim_->start(BrivoMotion::of(BrivoEnTeteFeuille::kAnimMs), BrivoMotion::standardCurve());
    }
    [[nodiscard]] BrivoColor actuelle() const
    {
        return anim_->isRunning() ? lerpColor(depuis_, couleur_, anim_->value()) : couleur_;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(actuelle().qcolor());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        BrivoIcon::paint(p, QRectF(8.5, 8.5, 19, 19), icon_, t.onBrand);
    }

private:
    QString icon_;
    BrivoInterpolation *anim_;
    BrivoColor couleur_, depuis_;
};

// The footer's buttons, right-aligned.
QWidget *barreBoutons(const std::vector<BrivoButton *> &boutons)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    row->addStretch();
    for (BrivoButton *b : boutons)
        row->addWidget(b);
    return bar;
}

}  // namespace

bool estSortie(const QString &label)
{
    static const char16_t *const prefixes[] = {
        u"Annuler",   u"Fermer", u"Garder",  u"Plus tard", u"Pas maintenant",
        u"Non merci", u"Retour", u"Terminé", u"Compris",   u"OK"};
    return std::any_of(std::begin(prefixes), std::end(prefixes), [&label](const char16_t *p) {
        return label.startsWith(QString::fromUtf16(p));
    });
}

BrivoDisposition disposerPied(std::vector<BrivoSheetAction> actions,
                              std::optional<BrivoSheetAction> terminer)
{
    BrivoDisposition d;
    d.annuler = [](BrivoSheet &sheet) { sheet.pop(); };
    if (!terminer && actions.size() == 2 && actions[0].label == kAnnuler
        && actions[0].variant != BrivoButtonVariant::Primary
        && (actions[1].variant == BrivoButtonVariant::Primary
            || actions[1].variant == BrivoButtonVariant::Success)) {
        d.annuler = actions[0].onPressed;
        actions.erase(actions.begin());
    }
    if (terminer)
        actions.push_back(*terminer);
    std::vector<BrivoSheetAction> sorties, principales, autres;
    for (BrivoSheetAction &a : actions) {
        if (a.label == kAnnuler || (!principal(a.variant) && estSortie(a.label)))
            sorties.push_back(std::move(a));
        else if (principal(a.variant))
            principales.push_back(std::move(a));
        else
            autres.push_back(std::move(a));
    }
    d.pied = std::move(autres);
    if (sorties.empty()) {
        // The generated way out runs the cancel callback, whatever it became.
        const std::function<void(BrivoSheet &)> annuler = d.annuler;
        d.pied.push_back({kAnnuler, annuler, BrivoButtonVariant::Secondary});
    } else {
        d.pied.insert(d.pied.end(), sorties.begin(), sorties.end());
    }
    d.pied.insert(d.pied.end(), principales.begin(), principales.end());
    return d;
}

// ---------------------------------------------------------------------------------------------

BrivoSheet::BrivoSheet(std::function<QWidget *(BrivoSheet &)> builder, BrivoSheetOptions options)
    : options_(std::move(options))
{
    setObjectName(QStringLiteral("brivo-sheet"));
    if (options_.estModifie)
        BrivoGardeSaisie::poser(this, options_.estModifie);

    auto *glassLayout = new QVBoxLayout(this);
    glassLayout->setContentsMargins(0, 0, 0, 0);
    auto *glass = new BrivoGlass;
    glass->setRadius(kRadius);
    glass->setDense(true);
    glass->setOmbre(true);
    glassLayout->addWidget(glass);
    auto *column = new QVBoxLayout(glass);
    column->setContentsMargins(glass->shadowMargins());
    column->setSpacing(0);
    column->addSpacing(6);
    const bool titled = !options_.title.isEmpty();
    if (titled) {
        header_ = buildHeader();
        column->addWidget(header_);
        column->addWidget(new Filet);
    }
    // A sheet without content is its header above its buttons, with no empty band between.
    content_ = builder ? builder(*this) : nullptr;
    if (options_.bare) {
        if (!content_)
            content_ = new QWidget;
        body_ = content_;
    } else {
        const QMargins insets(20, titled ? 16 : 4, 20, 12);
        body_ = new BrivoSheetBody(content_, buildFooter(), options_.scrollable, insets);
    }
    column->addWidget(body_, 1);
}

BrivoSheet::~BrivoSheet() { BrivoGardeSaisie::retirer(this); }

QWidget *BrivoSheet::buildHeader()
{
    return new BrivoEnTeteFeuille(options_.title, options_.subtitle, options_.icon,
                                  options_.leading);
}

BrivoEnTeteFeuille::BrivoEnTeteFeuille(QString title, QString subtitle, QString icon,
                                       QWidget *leading, QWidget *parent)
    : QWidget(parent),
      from_(20, 14, 8, 14),
      to_(20, 14, 8, 14),
      anim_(new BrivoInterpolation([this]() { appliquer(); }, this))
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(to_);
    row->setSpacing(0);
    if (leading) {
        auto *box = new QWidget;
        box->setFixedSize(36, 36);
        auto *centre = new QHBoxLayout(box);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(leading, 0, Qt::AlignCenter);
        row->addWidget(box, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    } else if (!icon.isEmpty()) {
        tuile_ = new TuileMarque(std::move(icon));
        row->addWidget(tuile_, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new BrivoTextLabel(title, BrivoType(t).display(1.35)));
    if (!subtitle.isEmpty())
        texts->addWidget(
            new BrivoTextLabel(subtitle, BrivoType(t).body(t.text3, 0.85), kSubtitleLines));
    row->addLayout(texts, 1);
    row->addSpacing(12);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("heading"));
}

QMargins BrivoEnTeteFeuille::marges() const
{
    const double v = anim_->value();
    auto mix = [v](int a, int b) { return int(std::lround(a + (b - a) * v)); };
    return {mix(from_.left(), to_.left()), mix(from_.top(), to_.top()),
            mix(from_.right(), to_.right()), mix(from_.bottom(), to_.bottom())};
}

void BrivoEnTeteFeuille::setMarges(QMargins marges)
{
    if (marges == to_)
        return;
    from_ = this->marges();
    to_ = marges;
    anim_->start(BrivoMotion::of(kAnimMs), BrivoMotion::standardCurve());
}

void BrivoEnTeteFeuille::appliquer() { layout()->setContentsMargins(marges()); }

void BrivoEnTeteFeuille::setIcone(QString icon)
{
    if (auto *tile = static_cast<TuileMarque *>(tuile_))
        tile->changer(std::move(icon));
}

std::vector<BrivoButton *> BrivoSheet::buildFooter()
{
    std::vector<BrivoButton *> buttons;
    const BrivoDisposition d = disposerPied(options_.actions, options_.terminer);
    QPointer<BrivoSheet> self(this);
    for (const BrivoSheetAction &a : d.pied) {
        const std::function<void(BrivoSheet &)> press = a.onPressed;
        buttons.push_back(new BrivoButton({a.label, a.variant}, [self, press]() {
            if (self && press)
                press(*self);
        }));
    }
    return buttons;
}

std::vector<BrivoButton *> BrivoSheet::footerButtons() const
{
    if (auto *body = qobject_cast<BrivoSheetBody *>(body_))
        return body->footer();
    std::vector<BrivoButton *> out;
    for (auto *b : body_->findChildren<BrivoSheetBody *>())
        out.insert(out.end(), b->footer().begin(), b->footer().end());
    return out;
}

BrivoSheetBody::BrivoSheetBody(QWidget *content, std::vector<BrivoButton *> footer, bool scrollable,
                               QMargins insets, BrivoSheet *bareSheet, QWidget *parent)
    : QWidget(parent), content_(content), footer_(std::move(footer)), insets_(insets)
{
    if (footer_.empty())
        insets_.setBottom(20);
    if (bareSheet && bareSheet->isBare() && !footer_.empty()) {
        const bool hasWayOut = std::any_of(footer_.begin(), footer_.end(), [](BrivoButton *b) {
            return b->state().variant != BrivoButtonVariant::Primary && estSortie(b->state().label);
        });
        if (!hasWayOut) {
            QPointer<BrivoSheet> sheet(bareSheet);
            footer_.insert(footer_.begin(),
                           new BrivoButton({kAnnuler, BrivoButtonVariant::Secondary}, [sheet]() {
                               if (sheet)
                                   sheet->pop();
                           }));
        }
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!content_) {
        if (!footer_.empty())
            column->addWidget(bar_ = barreBoutons(footer_));
        return;
    }
    auto *inset = new QWidget;
    auto *insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(insets_);
    insetLayout->addWidget(content_);
    if (scrollable) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(inset);
        inset->setAutoFillBackground(false);  // the sheet's surface shows through
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(inset, 1);
    }
    if (!footer_.empty()) {
        column->addWidget(new Filet);
        column->addWidget(bar_ = barreBoutons(footer_));
    }
}

bool renonce(const QWidget *widget)
{
    if (!widget)
        return false;
    auto sortie = [](const BrivoButton *b) {
        return b->state().variant != BrivoButtonVariant::Primary && !b->state().label.isEmpty()
               && estSortie(b->state().label);
    };
    if (const auto *b = qobject_cast<const BrivoButton *>(widget))
        return sortie(b);
    const auto buttons = widget->findChildren<BrivoButton *>();
    return std::any_of(buttons.begin(), buttons.end(), sortie);
}

int BrivoSheetBody::heightForWidth(int width) const
{
    if (!content_)
        return bar_ ? bar_->sizeHint().height() : 0;
    const int cw = width - insets_.left() - insets_.right();
    int h = insets_.top() + insets_.bottom()
            + (content_->hasHeightForWidth() ? content_->heightForWidth(cw)
                                             : content_->sizeHint().height());
    if (bar_)
        h += 1 + bar_->sizeHint().height();
    return h;
}

BrivoSheet *BrivoSheet::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *sheet = qobject_cast<const BrivoSheet *>(w))
            return const_cast<BrivoSheet *>(sheet);
    return nullptr;
}

int BrivoSheet::heightForWidth(int width) const
{
    const QMargins shadow =
        static_cast<BrivoGlass *>(layout()->itemAt(0)->widget())->shadowMargins();
    int h = shadow.top() + shadow.bottom() + 6;
    const int inner = width - shadow.left() - shadow.right();
    if (header_)
        h += (header_->hasHeightForWidth() ? header_->heightForWidth(inner)
                                           : header_->sizeHint().height())
             + 1;
    h += body_->hasHeightForWidth() ? body_->heightForWidth(inner) : body_->sizeHint().height();
    return h;
}

QSize BrivoSheet::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

void BrivoSheet::mousePressEvent(QMouseEvent *event)
{
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    event->accept();
}

void BrivoSheet::close(QVariant value)
{
    if (overlay_)
        overlay_->close(std::move(value));
}

void BrivoSheet::pop(QVariant value)
{
    if (confirming_)
        return;
    if (!options_.estModifie || !options_.estModifie()) {
        close(std::move(value));
        return;
    }
    launch(this, demanderAbandon(std::move(value)));
}

QCoro::Task<void> BrivoSheet::demanderAbandon(QVariant value)
{
    ScreenGuard guard(this);
    confirming_ = true;
    const bool abandon = co_await guard(brivoConfirmerAbandon(this));
    confirming_ = false;
    if (abandon)
        close(std::move(value));
}

QCoro::Task<QVariant> showBrivoSheet(QWidget *context,
                                     std::function<QWidget *(BrivoSheet &)> builder,
                                     BrivoSheetOptions options)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return QVariant();
    OverlaySheet::Options o;
    o.dismissible = options.dismissible;
    o.fullHeight = options.fullHeight;
    o.maxWidth = (options.fullHeight ? kMaxWidthFull : kMaxWidth);
    auto *sheet = new BrivoSheet(std::move(builder), options);
    QPointer<BrivoSheet> guard(sheet);
    o.onDismissRequest = [guard]() {
        if (guard)
            guard->pop();
    };
    OverlaySheet *overlay = OverlaySheet::open(host, sheet, o);
    sheet->attach(overlay);
    co_return co_await overlay->result();
}

QCoro::Task<bool> brivoConfirmerAbandon(QWidget *context)
{
    BrivoConfirmOptions o;
    o.title = QStringLiteral("Abandonner les modifications ?");
    o.confirmLabel = QStringLiteral("Abandonner");
    o.cancelLabel = QStringLiteral("Continuer l’édition");
    o.danger = true;
    QCoro::Task<bool> question =
        brivoConfirm(context, QStringLiteral("Ce que tu as saisi sera perdu."), o);
    co_return co_await std::move(question);
}

void libererApresFeuille(std::vector<QPointer<QObject>> objets)
{
    if (objets.empty())
        return;
    Clock::instance().schedule(kFreeAfterMs, [objets]() {
        for (const QPointer<QObject> &o : objets)
            delete o.data();
    });
}

std::map<const void *, std::function<bool()>> &BrivoGardeSaisie::tests()
{
    static std::map<const void *, std::function<bool()>> map;
    return map;
}

void BrivoGardeSaisie::poser(const void *owner, std::function<bool()> test)
{
    tests()[owner] = std::move(test);
}

void BrivoGardeSaisie::retirer(const void *owner) { tests().erase(owner); }

bool BrivoGardeSaisie::modifiee()
{
    for (const auto &[owner, test] : tests()) {
        try {
            if (test && test())
                return true;
        } catch (...) {
            // A failing test counts as no unsaved input; it stays registered.
        }
    }
    return false;
}

}  // namespace brivo
