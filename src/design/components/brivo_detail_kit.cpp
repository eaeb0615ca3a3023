#include "design/components/brivo_detail_kit.h"

#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_type.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo {

namespace {

constexpr QChar kJoint(0x2060);
constexpr QChar kCoupure(0x200B);
constexpr int kPadH = 16;
constexpr int kPadV = 12;

QLabel *plainLabel(const QString &text, const BrivoTextStyle &style)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(style.font());
    brivoSuivreCouleur(l, style.color, [l](const BrivoColor &c) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, c.qcolor());
        l->setPalette(pal);
    });
    return l;
}

int heightOf(const QWidget *w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

// Children laid out left to right, wrapping onto new lines `gap` apart.
class Flow final : public QWidget {
public:
    Flow(std::vector<QWidget *> items, int gap) : items_(std::move(items)), gap_(gap)
    {
        for (QWidget *w : items_)
            w->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
    [[nodiscard]] QSize sizeHint() const override { return {300, place(300, false)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : items_) {
            const QSize s = w->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + gap_;
                line = 0;
            }
            if (apply)
                w->setGeometry(x, y, std::min(s.width(), width), s.height());
            x += s.width() + gap_;
            line = std::max(line, s.height());
        }
        return items_.empty() ? 0 : y + line;
    }
    std::vector<QWidget *> items_;
    int gap_;
};

}  // namespace

QString coupuresLisibles(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('-'), QString(kJoint) + QLatin1Char('-') + kJoint);
    if (text.contains(QLatin1Char(' '))
        || (!text.contains(QLatin1Char('@')) && !text.contains(QLatin1Char('.'))
            && !text.contains(QLatin1Char('/'))))
        return out;
    out.replace(QLatin1Char('@'), QStringLiteral("@") + kCoupure);
    out.replace(QLatin1Char('/'), QStringLiteral("/") + kCoupure);
    return out;
}

// ---- BrivoKV ------------------------------------------------------------------------------

BrivoKV::BrivoKV(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    label_ = plainLabel(o_.label, type.body(t.text3, 0.85));
    label_->setParent(this);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (o_.valueWidget) {
        value_ = o_.valueWidget;
    } else {
        auto *v = plainLabel(valueText(), type.body(t.text, 0.92, 500));
        v->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value_ = v;
    }
    value_->setParent(this);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    value_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (reacts())
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(o_.label + QStringLiteral(" : ")
                      + (o_.value && !o_.value->isEmpty() ? *o_.value : QStringLiteral("—")));
}

QString BrivoKV::valueText() const
{
    return o_.value && !o_.value->isEmpty() ? coupuresLisibles(*o_.value) : QStringLiteral("—");
}

bool BrivoKV::reacts() const { return bool(o_.onTap) || (o_.copyable && o_.value.has_value()); }

double BrivoKV::scale() const { return brivoEchelleTexte(this); }

bool BrivoKV::stacked(int width) const { return 120 * scale() > width / 2.6; }

int BrivoKV::marksWidth() const
{
    int w = 0;
    if (o_.copyable)
        w += 6 + 14;
    if (o_.onTap)
        w += 4 + 18;
    return w;
}

int BrivoKV::place(int width, bool apply) const
{
    const int inner = width - 2 * kPadH - marksWidth();
    int height = 0;
    if (stacked(width)) {
        const int lh = heightOf(label_, inner);
        const int vh = heightOf(value_, inner);
        if (apply) {
            label_->setGeometry(kPadH, kPadV, inner, lh);
            value_->setGeometry(kPadH, kPadV + lh + 2, inner, vh);
            if (auto *l = qobject_cast<QLabel *>(value_))
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        height = lh + 2 + vh;
    } else {
        const int labelWidth = int(120 * scale());
        const int valueWidth = std::max(0, inner - labelWidth - 10);
        const int lh = heightOf(label_, labelWidth);
        const int vh = heightOf(value_, valueWidth);
        if (apply) {
            label_->setGeometry(kPadH, kPadV, labelWidth, lh);
            value_->setGeometry(kPadH + labelWidth + 10, kPadV, valueWidth, vh);
            if (auto *l = qobject_cast<QLabel *>(value_))
                l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
        height = std::max(lh, vh);
    }
    return height + 2 * kPadV;
}

int BrivoKV::heightForWidth(int width) const { return place(width, false); }

QSize BrivoKV::sizeHint() const { return {360, place(360, false)}; }

void BrivoKV::resizeEvent(QResizeEvent *) { place(width(), true); }

void BrivoKV::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (pressed_ && reacts()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.fill.qcolor());
        p.drawRect(rect());
    }
    double x = width() - kPadH;
    const double y = kPadV + 1;
    if (o_.onTap) {
        x -= 18;
        glyphe::dessiner(p, QRectF(x, y, 18, 18), glyphe::chevronDroite(), t.text3);
        x -= 4;
    }
    if (o_.copyable) {
        x -= 14;
        paintGlyph(p, QRectF(x, y + 2, 14, 14), GlypheKit::Copier, t.text3);
    }
}

void BrivoKV::mousePressEvent(QMouseEvent *)
{
    pressed_ = reacts();
    update();
}

void BrivoKV::mouseReleaseEvent(QMouseEvent *event)
{
    const bool was = std::exchange(pressed_, false);
    update();
    if (!was || !rect().contains(event->position().toPoint()))
        return;
    if (o_.onTap) {
        o_.onTap();
    } else if (o_.copyable && o_.value) {
        QGuiApplication::clipboard()->setText(*o_.value);
        BrivoToast::success(this, QStringLiteral("Copié"));
    }
}

// ---- header and page ----------------------------------------------------------------------

BrivoDetailHeader::BrivoDetailHeader(Options o, QWidget *parent) : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 4, 16, 16);
    v->setSpacing(0);
    auto *first = new QHBoxLayout;
    first->setSpacing(0);
    if (o.leading) {
        first->addWidget(o.leading, 0, Qt::AlignVCenter);
        first->addSpacing(14);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = plainLabel(o.title, type.display(1.55, t.text));
    title->setAccessibleDescription(QStringLiteral("heading"));
    titles->addWidget(title);
    if (o.subtitle)
        titles->addWidget(plainLabel(*o.subtitle, type.body(t.text2, 0.9)));
    first->addLayout(titles, 1);
    v->addLayout(first);
    if (o.below) {
        v->addSpacing(12);
        v->addWidget(o.below);
    }
    if (!o.badges.empty()) {
        v->addSpacing(10);
        v->addWidget(new Flow(o.badges, 6));
    }
    if (!o.facts.empty()) {
        v->addSpacing(14);
        factsWrap_ = o.largeText.value_or(brivoGrandeTaille(brivoEchelleTexte(this)));
        if (factsWrap_) {
            v->addWidget(new Flow(o.facts, 8));
        } else {
            auto *strip = new QWidget;
            auto *h = new QHBoxLayout(strip);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            int height = 0;
            for (QWidget *f : o.facts) {
                h->addWidget(f);
                height = std::max(height, f->sizeHint().height());
            }
            h->addStretch(1);
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidgetResizable(true);
            scroll->setWidget(strip);
            strip->setAutoFillBackground(false);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setFixedHeight(height);
            v->addWidget(scroll);
        }
    }
}

BrivoDetailPage::BrivoDetailPage(Options o, QWidget *parent) : QWidget(parent)
{
    BrivoPage::Options p;
    p.title = o.title;
    p.primaryAction = o.primaryAction;
    p.actions = o.actions;
    p.onRefresh = o.onRefresh;
    p.compact = true;
    p.showBack = true;
    p.maxWidth = 720;
    if (o.header)
        p.sections.push_back(o.header);
    for (auto *list : {&o.before, &o.sections, &o.after})
        for (QWidget *w : *list)
            p.sections.push_back(w);
    page_ = new BrivoPage(std::move(p));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(page_);
}

}  // namespace brivo
