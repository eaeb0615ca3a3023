#include "features/vault/lignes_coffre.h"

#include "design/theme/brivo_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brivo::vault {

void LignesCoffre::setLignes(std::vector<BrivoPaintedRow> lignes)
{
    lignes_ = std::move(lignes);
    emit modelReset();
}

int LignesCoffre::heightFor(int row, int width) const
{
    return std::max(
        56, peintre_.height(lignes_[std::size_t(row)], width, BrivoTheme::instance().tokens()));
}

void LignesCoffre::paint(QPainter &p, const BrivoPaintedRowState &state,
                         const BrivoTokens &tokens) const
{
    if (state.hovered || state.current) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(tokens.fill));
        p.drawRoundedRect(QRectF(state.rect).adjusted(4, 2, -4, -2), 10, 10);
        p.restore();
    }
    peintre_.paint(p, lignes_[std::size_t(state.row)], state.rect, tokens);
}

QString LignesCoffre::accessibleText(int row) const
{
    return lignes_[std::size_t(row)].accessibleText();
}

void viderCoffre(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
}

QWidget *corpsCoffre(const std::vector<QWidget *> &widgets)
{
    auto *corps = new QWidget;
    auto *centre = new QHBoxLayout(corps);
    centre->setContentsMargins(24, 8, 24, 0);
    auto *colonne = new QWidget;
    colonne->setMaximumWidth(720);
    centre->addWidget(colonne);
    auto *col = new QVBoxLayout(colonne);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    for (std::size_t i = 0; i < widgets.size(); ++i)
        col->addWidget(widgets[i], i + 1 == widgets.size() ? 1 : 0);
    return corps;
}

BrivoPaintedList *listeCoffre(LignesCoffre *modele, QWidget *parent)
{
    auto *liste = new BrivoPaintedList(parent);
    liste->setModel(modele);
    liste->setMargins(QMargins(0, 6, 0, 6));
    liste->setDividers(true, 60);
    liste->setBackground([](QPainter &p, const QRectF &rows, const BrivoTokens &t) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(rows.adjusted(0.5, -5.5, -0.5, 5.5), 18, 18);
        p.restore();
    });
    return liste;
}

}  // namespace brivo::vault
