#include "design/components/brivo_tableau_bord.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_orbe_mini.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/texte_lignes.h"
#include "design/theme/brivo_type.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr int kRowNarrow = 480;
constexpr int kGap = 10;

double lineHeight(const BrivoTextStyle &s) { return s.lineHeight(); }

void drawLines(QPainter &p, const QStringList &lines, const BrivoTextStyle &s, double x, double y)
{
    p.setFont(s.font());
    p.setPen(s.color.qcolor());
    const QFontMetricsF fm(s.font());
    const double lh = lineHeight(s);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(x, y + i * lh + (lh - fm.height()) / 2 + fm.ascent()), lines[i]);
}

}  // namespace

BrivoPuce::BrivoPuce(QString path, Couleur color, QWidget *parent)
    : QWidget(parent), path_(std::move(path)), color_(color)
{
    setFixedSize(32, 32);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrivoPuce::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoColor c = color_(t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorMix(c, t.surface, 13).qcolor());
    p.drawEllipse(QRectF(0, 0, 32, 32));
    if (!path_.isEmpty())
        glyphe::dessiner(p, QRectF(7.5, 7.5, 17, 17), path_, colorMix(c, t.text, 82));
}

BrivoColor BrivoLigneAFaire::couleur(const BrivoTokens &t, const QString &gravite)
{
    if (gravite == QStringLiteral("danger"))
        return t.danger;
    if (gravite == QStringLiteral("attention"))
        return t.warning;
    return t.brandText;
}

BrivoLigneAFaire::BrivoLigneAFaire(ElementAFaire e, bool primaire, std::function<void()> onAction,
                                   QWidget *parent)
    : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const bool grand = brivoGrandeTaille(brivoEchelleTexte(this));
    const int maxLines = grand ? 1000 : 4;
    // The sparkles of the AI are its mini orb, inside the same badge.
    const QString gravite = e.gravite;
    const BrivoPuce::Couleur teinte = [gravite](const BrivoTokens &k) {
        return couleur(k, gravite);
    };
    if (e.icone == QStringLiteral("ia")) {
        auto *badge = new BrivoPuce(QString(), teinte, this);
        auto *orb = new BrivoOrbeMini(17, {}, false, badge);
        orb->move(7, 7);
        puce_ = badge;
    } else {
        puce_ = new BrivoPuce(symboleAFaire(e.icone, e.gravite), teinte, this);
    }
    texts_ = new QWidget(this);
    auto *column = new QVBoxLayout(texts_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    texte_ = new BrivoTextLabel(e.texte, BrivoType(t).body(t.text, 0.96, 600, 1.3), maxLines);
    column->addWidget(texte_);
    const QString sous = e.sousTitre();
    if (!sous.isEmpty()) {
        sousTitre_ =
            new BrivoTextLabel(sous, BrivoType(t).body(t.text2, 0.85, 400, 1.35), maxLines);
        column->addWidget(sousTitre_);
    }
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { styler(); });
    if (!e.action.isEmpty()) {
        button_ = new BrivoButton(
            {e.action, primaire ? BrivoButtonVariant::Primary : BrivoButtonVariant::Secondary,
             BrivoButtonSize::Sm},
            std::move(onAction), this);
        button_->setMaximumWidth(160);
    }
    QStringList spoken{e.texte};
    if (!sous.isEmpty())
        spoken << sous;
    if (!e.action.isEmpty())
        spoken << e.action;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    arrange(kRowNarrow + 1);
}

void BrivoLigneAFaire::arrange(int width)
{
    const bool below = width < kRowNarrow || brivoGrandeTaille(brivoEchelleTexte(this));
    if (arranged_ && below == below_)
        return;
    arranged_ = true;
    below_ = below;
    auto *grid = static_cast<QGridLayout *>(layout());
    grid->removeWidget(puce_);
    grid->removeWidget(texts_);
    if (button_)
        grid->removeWidget(button_);
    const Qt::Alignment v = below ? Qt::AlignTop : Qt::AlignVCenter;
    grid->addWidget(puce_, 0, 0, v);
    grid->addWidget(texts_, 0, 1, v);
    grid->setColumnStretch(1, 1);
    if (button_) {
        if (below)
            grid->addWidget(button_, 1, 1, Qt::AlignLeft);
        else
            grid->addWidget(button_, 0, 2, Qt::AlignVCenter);
    }
}

void BrivoLigneAFaire::styler()
{
    const BrivoTokens t = BrivoTokens::of(this);
    texte_->setStyle(BrivoType(t).body(t.text, 0.96, 600, 1.3));
    if (sousTitre_)
        sousTitre_->setStyle(BrivoType(t).body(t.text2, 0.85, 400, 1.35));
}

void BrivoLigneAFaire::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    styler();
}

void BrivoLigneAFaire::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

BrivoAFaire::BrivoAFaire(Options o, QWidget *parent) : QWidget(parent)
{
    const BrivoTokens t = BrivoTokens::of(this);
    std::vector<QWidget *> rows;
    if (o.items.empty()) {
        BrivoListRow::Options row;
        row.leading = new BrivoPuce(BrivoIcon::symbolPath(BrivoSymbole::CheckCercle),
                                    [](const BrivoTokens &k) { return k.success; });
        row.title = o.emptyTitle;
        row.subtitle = o.emptyText;
        row.titleMaxLines = 2;
        row.subtitleMaxLines = 2;
        rows.push_back(new BrivoListRow(row));
    } else {
        for (std::size_t i = 0; i < o.items.size(); ++i) {
            const ElementAFaire item = o.items[i];
            auto onTap = o.onTap;
            rows.push_back(new BrivoLigneAFaire(item, i == 0, [onTap, item]() {
                if (onTap)
                    onTap(item);
            }));
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BrivoListSection::Options section;
    section.title = o.title;
    section.header = o.action;
    section.rows = rows;
    section.padding = o.padding.value_or(QMargins(16, 0, 16, 18));
    layout->addWidget(new BrivoListSection(section));
}

QString BrivoCarteChiffre::libelleInsecable(const QString &libelle)
{
    QString out = libelle;
    out.replace(QLatin1Char('-'), QStringLiteral("\u2060-\u2060"));
    return out;
}

BrivoCarteChiffre::BrivoCarteChiffre(ChiffreModule figure,
                                     std::function<void(const ChiffreModule &)> onTap, bool large,
                                     QWidget *parent)
    : QWidget(parent),
      figure_(std::move(figure)),
      onTap_(std::move(onTap)),
      large_(large),
      tappable_(bool(onTap_) && !figure_.url.isEmpty())
{
    QString label = figure_.libelle + QStringLiteral(" : ") + figure_.valeur;
    if (!figure_.sous.isEmpty())
        label += QStringLiteral(", ") + figure_.sous;
    setAccessibleName(label);
    if (tappable_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {

struct CardStyles {
    BrivoTextStyle label, value, sous;
};

CardStyles cardStyles(const BrivoTokens &t, const ChiffreModule &f, bool large)
{
    const BrivoType type(t);
    CardStyles s{type.body(t.text2, 0.84, 600, 1.25),
                 type.number(large ? 1.75 : 1.4, f.fort ? t.brandText : t.text),
                 f.alerte ? type.body(colorMix(t.danger, t.text, 72), 0.78, 600, 1.3)
                          : type.body(t.text3, 0.78, 400, 1.3)};
    return s;
}

constexpr double kPadL = 16, kPadT = 14, kPadR = 14, kPadB = 15, kChevron = 15;

}  // namespace

int BrivoCarteChiffre::heightForWidth(int width) const
{
    const CardStyles s = cardStyles(BrivoTokens::of(this), figure_, large_);
    const double inner = width - kPadL - kPadR - (tappable_ ? 4 + kChevron : 0);
    double h = kPadT
               + lignesTexte(libelleInsecable(figure_.libelle), s.label.font(), inner, 2).size()
                     * s.label.lineHeight();
    h += 8 + s.value.lineHeight();
    if (!figure_.sous.isEmpty())
        h += 6
             + lignesTexte(figure_.sous, s.sous.font(), width - kPadL - kPadR, 2).size()
                   * s.sous.lineHeight();
    return int(std::ceil(h + kPadB));
}

QSize BrivoCarteChiffre::sizeHint() const { return {200, heightForWidth(200)}; }

void BrivoCarteChiffre::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const CardStyles s = cardStyles(t, figure_, large_);
    const BrivoCardDecoration deco = t.carte();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(deco.border.qcolor(), deco.borderWidth));
    p.setBrush(deco.color.qcolor());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), deco.radius, deco.radius);

    const double inner = width() - kPadL - kPadR;
    const double labelWidth = inner - (tappable_ ? 4 + kChevron : 0);
    const QStringList label =
        lignesTexte(libelleInsecable(figure_.libelle), s.label.font(), labelWidth, 2);
    drawLines(p, label, s.label, kPadL, kPadT);
    if (tappable_) {
        const double y = kPadT + (s.label.lineHeight() - kChevron) / 2;
        glyphe::dessiner(p, QRectF(kPadL + labelWidth + 4, y, kChevron, kChevron),
                         glyphe::chevronDroite(), t.text3);
    }
    double y = kPadT + label.size() * s.label.lineHeight() + 8;
    const QFont valueFont = policeAjustee(figure_.valeur, s.value.font(), inner);
    p.setFont(valueFont);
    p.setPen(s.value.color.qcolor());
    const QFontMetricsF fm(valueFont);
    p.drawText(QPointF(kPadL, y + (s.value.lineHeight() - fm.height()) / 2 + fm.ascent()),
               figure_.valeur);
    if (!figure_.sous.isEmpty()) {
        const QStringList sous = lignesTexte(figure_.sous, s.sous.font(), inner, 2);
        // Pushed to the bottom when the card is stretched.
        const double bottom = height() - kPadB - sous.size() * s.sous.lineHeight();
        drawLines(p, sous, s.sous, kPadL, std::max(y + s.value.lineHeight() + 6, bottom));
    }
}

void BrivoCarteChiffre::mouseReleaseEvent(QMouseEvent *event)
{
    if (tappable_ && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        onTap_(figure_);
}

BrivoChiffres::BrivoChiffres(std::vector<ChiffreModule> figures,
                             std::function<void(const ChiffreModule &)> onTap, QMargins padding,
                             QWidget *parent)
    : QWidget(parent), padding_(padding)
{
    if (figures.size() > 3)
        figures.resize(3);
    figures_ = std::move(figures);
    for (const ChiffreModule &f : figures_)
        cards_.push_back(new BrivoCarteChiffre(f, onTap, false, this));
    // The featured form shows one figure large: a card of its own, hidden otherwise.
    if (figures_.size() == 3) {
        for (std::size_t i = 0; i < figures_.size(); ++i) {
            if (figures_[i].fort) {
                featured_ = i;
                break;
            }
        }
        cards_.push_back(new BrivoCarteChiffre(figures_[featured_], onTap, true, this));
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setVisible(!figures_.empty());
}

BrivoChiffres::Forme BrivoChiffres::forme(int count, double width, double textScale)
{
    if (width >= 560)
        return Forme::Rangee;
    if (width >= 330 && 10 * textScale <= 13) {
        if (count == 2)
            return Forme::Rangee;
        if (count == 3)
            return Forme::Vedette;
    }
    return Forme::Colonne;
}

int BrivoChiffres::place(int width, bool apply) const
{
    const int n = int(figures_.size());
    if (n == 0)
        return 0;
    const int inner = width - padding_.left() - padding_.right();
    const Forme f = forme(n, inner, brivoEchelleTexte(this));
    int y = padding_.top();
    auto row = [&](std::vector<BrivoCarteChiffre *> cards) {
        const int count = int(cards.size());
        const double w = (inner - kGap * (count - 1)) / double(count);
        int h = 0;
        for (auto *c : cards)
            h = std::max(h, c->heightForWidth(int(w)));
        for (int i = 0; i < count; ++i) {
            if (apply) {
                cards[std::size_t(i)]->setGeometry(
                    QRect(int(std::lround(padding_.left() + i * (w + kGap))), y, int(w), h));
                cards[std::size_t(i)]->show();
            }
        }
        y += h;
    };
    std::vector<BrivoCarteChiffre *> plain(cards_.begin(), cards_.begin() + n);
    BrivoCarteChiffre *featured = cards_.size() > std::size_t(n) ? cards_.back() : nullptr;
    if (apply && featured)
        featured->hide();
    switch (f) {
    case Forme::Rangee: row(plain); break;
    case Forme::Vedette: {
        row({featured});
        y += kGap;
        // The two figures other than the featured one, in list order.
        std::vector<BrivoCarteChiffre *> others;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (i == featured_) {
                if (apply)
                    plain[i]->hide();
                continue;
            }
            others.push_back(plain[i]);
        }
        row(others);
        break;
    }
    case Forme::Colonne:
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (i > 0)
                y += kGap;
            row({plain[i]});
        }
        break;
    }
    return y + padding_.bottom();
}

int BrivoChiffres::heightForWidth(int width) const { return place(width, false); }

QSize BrivoChiffres::sizeHint() const { return {600, heightForWidth(600)}; }

QSize BrivoChiffres::minimumSizeHint() const { return {200, heightForWidth(200)}; }

void BrivoChiffres::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

BrivoPremiersPas::BrivoPremiersPas(std::vector<Json> steps, QString title,
                                   std::function<void(const Json &)> onTap, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (steps.empty()) {
        hide();
        return;
    }
    const BrivoTokens t = BrivoTokens::of(this);
    std::vector<QWidget *> rows;
    for (const Json &step : steps) {
        const auto texte = [&step](std::string_view key) {
            const Json *v = member(step, key);
            return v && !v->is_null() ? asText(*v) : QString();
        };
        BrivoListRow::Options row;
        row.leading = new BrivoSymbol(BrivoSymbole::ExclamationTriangle, 20, t.warning);
        row.title = texte("texte");
        row.subtitle = texte("detail");
        row.titleMaxLines = 1;
        row.subtitleMaxLines = 2;
        row.chevron = true;
        row.onTap = [onTap, step]() {
            if (onTap)
                onTap(step);
        };
        rows.push_back(new BrivoListRow(row));
    }
    BrivoListSection::Options section;
    section.title = std::move(title);
    section.rows = rows;
    layout->addWidget(new BrivoListSection(section));
}

BrivoStatTile::BrivoStatTile(QString value, QString label, BrivoStatTone tone, bool bar,
                             BrivoTone barTone, QWidget *parent)
    : QWidget(parent),
      value_(std::move(value)),
      label_(std::move(label)),
      tone_(tone),
      bar_(bar),
      barTone_(barTone)
{
    setAccessibleName(value_ + QStringLiteral(", ") + label_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

BrivoColor BrivoStatTile::couleurValeur(const BrivoTokens &t, BrivoStatTone tone)
{
    switch (tone) {
    case BrivoStatTone::Accent: return t.brandText;
    case BrivoStatTone::Warn: return t.warning;
    case BrivoStatTone::Normal:
    case BrivoStatTone::Amber: break;
    }
    return t.text;
}

namespace {
constexpr double kStatPadH = 15, kStatPadV = 14, kDot = 7;
}

int BrivoStatTile::heightForWidth(int width) const
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    const BrivoTextStyle label = type.body(t.text2, 0.88, 400, 1.25);
    const double inner = width - 2 * kStatPadH - (tone_ == BrivoStatTone::Amber ? kDot + 6 : 0);
    const double h = 2 * kStatPadV + type.number(1.9).lineHeight() + 6
                     + std::max<qsizetype>(1, lignesTexte(label_, label.font(), inner, 2).size())
                           * label.lineHeight();
    return int(std::ceil(h));
}

QSize BrivoStatTile::sizeHint() const { return {180, heightForWidth(180)}; }

void BrivoStatTile::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    const BrivoCardDecoration deco = t.carte();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), deco.radius, deco.radius);
    p.fillPath(shape, deco.color.qcolor());
    p.save();
    p.setClipPath(shape);
    if (bar_)
        p.fillRect(QRectF(0, 0, width(), 3), t.tone(barTone_).accent.qcolor());
    p.restore();
    p.setPen(QPen(t.line.qcolor(), t.hairline()));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const BrivoTextStyle value = type.number(1.9, couleurValeur(t, tone_));
    const double inner = width() - 2 * kStatPadH;
    const QFont valueFont = policeAjustee(value_, value.font(), inner);
    const QFontMetricsF fm(valueFont);
    p.setFont(valueFont);
    p.setPen(value.color.qcolor());
    p.drawText(QPointF(kStatPadH, kStatPadV + (value.lineHeight() - fm.height()) / 2 + fm.ascent()),
               value_);
    double x = kStatPadH;
    const double y = kStatPadV + value.lineHeight() + 6;
    const BrivoTextStyle label = type.body(t.text2, 0.88, 400, 1.25);
    if (tone_ == BrivoStatTone::Amber) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.warning.qcolor());
        p.drawEllipse(QRectF(x, y + (label.lineHeight() - kDot) / 2, kDot, kDot));
        x += kDot + 6;
    }
    drawLines(p, lignesTexte(label_, label.font(), width() - kStatPadH - x, 2), label, x, y);
}

}  // namespace brivo
