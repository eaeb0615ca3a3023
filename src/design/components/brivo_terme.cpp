#include "design/components/brivo_terme.h"

#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace brivo {

const DonneesTerme *terme(const QString &cle)
{
    for (const DonneesTerme &t : termes())
        if (t.cle == cle)
            return &t;
    return nullptr;
}

BrivoTerme::BrivoTerme(QString cle, QString texte, QWidget *parent)
    : QWidget(parent), cle_(std::move(cle)), texte_(std::move(texte)), terme_(terme(cle_))
{
    setAccessibleName(texte_);
    if (terme_) {
        setToolTip(terme_->titre + QStringLiteral(" — ") + terme_->texte);
        setAccessibleDescription(terme_->titre + QStringLiteral(" : ") + terme_->texte);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

BrivoTerme::BrivoTerme(QString cle, QString texte, BrivoTextStyle ambiant, QWidget *parent)
    : BrivoTerme(std::move(cle), std::move(texte), parent)
{
    ambiant_ = std::move(ambiant);
}

BrivoTextStyle BrivoTerme::style() const
{
    return ambiant_.value_or(BrivoType(BrivoTokens::of(this)).body());
}

QSize BrivoTerme::sizeHint() const
{
    const BrivoTextStyle s = style();
    return QSize(int(QFontMetricsF(s.font()).horizontalAdvance(texte_)) + 2,
                 int(s.lineHeight()) + 2);
}

void BrivoTerme::paintEvent(QPaintEvent *)
{
    const BrivoTextStyle s = style();
    QPainter p(this);
    p.setOpacity(down_ ? 0.6 : 1.0);
    p.setFont(s.font());
    p.setPen(s.color.qcolor());
    const QFontMetricsF fm(s.font());
    const double baseline = (s.lineHeight() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPointF(0, baseline), texte_);
    if (!terme_)
        return;
    QPen dots(s.color.withAlpha(s.color.a * 0.55).qcolor(), 1, Qt::DotLine);
    p.setPen(dots);
    const double y = baseline + fm.underlinePos() + 1;
    p.drawLine(QPointF(0, y), QPointF(fm.horizontalAdvance(texte_), y));
}

void BrivoTerme::mousePressEvent(QMouseEvent *event)
{
    down_ = terme_ != nullptr;
    update();
    event->accept();
}

void BrivoTerme::mouseReleaseEvent(QMouseEvent *event)
{
    const bool was = down_;
    down_ = false;
    update();
    if (was && rect().contains(event->position().toPoint()))
        launch(this, expliquer(this, cle_));
    event->accept();
}

void BrivoTerme::keyPressEvent(QKeyEvent *event)
{
    if (terme_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        launch(this, expliquer(this, cle_));
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> BrivoTerme::expliquer(QWidget *context, QString cle)
{
    const DonneesTerme *row = terme(cle);
    if (!row)
        co_return;
    const QString texte = row->texte;
    BrivoSheetOptions o;
    o.title = row->titre;
    std::function<QWidget *(BrivoSheet &)> builder = [texte](BrivoSheet &sheet) -> QWidget * {
        const BrivoTokens t = BrivoTokens::of(&sheet);
        return new BrivoTextLabel(texte, BrivoTexte(t).body().withColor(t.text2), 12);
    };
    QCoro::Task<QVariant> sheet = showBrivoSheet(context, std::move(builder), std::move(o));
    (void)co_await std::move(sheet);
}

}  // namespace brivo
