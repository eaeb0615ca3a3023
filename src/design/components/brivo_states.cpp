#include "design/components/brivo_states.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo {

BrivoEmptyState::BrivoEmptyState(Options options, QWidget *parent) : QScrollArea(parent)
{
    const BrivoTokens t = BrivoTokens::of(parent);
    const bool compact = options.compact;
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(32, compact ? 20 : 40, 32, compact ? 20 : 40);
    auto *column = new QWidget;
    column->setMaximumWidth(420);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addStretch(1);

    auto *glyph = new BrivoGlyphView(options.icon, compact ? 34 : 46, t.text3);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, glyph,
            [glyph]() { glyph->setColor(BrivoTokens::of(glyph).text3); });
    v->addWidget(glyph, 0, Qt::AlignHCenter);
    v->addSpacing(compact ? 10 : 14);

    const BrivoTexte texte(t);
    BrivoTextStyle titleStyle = compact ? texte.headline() : texte.title2();
    titleStyle.weight = compact ? 600 : 700;
    title_ = new BrivoTextLabel(options.title, titleStyle.withColor(t.text), 4);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    v->addWidget(title_);

    if (options.message) {
        v->addSpacing(6);
        BrivoTextStyle messageStyle = compact ? texte.subheadline() : texte.body();
        messageStyle.weight = 400;
        message_ = new BrivoTextLabel(*options.message, messageStyle.withColor(t.text2), 8);
        message_->setAlignment(Qt::AlignHCenter);
        v->addWidget(message_);
    }
    if (options.actionLabel && options.onAction) {
        v->addSpacing(compact ? 14 : 20);
        BrivoButton::State s;
        s.label = *options.actionLabel;
        s.variant = BrivoButtonVariant::Primary;
        s.size = BrivoButtonSize::Md;
        button_ = new BrivoButton(s, std::move(options.onAction));
        v->addWidget(button_, 0, Qt::AlignHCenter);
    }
    v->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(column, 100);
    outer->addStretch(1);
    setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turned it on
}

QString BrivoEmptyState::title() const { return title_->text(); }

QString BrivoEmptyState::message() const { return message_ ? message_->text() : QString(); }

BrivoEmptyState *brivoErrorState(std::optional<QString> message, std::function<void()> onRetry,
                                 QWidget *parent)
{
    BrivoEmptyState::Options o;
    o.icon = BrivoSymbole::WifiBarre;
    o.title = texts::kChargementImpossible;
    o.message = std::move(message);
    if (onRetry) {
        o.actionLabel = texts::kReessayer;
        o.onAction = std::move(onRetry);
    }
    return new BrivoEmptyState(std::move(o), parent);
}

}  // namespace brivo
