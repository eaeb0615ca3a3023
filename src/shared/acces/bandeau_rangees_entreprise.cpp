#include "shared/acces/bandeau_rangees_entreprise.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brivo {

BandeauRangeesEntreprise::BandeauRangeesEntreprise(QString page, QWidget *parent)
    : QWidget(parent), etat_(new BandeauRangeesEtat(std::move(page), this))
{
    setAccessibleName(QStringLiteral("Accès"));
    const BrivoTokens tokens = BrivoTokens::of(this);
    texte_ = new BrivoTextLabel(
        QString(), BrivoType(tokens).body(tokens.tone(BrivoTone::Primary).text), 4, this);
    BrivoButton::State action;
    action.variant = BrivoButtonVariant::Secondary;
    action.size = BrivoButtonSize::Sm;
    action_ = new BrivoButton(
        action, [this]() { launch(this, etat_->demander()); }, this);
    BrivoButton::State fermer;
    fermer.variant = BrivoButtonVariant::Ghost;
    fermer.size = BrivoButtonSize::Sm;
    fermer.label = textes_rangees::kFermer;
    fermer_ = new BrivoButton(
        fermer, [this]() { launch(this, etat_->fermer()); }, this);

    auto *boutons = new QHBoxLayout;
    boutons->setSpacing(8);
    boutons->addWidget(action_);
    boutons->addWidget(fermer_);
    boutons->addStretch(1);
    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(14, 12, 14, 12);
    colonne->setSpacing(8);
    colonne->addWidget(texte_);
    colonne->addLayout(boutons);

    connect(etat_, &BandeauRangeesEtat::changed, this, &BandeauRangeesEntreprise::appliquer);
    connect(etat_, &BandeauRangeesEtat::toast, this,
            [this](const QString &message, bool succes, bool important) {
                if (succes)
                    BrivoToast::success(this, message, important);
                else
                    BrivoToast::error(this, message);
            });
    appliquer();
    launch(this, etat_->charger());
}

QString BandeauRangeesEntreprise::texte() const { return texte_->text(); }

void BandeauRangeesEntreprise::appliquer()
{
    const std::optional<RangeesEntreprise> &bandeau = etat_->bandeau();
    setVisible(bandeau.has_value());
    if (!bandeau)
        return;
    texte_->setText(bandeau->texte);
    BrivoButton::State action = action_->state();
    action.label = bandeau->libelleAction();
    action.loading = etat_->occupe();
    action_->setState(action);
    action_->updateGeometry();  // the label's width changes the button's size hint
    setAccessibleDescription(bandeau->texte);
}

void BandeauRangeesEntreprise::paintEvent(QPaintEvent *)
{
    const BrivoTokens tokens = BrivoTokens::of(this);
    const BrivoToneColors tone = tokens.tone(BrivoTone::Primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), BrivoTokens::rMd(),
                        BrivoTokens::rMd());
    p.fillPath(path, QColor(tone.background));
    p.setPen(QPen(QColor(tone.accent.withAlpha(0.35)), tokens.hairline()));
    p.drawPath(path);
}

}  // namespace brivo
