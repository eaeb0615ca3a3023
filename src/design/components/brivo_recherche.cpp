#include "design/components/brivo_recherche.h"

#include "design/components/brivo_kit_glyphs.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace brivo {

namespace {
constexpr int kMinHeight = 28;
constexpr int kPadH = 8;
constexpr int kGlyph = 14;
constexpr int kGlyphGap = 5;
}  // namespace

BrivoBoutonEffacer::BrivoBoutonEffacer(std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
{
    setToolTip(QStringLiteral("Effacer"));
    setAccessibleName(QStringLiteral("Effacer"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(22, 22);
    if (onPressed)
        connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)]() { fn(); });
}

void BrivoBoutonEffacer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrivoTokens t = BrivoTokens::of(this);
    const QRectF box(QPointF(0, 0), QSizeF(14, 14));
    glyphe::dessiner(p, box.translated(rect().center() - box.center() + QPointF(0.5, 0.5)),
                     glyphe::effacer(), t.text3);
}

BrivoRecherche::BrivoRecherche(QString placeholder, std::function<void(const QString &)> onChanged,
                               QWidget *parent)
    : QWidget(parent), placeholder_(std::move(placeholder)), onChanged_(std::move(onChanged))
{
    setAccessibleName(placeholder_);
    setAttribute(Qt::WA_StyledBackground, false);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(placeholder_);
    edit_->setAccessibleName(placeholder_);
    edit_->setTextMargins(0, 5, 0, 5);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    clear_ = new BrivoBoutonEffacer([this]() { effacer(); }, this);
    clear_->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadH + kGlyph + kGlyphGap, 0, kPadH - 4, 0);
    row->setSpacing(2);
    row->addWidget(edit_, 1);
    row->addWidget(clear_, 0, Qt::AlignVCenter);

    // Every change (typed or set from code) shows or hides the clear button; only edits report.
    connect(edit_, &QLineEdit::textChanged, this,
            [this](const QString &text) { clear_->setVisible(!text.isEmpty()); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (onChanged_)
            onChanged_(text);
    });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { restyle(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
}

QString BrivoRecherche::text() const { return edit_->text(); }

void BrivoRecherche::setText(const QString &text) { edit_->setText(text); }

void BrivoRecherche::setOnChanged(std::function<void(const QString &)> onChanged)
{
    onChanged_ = std::move(onChanged);
}

void BrivoRecherche::effacer()
{
    edit_->clear();
    if (onChanged_)
        onChanged_(QString());
}

void BrivoRecherche::restyle()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTextStyle style = BrivoTexte(t).callout();
    edit_->setFont(style.font());
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, t.text);
    pal.setColor(QPalette::PlaceholderText, t.text3);
    pal.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(pal);
    updateGeometry();
    update();
}

QSize BrivoRecherche::sizeHint() const
{
    const int h = std::max(kMinHeight, edit_->sizeHint().height());
    return {220, h};
}

QSize BrivoRecherche::minimumSizeHint() const { return {80, sizeHint().height()}; }

void BrivoRecherche::mousePressEvent(QMouseEvent *event)
{
    edit_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void BrivoRecherche::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = r.height() / 2;
    p.setBrush(QColor(t.text.withAlpha(t.dark() ? 0.10 : 0.06)));
    if (t.contrasteEleve)
        p.setPen(QPen(QColor(t.line2), 2.0));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, radius, radius);
    const QRectF glyph(kPadH, (height() - kGlyph) / 2.0, kGlyph, kGlyph);
    glyphe::dessiner(p, glyph, glyphe::loupe(), t.text3);
}

}  // namespace brivo
