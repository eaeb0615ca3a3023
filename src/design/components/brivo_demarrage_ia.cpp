#include "design/components/brivo_demarrage_ia.h"

#include "design/components/brivo_icon.h"
#include "design/components/brivo_orbe_mini.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_type.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr double kMark = 12;
constexpr double kMarkGap = 6;
constexpr double kStepGap = 16;
constexpr double kLineGap = 6;

// The progress bar: a 4-point track with its fill.
class Barre final : public QWidget {
public:
    explicit Barre(const BrivoDemarrageIA *card) : card_(card) { setFixedHeight(4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.fill2.qcolor());
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        const double w = width() * std::clamp(card_->barreAffichee(), 0.0, 1.0);
        if (w <= 0)
            return;
        p.setBrush((card_->state().echec ? t.danger : t.brand).qcolor());
        p.drawRoundedRect(QRectF(0, 0, w, height()), 4, 4);
    }

private:
    const BrivoDemarrageIA *card_;
};

// The steps, wrapped over several lines, each a 12-point mark and its label.
class Etapes final : public QWidget {
public:
    Etapes(std::vector<EtapeDemarrageIA> etapes, std::vector<EtapeDemarrageIA> anciennes,
           const BrivoDemarrageIA *card)
        : etapes_(std::move(etapes)), anciennes_(std::move(anciennes)), card_(card)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        spin_ = new BrivoHorloge(
            1000, [this]() { update(); }, this);
        const bool running = std::any_of(etapes_.begin(), etapes_.end(), [](const auto &e) {
            return e.etat == QStringLiteral("en_cours");
        });
        if (running && !BrivoMotion::reduced())
            spin_->start();
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int w) const override
    {
        return int(std::ceil(placements(w).second));
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [places, _] = placements(width());
        for (std::size_t i = 0; i < etapes_.size(); ++i) {
            const EtapeDemarrageIA &e = etapes_[i];
            const QPointF at = places[i];
            const BrivoTextStyle s = style(t, e.etat);
            const double lh = s.lineHeight();
            const QRectF mark(at.x(), at.y() + (lh - kMark) / 2, kMark, kMark);
            // A changed state cross-fades its mark.
            const QString avant = i < anciennes_.size() ? anciennes_[i].etat : e.etat;
            const double k = card_->avancement(250);
            if (avant != e.etat && k < 1.0) {
                p.setOpacity(1.0 - k);
                paintMark(p, t, avant, mark);
                p.setOpacity(k);
                paintMark(p, t, e.etat, mark);
                p.setOpacity(1.0);
            } else {
                paintMark(p, t, e.etat, mark);
            }
            p.setFont(s.font());
            p.setPen(s.color.qcolor());
            const QFontMetricsF fm(s.font());
            const double room = std::max(0.0, width() - at.x() - kMark - kMarkGap);
            p.drawText(
                QPointF(at.x() + kMark + kMarkGap, at.y() + (lh - fm.height()) / 2 + fm.ascent()),
                fm.elidedText(e.libelle, Qt::ElideRight, room));
        }
    }

private:
    static BrivoTextStyle style(const BrivoTokens &t, const QString &etat)
    {
        const BrivoType type(t);
        if (etat == QStringLiteral("fait"))
            return type.body(t.text2, 0.78, 400);
        if (etat == QStringLiteral("en_cours"))
            return type.body(t.text, 0.78, 600);
        if (etat == QStringLiteral("echec"))
            return type.body(colorMix(t.danger, t.text, 70), 0.78, 600);
        return type.body(t.text3, 0.78, 400);
    }

    void paintMark(QPainter &p, const BrivoTokens &t, const QString &etat, const QRectF &r) const
    {
        p.save();
        if (etat == QStringLiteral("fait") || etat == QStringLiteral("echec")) {
            const bool ok = etat == QStringLiteral("fait");
            p.setPen(Qt::NoPen);
            p.setBrush((ok ? t.success : t.danger).qcolor());
            p.drawEllipse(r);
            const QRectF glyph(r.center().x() - 4.5, r.center().y() - 4.5, 9, 9);
            BrivoIcon::paintSymbol(p, glyph, ok ? BrivoSymbole::Check : BrivoSymbole::Croix,
                                   ok ? t.onSuccess : t.onDanger);
        } else if (etat == QStringLiteral("en_cours") && spin_->isRunning()) {
            p.setPen(QPen(colorMix(t.brand, t.surface, 25).qcolor(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
            BrivoSpinner::paintIndeterminate(p, r, t.brand, spin_->value());
        } else {
            const bool running = etat == QStringLiteral("en_cours");
            p.setPen(QPen((running ? t.brand : t.line).qcolor(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        p.restore();
    }

    // The top-left corner of every step and the total height at a width.
    [[nodiscard]] std::pair<std::vector<QPointF>, double> placements(int width) const
    {
        const BrivoTokens t = BrivoTokens::of(this);
        std::vector<QPointF> out;
        double x = 0, y = 0, lineH = 0;
        for (const EtapeDemarrageIA &e : etapes_) {
            const BrivoTextStyle s = style(t, e.etat);
            const double w =
                kMark + kMarkGap + QFontMetricsF(s.font()).horizontalAdvance(e.libelle);
            if (x > 0 && x + w > width) {
                x = 0;
                y += lineH + kLineGap;
                lineH = 0;
            }
            out.emplace_back(x, y);
            x += w + kStepGap;
            lineH = std::max(lineH, std::max(kMark, s.lineHeight()));
        }
        return {out, etapes_.empty() ? 0.0 : y + lineH};
    }

    std::vector<EtapeDemarrageIA> etapes_;
    std::vector<EtapeDemarrageIA> anciennes_;
    const BrivoDemarrageIA *card_;
    BrivoHorloge *spin_;
};

}  // namespace

double BrivoDemarrageIA::progression(const State &s)
{
    const double n = s.etapes.empty() ? 1.0 : double(s.etapes.size());
    const double p = s.echec ? s.etapeCourante / n : (s.etapeCourante + 0.5) / n;
    return std::clamp(p, 0.0, 1.0);
}

QString BrivoDemarrageIA::duree(const State &s, const QDateTime &now)
{
    qint64 secs = 0;
    if (s.debut)
        secs = std::clamp<qint64>(s.debut->msecsTo(now) / 1000, 0, 359999);
    return QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString BrivoDemarrageIA::ligne(const State &s, const QDateTime &now)
{
    QStringList parts;
    if (!s.echec) {
        const int n = s.etapes.empty() ? 1 : int(s.etapes.size());
        parts << QStringLiteral("Étape %1 sur %2").arg(s.etapeCourante + 1).arg(n);
    }
    parts << duree(s, now);
    if (!s.aide.isEmpty())
        parts << s.aide;
    return parts.join(QStringLiteral(" · "));
}

BrivoDemarrageIA::BrivoDemarrageIA(State state, QWidget *action, QWidget *parent)
    : QWidget(parent), state_(std::move(state)), action_(action)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    orbSlot_ = new QWidget;
    orbSlot_->setFixedSize(32, 32);
    head->addWidget(orbSlot_, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleSlot_ = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleSlot_);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(titleSlot_);
    line_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text3, 0.78));
    texts->addWidget(line_);
    head->addLayout(texts, 1);
    column->addLayout(head);

    column->addSpacing(14);
    bar_ = new Barre(this);
    column->addWidget(bar_);
    column->addSpacing(14);
    auto *stepsHolder = new QWidget;
    stepsHolder->setLayout(new QVBoxLayout);
    stepsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stepsHolder);
    steps_ = stepsHolder;

    column->addSpacing(12);
    error_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text, 0.9), 4);
    column->addWidget(error_);
    if (action_) {
        column->addSpacing(10);
        column->addWidget(action_, 0, Qt::AlignLeft);
    }

    seconde_.startPeriodic(1000, [this]() {
        if (!state_.echec)
            line_->setText(ligneAffichee());
    });
    barFrom_ = barTo_ = progression(state_);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { styler(); });
    rebuild(nullptr);
}

void BrivoDemarrageIA::setState(const State &state)
{
    if (state == state_)
        return;
    const State previous = state_;
    state_ = state;
    rebuild(&previous);
}

QString BrivoDemarrageIA::ligneAffichee() const { return ligne(state_, Clock::instance().now()); }

double BrivoDemarrageIA::avancement(int durationMs) const
{
    const int duration = BrivoMotion::of(durationMs);
    if (duration <= 0)
        return 1.0;
    return std::clamp(double(Clock::instance().elapsedMs() - changeMs_) / duration, 0.0, 1.0);
}

double BrivoDemarrageIA::barreAffichee() const
{
    const double x = avancement(600);
    const double e = 1 - std::pow(1 - x, 3);  // ease-out cubic
    return barFrom_ + (barTo_ - barFrom_) * e;
}

void BrivoDemarrageIA::rebuild(const State *previous)
{
    const BrivoTokens t = BrivoTokens::of(this);
    setAccessibleName(QStringLiteral("Démarrage : ") + state_.titre);
    // Transitions start from what was shown: the bar where it stands, the marks and the
    // border of the previous state.
    barFrom_ = previous ? barreAffichee() : progression(state_);
    barTo_ = progression(state_);
    ancienEchec_ = previous ? previous->echec : state_.echec;
    changeMs_ = Clock::instance().elapsedMs();

    delete orb_;
    orb_ = new BrivoOrbeMini(32, {}, !state_.echec, orbSlot_);
    orb_->show();

    const bool newTitle =
        !previous || previous->titre != state_.titre || previous->echec != state_.echec;
    if (newTitle) {
        delete title_;
        const BrivoTextStyle titleStyle = BrivoType(t).body(t.text, 1.0, 600);
        if (state_.echec)
            title_ = new BrivoTextLabel(state_.titre, titleStyle);
        else
            title_ = new BrivoChatoie(state_.titre, titleStyle, 1);
        titleSlot_->layout()->addWidget(title_);
        if (previous && previous->titre != state_.titre && BrivoMotion::of(300) > 0) {
            auto *fade = new QGraphicsOpacityEffect(title_);
            fade->setOpacity(0.0);
            title_->setGraphicsEffect(fade);
        }
    }

    line_->setText(ligneAffichee());
    if (previous && BrivoMotion::of(600) > 0) {
        tick_.startPeriodic(16, [this]() {
            if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(title_->graphicsEffect())) {
                fade->setOpacity(avancement(300));
                if (avancement(300) >= 1.0)
                    title_->setGraphicsEffect(nullptr);
            }
            bar_->update();
            steps_->update();
            for (QWidget *w : steps_->findChildren<QWidget *>())
                w->update();
            update();
            if (avancement(600) >= 1.0)
                tick_.stop();
        });
    }
    bar_->update();

    const std::vector<EtapeDemarrageIA> anciennes = previous ? previous->etapes : state_.etapes;
    auto *layout = steps_->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(new Etapes(state_.etapes, anciennes, this));

    error_->setText(state_.erreur.isEmpty() ? kErreurDefaut : state_.erreur);
    error_->setVisible(state_.echec);
    if (action_)
        action_->setVisible(state_.echec);
    styler();
    update();
}

void BrivoDemarrageIA::styler()
{
    const BrivoTokens t = BrivoTokens::of(this);
    line_->setStyle(BrivoType(t).body(t.text3, 0.78));
    error_->setStyle(BrivoType(t).body(t.text, 0.9));
    if (auto *label = qobject_cast<BrivoTextLabel *>(title_))
        label->setStyle(BrivoType(t).body(t.text, 1.0, 600));
}

void BrivoDemarrageIA::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    styler();
}

void BrivoDemarrageIA::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto bord = [&t](bool echec) { return echec ? colorMix(t.danger, t.line, 40) : t.line; };
    p.setPen(QPen(lerpColor(bord(ancienEchec_), bord(state_.echec), avancement(250)).qcolor(), 1));
    p.setBrush(t.surface.qcolor());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

}  // namespace brivo
