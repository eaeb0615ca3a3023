#include "design/components/brivo_select.h"

#include "design/components/brivo_field.h"
#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo {

namespace {

// The check mark of the chosen row.
class ChoisiMark final : public QWidget {
public:
    ChoisiMark()
    {
        setFixedSize(20, 20);
        setAccessibleName(QStringLiteral("Choisi"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The chosen row is drawn on the brand selection: the mark takes its ink.
        glyphe::dessiner(p, QRectF(rect()), glyphe::coche(), BrivoTokens::of(this).onBrand);
    }
};

}  // namespace

QCoro::Task<std::optional<Json>> showBrivoChoice(QWidget *context, std::vector<BrivoOption> options,
                                                 QString title, std::optional<Json> value)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    BrivoSheetOptions sheetOptions;
    sheetOptions.title = title;
    auto shared = std::make_shared<std::vector<BrivoOption>>(std::move(options));
    auto builder = [shared, value](BrivoSheet &sheet) -> QWidget * {
        auto *column = new QWidget;
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        QPointer<BrivoSheet> s(&sheet);
        for (std::size_t i = 0; i < shared->size(); ++i) {
            const BrivoOption &o = (*shared)[i];
            const bool chosen = value && *value == o.value;
            BrivoLigne::Options row;
            row.title = o.label;
            row.subtitle = o.description;
            row.subtitleLineLimit = 2;
            row.leading = o.leading ? o.leading() : nullptr;
            row.selected = chosen;
            row.trailing = chosen ? new ChoisiMark : nullptr;
            row.onTap = [s, i]() {
                if (s)
                    s->close(QVariant(qulonglong(i)));
            };
            v->addWidget(new BrivoLigne(row));
        }
        return column;
    };
    const QVariant chosen =
        co_await showBrivoSheet(context, std::move(builder), std::move(sheetOptions));
    if (!chosen.isValid())
        co_return std::nullopt;
    const auto index = std::size_t(chosen.toULongLong());
    if (index >= shared->size())
        co_return std::nullopt;
    Json picked = (*shared)[index].value;
    co_return picked;
}

BrivoSelect::BrivoSelect(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    const BrivoTokens t = BrivoTokens::of(this);
    setFocusPolicy(o_.onChanged ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(o_.onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(BrivoField::libelleLu(o_.label, o_.required));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (!o_.label.isEmpty()) {
        auto *label = new BrivoTextLabel(o_.label, BrivoType(t).body(t.text, 0.85, 600));
        labelHeight_ = label->sizeHint().height() + 6;
        v->addWidget(label);
        v->addSpacing(6);
    }
    v->addSpacing(int(BrivoType(t).body({}, 0.98).lineHeight()) + 26);
    v->addSpacing(5);
    under_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text3, 0.8), 3);
    v->addWidget(under_);
    if (o_.required)
        requis_ = new BrivoChampRequis(this, o_.value.has_value() && !o_.value->is_null());
    majLeading();
    refresh();
}

void BrivoSelect::majLeading()
{
    delete leading_.data();
    const BrivoOption *o = selected();
    if (!o || !o->leading)
        return;
    leading_ = o->leading();
    if (!leading_)
        return;
    leading_->setParent(this);
    // A picture only: presses go to the box.
    leading_->setAttribute(Qt::WA_TransparentForMouseEvents);
    leading_->setFocusPolicy(Qt::NoFocus);
    placeLeading();
    leading_->show();
}

void BrivoSelect::placeLeading()
{
    if (!leading_)
        return;
    const QRect box = boxRect();
    QSize size = leading_->sizeHint().isValid() ? leading_->sizeHint() : QSize(20, 20);
    size = size.boundedTo(QSize(box.height() - 8, box.height() - 8));
    leading_->setGeometry(box.left() + 14, box.top() + (box.height() - size.height()) / 2,
                          size.width(), size.height());
}

void BrivoSelect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLeading();
}

const BrivoOption *BrivoSelect::selected() const
{
    if (!o_.value)
        return nullptr;
    for (const BrivoOption &o : o_.options)
        if (o.value == *o_.value)
            return &o;
    return nullptr;
}

QString BrivoSelect::shownText() const
{
    if (const BrivoOption *o = selected())
        return o->label;
    return o_.placeholder;
}

bool BrivoSelect::showsPlaceholder() const { return selected() == nullptr; }

QString BrivoSelect::shownUnder() const { return under_->isVisible() ? under_->text() : QString(); }

void BrivoSelect::setValue(std::optional<Json> value)
{
    o_.value = std::move(value);
    if (requis_)
        requis_->setSatisfied(o_.value.has_value() && !o_.value->is_null());
    majLeading();
    update();
}

void BrivoSelect::setError(std::optional<QString> error)
{
    o_.error = std::move(error);
    refresh();
}

void BrivoSelect::refresh()
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (o_.error) {
        under_->setStyle(BrivoType(t).body(t.danger, 0.8, 500));
        under_->setText(*o_.error);
    } else {
        under_->setStyle(BrivoType(t).body(t.text3, 0.8));
        under_->setText(o_.help);
    }
    under_->setVisible(!under_->text().isEmpty());
    update();
}

QRect BrivoSelect::boxRect() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    return QRect(0, labelHeight_, width(), int(BrivoType(t).body({}, 0.98).lineHeight()) + 26);
}

void BrivoSelect::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const BrivoColor border = o_.error ? t.danger : (hasFocus() ? t.brandLine : t.fieldLine());
    p.setPen(QPen(border.qcolor(), o_.error || hasFocus() ? 1.5 : t.hairline()));
    p.setBrush(t.fieldBg().qcolor());
    p.drawRoundedRect(box, BrivoTokens::rMd(), BrivoTokens::rMd());
    const bool placeholder = showsPlaceholder();
    const BrivoTextStyle style = BrivoType(t).body(placeholder ? t.text3 : t.text, 0.98);
    p.setFont(style.font());
    p.setPen(style.color.qcolor());
    // The leading picture, then 10 points, then the label.
    const double lead = leading_ ? leading_->width() + 10 : 0;
    const QRectF text = box.adjusted(14 + lead, 0, -44, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(style.font()).elidedText(shownText(), Qt::ElideRight, text.width()));
    glyphe::dessiner(p, QRectF(box.right() - 34, box.center().y() - 10, 20, 20),
                     glyphe::chevronBas(), t.text3);
}

void BrivoSelect::mouseReleaseEvent(QMouseEvent *event)
{
    if (boxRect().contains(event->position().toPoint()))
        ouvrir();
}

void BrivoSelect::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter)
        ouvrir();
    else
        QWidget::keyPressEvent(event);
}

void BrivoSelect::ouvrir()
{
    if (o_.onChanged)
        launch(this, choisir());
}

QCoro::Task<> BrivoSelect::choisir()
{
    ScreenGuard guard(this);
    const QString title = o_.label.isEmpty() ? o_.placeholder : o_.label;
    std::vector<BrivoOption> options = o_.options;
    std::optional<Json> value = o_.value;
    QString t = title;
    const std::optional<Json> chosen =
        co_await guard(showBrivoChoice(this, std::move(options), std::move(t), std::move(value)));
    if (chosen && o_.onChanged)
        o_.onChanged(*chosen);
}

}  // namespace brivo
