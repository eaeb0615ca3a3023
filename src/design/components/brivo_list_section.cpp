#include "design/components/brivo_list_section.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

// Draws the card border over the rows (their fills stop at the rounded edge).
class BordCarte final : public QWidget {
public:
    BordCarte(double radius, std::function<std::pair<BrivoColor, double>(const BrivoTokens &)> bord,
              QWidget *parent)
        : QWidget(parent), radius_(radius), bord_(std::move(bord))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto [color, width] = bord_(BrivoTokens::of(this));
        if (width <= 0 || color.a <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(color), width));
        p.setBrush(Qt::NoBrush);
        const double h = width / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), radius_, radius_);
    }

private:
    double radius_;
    std::function<std::pair<BrivoColor, double>(const BrivoTokens &)> bord_;
};

QRegion arrondi(const QRect &r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(r), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

// ---- BrivoSectionLabel --------------------------------------------------------------------

BrivoSectionLabel::BrivoSectionLabel(QString text, std::optional<BrivoColor> dot, bool large,
                                     QWidget *parent)
    : QWidget(parent), dot_(dot), large_(large)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(dot_ ? 13 : 0, 0, 0, 0);
    row->setSpacing(0);
    label_ = new BrivoTextLabel(text, {}, large_ ? 2 : 1);
    if (large_)
        label_->setAccessibleDescription(QStringLiteral("heading"));
    row->addWidget(label_, 1);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { restyle(); });
    restyle();
}

void BrivoSectionLabel::restyle()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    label_->setStyle(large_ ? type.display(1.08, t.text, 700, 1.2)
                            : type.body(t.text2, 0.86, 600, 1.3));
}

void BrivoSectionLabel::paintEvent(QPaintEvent *)
{
    if (!dot_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(*dot_));
    const double lineH = label_->textStyle().lineHeight();
    p.drawEllipse(QRectF(0, lineH / 2 - 3, 6, 6));
}

// ---- BrivoCarteLignes ---------------------------------------------------------------------

BrivoCarteLignes::BrivoCarteLignes(std::vector<QWidget *> rows, Style style, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)), style_(style)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);  // the divider's room
    for (QWidget *r : rows_)
        column->addWidget(r);
    const bool carte = style_.carte;
    bord_ = new BordCarte(
        carte ? 18 : 10,
        [carte](const BrivoTokens &t) -> std::pair<BrivoColor, double> {
            if (carte)
                return {t.carte().border, t.carte().borderWidth};
            return {t.line2, t.contrasteEleve ? t.hairline() : 0.0};
        },
        this);
    bord_->raise();
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

double BrivoCarteLignes::indentAvant(std::size_t i) const
{
    if (i >= rows_.size())
        return style_.defaultIndent;
    if (const auto *ligne = qobject_cast<const BrivoLigne *>(rows_[i]))
        return ligne->retraitTexte();
    return style_.defaultIndent;
}

void BrivoCarteLignes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    bord_->setGeometry(rect());
    bord_->raise();
    setMask(arrondi(rect(), style_.carte ? 18 : 10));
}

void BrivoCarteLignes::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = style_.carte ? 18 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.surface));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double thickness = style_.carte ? 1.0 : t.hairline();
    for (std::size_t i = 1; i < rows_.size(); ++i) {
        const QRect g = rows_[i]->geometry();
        const double indent = indentAvant(i);
        p.fillRect(QRectF(indent, g.top() - 1, width() - indent, thickness), QColor(t.line));
    }
}

// ---- BrivoListSection ---------------------------------------------------------------------

BrivoListSection::BrivoListSection(Options o, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(o.padding);
    column->setSpacing(0);
    if (!o.title.isEmpty() || o.header) {
        auto *heading = new QHBoxLayout;
        heading->setContentsMargins(4, 4, 4, 10);
        if (!o.title.isEmpty())
            heading->addWidget(new BrivoSectionLabel(o.title, {}, true), 1);
        else
            heading->addStretch(1);
        if (o.header)
            heading->addWidget(o.header, 0, Qt::AlignVCenter);
        column->addLayout(heading);
    }
    carte_ = new BrivoCarteLignes(std::move(o.rows), {true, o.dividerIndent});
    column->addWidget(carte_);
}

// ---- BrivoListe / BrivoSectionListe -------------------------------------------------------

BrivoListe::BrivoListe(std::vector<QWidget *> children, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *c : children)
        column->addWidget(c);
}

BrivoSectionListe::BrivoSectionListe(QString title, std::vector<QWidget *> rows, QString footer,
                                     QWidget *parent)
    : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTexte texte(t);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 22);
    column->setSpacing(0);
    if (!title.isEmpty()) {
        auto *heading = new BrivoTextLabel(
            title, texte.style(BrivoTexte::Nom::Subheadline, 600).withColor(t.text3), 1);
        heading->setContentsMargins(16, 0, 8, 4);
        heading->setAccessibleDescription(QStringLiteral("heading"));
        column->addWidget(heading);
    }
    groupe_ = new BrivoCarteLignes(std::move(rows), {false, 16});
    column->addWidget(groupe_);
    if (!footer.isEmpty()) {
        auto *foot = new BrivoTextLabel(
            footer, texte.style(BrivoTexte::Nom::Footnote, 400).withColor(t.text3), 6);
        foot->setContentsMargins(16, 6, 16, 0);
        column->addWidget(foot);
    }
}

// ---- BrivoCard ----------------------------------------------------------------------------

namespace {

// The card's surface: decoration, and the borders under the header and above the footer.
class SurfaceCarte final : public QWidget {
public:
    SurfaceCarte(bool selected, QWidget *parent = nullptr) : QWidget(parent), selected_(selected) {}
    QWidget *header = nullptr;
    QWidget *footer = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        setMask(arrondi(rect(), BrivoTokens::rLg()));
    }
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoCardDecoration d = t.carte(selected_, BrivoTokens::rLg());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double h = d.borderWidth / 2;
        p.setPen(QPen(QColor(d.border), d.borderWidth));
        p.setBrush(QColor(d.color));
        p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), d.radius, d.radius);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (header)
            p.fillRect(QRectF(0, header->geometry().bottom() + 1 - 1, width(), 1), QColor(t.line));
        if (footer)
            p.fillRect(QRectF(0, footer->geometry().top(), width(), 1), QColor(t.line));
    }

private:
    bool selected_;
};

}  // namespace

BrivoCard::BrivoCard(Options o, QWidget *parent) : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *surface = new SurfaceCarte(o.selected);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!o.title.isEmpty() || o.symbol || o.trailing) {
        header_ = new QWidget;
        auto *row = new QHBoxLayout(header_);
        row->setContentsMargins(18, 14, 14, 14);
        row->setSpacing(0);
        if (o.symbol) {
            row->addWidget(o.symbol, 0, Qt::AlignVCenter);
            row->addSpacing(12);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        if (!o.title.isEmpty())
            texts->addWidget(new BrivoTextLabel(o.title, type.display(1.2, t.text), 1));
        if (!o.subtitle.isEmpty()) {
            texts->addSpacing(2);
            texts->addWidget(new BrivoTextLabel(o.subtitle, type.body(t.text3, 0.85), 1));
        }
        row->addLayout(texts, 1);
        if (o.trailing)
            row->addWidget(o.trailing, 0, Qt::AlignVCenter);
        column->addWidget(header_);
        surface->header = header_;
    }
    if (o.child) {
        auto *body = new QWidget;
        auto *b = new QVBoxLayout(body);
        b->setContentsMargins(o.padded ? o.padding.value_or(QMargins(18, 16, 18, 16)) : QMargins());
        b->addWidget(o.child);
        column->addWidget(body, 1);
    }
    if (o.button) {
        footer_ = new QWidget;
        auto *row = new QHBoxLayout(footer_);
        row->setContentsMargins(18, 12, 18, 12);
        row->addStretch(1);
        row->addWidget(o.button);
        column->addWidget(footer_);
        surface->footer = footer_;
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (o.onTap || o.onLongPress) {
        pressable_ = new BrivoPressable(surface, {o.onTap, o.onLongPress, 0.985, o.title, 10});
        outer->addWidget(pressable_);
    } else {
        outer->addWidget(surface);
    }
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, surface,
            [surface]() { surface->update(); });
}

// ---- BrivoCardGrid ------------------------------------------------------------------------

BrivoCardGrid::BrivoCardGrid(std::vector<QWidget *> children, double minTileWidth, double spacing,
                             QWidget *parent)
    : QWidget(parent), children_(std::move(children)), min_(minTileWidth), spacing_(spacing)
{
    for (QWidget *c : children_)
        c->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BrivoCardGrid::colonnes(double width, double minTileWidth)
{
    if (!(minTileWidth > 0))
        return 1;
    return std::clamp(static_cast<int>(std::floor(width / minTileWidth)), 1, 4);
}

double BrivoCardGrid::largeurTuile(double width, double minTileWidth, double spacing)
{
    const int n = colonnes(width, minTileWidth);
    return (width - spacing * (n - 1)) / n;
}

int BrivoCardGrid::place(int width, bool apply) const
{
    const int n = colonnes(width, min_);
    const double tile = largeurTuile(width, min_, spacing_);
    double y = 0;
    for (std::size_t i = 0; i < children_.size(); i += n) {
        int rowH = 0;
        for (std::size_t j = i; j < std::min(children_.size(), i + n); ++j) {
            QWidget *c = children_[j];
            const int w = static_cast<int>(std::floor(tile));
            rowH = std::max(rowH,
                            c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height());
        }
        for (std::size_t j = i; j < std::min(children_.size(), i + n); ++j) {
            if (!apply)
                break;
            const double x = (j - i) * (tile + spacing_);
            children_[j]->setGeometry(QRectF(x, y, tile, rowH).toRect());
        }
        y += rowH + spacing_;
    }
    return children_.empty() ? 0 : static_cast<int>(y - spacing_);
}

int BrivoCardGrid::heightForWidth(int width) const { return place(width, false); }

QSize BrivoCardGrid::sizeHint() const
{
    const int w = static_cast<int>(min_ * std::min<std::size_t>(children_.size(), 2));
    return {w, heightForWidth(w)};
}

QSize BrivoCardGrid::minimumSizeHint() const { return {0, 0}; }

void BrivoCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

}  // namespace brivo
